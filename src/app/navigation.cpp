#include "app/navigation.h"

#include <cmath>

#include "common/text_forms.h"

namespace zv {

KeyCommand keyCommand(char32_t key) {
  switch (key) {
    case U'5':
      return KeyCommand::FiveDayView;
    case U'1':
      return KeyCommand::OneMonthView;
    case U'3':
      return KeyCommand::ThreeMonthView;
    case U'6':
      return KeyCommand::SixMonthView;
    case U'y':
    case U'Y':
      return KeyCommand::OneYearView;
    case U' ':
    case U'.':
      return KeyCommand::NextSymbol;
    case U',':
      return KeyCommand::PreviousSymbol;
    case U'j':
    case U'J':
      return KeyCommand::Jump;
    case U'f':
    case U'F':
      return KeyCommand::OpenList;
    case U't':
    case U'T':
      return KeyCommand::Redraw;
    case U'r':
    case U'R':
      return KeyCommand::RsDays;
    case U'o':
    case U'O':
      return KeyCommand::ToggleUnusualVolume;
    case U'u':
      return KeyCommand::BuyMode;
    case U'e':
    case U'E':
      return KeyCommand::ToggleRsCheck;
    case U'v':
      return KeyCommand::UnusualVolumePercentage;
    case U'l':
    case U'L':
      return KeyCommand::StopLoss;
    case U'm':
    case U'M':
      return KeyCommand::BackTestShown;
    case U'a':
    case U'A':
      return KeyCommand::BackTestHidden;
    case U'g':
    case U'G':
      return KeyCommand::BackTestLive;
    case U'b':
    case U'B':
      return KeyCommand::BatchWindow;
    case U'd':
    case U'D':
      return KeyCommand::LiveWindow;
    case U'q':
    case U'Q':
      return KeyCommand::Quit;
    default:
      return KeyCommand::None;
  }
}

int viewOfCommand(KeyCommand command) {
  switch (command) {
    case KeyCommand::FiveDayView:
      return 1;
    case KeyCommand::OneMonthView:
      return 2;
    case KeyCommand::ThreeMonthView:
      return 3;
    case KeyCommand::SixMonthView:
      return 4;
    case KeyCommand::OneYearView:
      return 5;
    default:
      return 0;
  }
}

int stepPosition(int position, int count, bool forward) {
  if (count <= 0) return 0;
  if (forward) {
    const int next = position + 1;
    return next >= count || next < 0 ? 0 : next;
  }
  const int previous = position - 1;
  return previous < 0 || previous >= count ? count - 1 : previous;
}

namespace {

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Why a typed text did not convert; what stays is said by the caller.
std::string notConverted(std::string_view text, const char* kind) {
  if (text.find_first_not_of(' ') == std::string_view::npos) return "Nothing entered";
  return quoted(text) + " is not " + kind;
}

std::optional<double> finiteNumber(std::string_view text) {
  auto x = parseDouble(text);
  if (x && !std::isfinite(*x)) return std::nullopt;
  return x;
}

}  // namespace

Answer<int> rsDaysAnswer(std::string_view text, int current) {
  if (auto days = parseInt16(text)) return {*days, {}};
  return {std::nullopt,
          notConverted(text, "a whole number") + ": the RS comparison stays at " + std::to_string(current) + " days"};
}

Answer<int> buyModeAnswer(std::string_view text, int current) {
  const std::string stays = ": the buy mode stays " + std::to_string(current);
  auto mode = parseInt16(text);
  if (!mode) return {std::nullopt, notConverted(text, "a whole number") + stays};
  if (*mode != 1 && *mode != 2)
    return {std::nullopt, "Buy mode " + std::to_string(*mode) + " is neither 1 (BoxTop) nor 2 (bounce)" + stays};
  return {*mode, {}};
}

Answer<double> unusualVolumeAnswer(std::string_view text, double current) {
  const std::string stays = ": the unusual volume stays " + formatGeneral(current);
  auto x = finiteNumber(text);
  if (!x) return {std::nullopt, notConverted(text, "a number") + stays};
  if (*x > 0 && *x < 1) return {*x, {}};
  if (*x > 1) return {*x / 100, {}};
  return {std::nullopt,
          "An unusual volume of " + formatGeneral(*x) + " is neither a fraction nor a percentage above 1" + stays};
}

Answer<double> stopLossAnswer(std::string_view text, double current) {
  if (auto x = finiteNumber(text)) return {*x, {}};
  return {std::nullopt, notConverted(text, "a number") + ": the stop loss stays " + formatGeneral(current)};
}

}  // namespace zv
