#include "app/navigation.h"

#include <algorithm>
#include <cmath>

#include "common/text_forms.h"

namespace zv {

namespace {

// The one table of the keys: the characters, the key as menus and the keyboard page name it,
// what it does, and whether it reads a stock or starts a run over the list.
constexpr KeyBinding kKeys[] = {
    {KeyCommand::FiveDayView, "5", "5", "Five day view", true},
    {KeyCommand::OneMonthView, "1", "1", "One month view", true},
    {KeyCommand::ThreeMonthView, "3", "3", "Three month view", true},
    {KeyCommand::SixMonthView, "6", "6", "Six month view", true},
    {KeyCommand::OneYearView, "yY", "Y", "One year view", true},
    {KeyCommand::NextSymbol, " .", "Space or .", "Next symbol of the list", true},
    {KeyCommand::PreviousSymbol, ",", ",", "Previous symbol of the list", true},
    {KeyCommand::Jump, "jJ", "J", "Jump to a symbol", true},
    {KeyCommand::OpenList, "fF", "F", "Open a watch list by name", true},
    {KeyCommand::Redraw, "tT", "T", "Redraw the stock", true},
    {KeyCommand::RsDays, "rR", "R", "RS comparison days", false},
    {KeyCommand::ToggleUnusualVolume, "oO", "O", "Unusual-volume rule on or off", false},
    {KeyCommand::BuyMode, "u", "u", "Buy mode (1 box top, 2 bounce)", false},
    {KeyCommand::ToggleRsCheck, "eE", "E", "RS check on or off", false},
    {KeyCommand::UnusualVolumePercentage, "v", "v", "Unusual-volume percentage", false},
    {KeyCommand::StopLoss, "lL", "L", "Stop loss", false},
    {KeyCommand::BackTestShown, "mM", "M", "Back-test the stock on screen", true},
    {KeyCommand::BackTestHidden, "aA", "A", "Back-test the stock, results window hidden", true},
    {KeyCommand::BackTestLive, "gG", "G", "Back-test the stock in live mode", true},
    {KeyCommand::BatchWindow, "bB", "B", "Back Testing window of the list", true},
    {KeyCommand::LiveWindow, "dD", "D", "Live Scan window of the list", true},
    {KeyCommand::Quit, "qQ", "Q", "Save the settings and quit", false},
};

}  // namespace

std::span<const KeyBinding> keyBindings() { return kKeys; }

KeyCommand keyCommand(char32_t key) {
  if (key > 0x7F) return KeyCommand::None;
  for (const KeyBinding& binding : kKeys)
    if (std::string_view(binding.characters).find(static_cast<char>(key)) != std::string_view::npos)
      return binding.command;
  return KeyCommand::None;
}

const KeyBinding* keyBinding(KeyCommand command) {
  for (const KeyBinding& binding : kKeys)
    if (binding.command == command) return &binding;
  return nullptr;
}

bool readsStock(KeyCommand command) {
  const KeyBinding* binding = keyBinding(command);
  return binding && binding->readsStock;
}

std::string withKey(std::string_view caption, KeyCommand command) {
  const KeyBinding* binding = keyBinding(command);
  std::string text(caption);
  if (binding) text += std::string("\t") + binding->key;
  return text;
}

std::string keyboardHelpText() {
  std::string text = "The keys act while the main window is active:\n\n";
  for (const KeyBinding& binding : kKeys) {
    std::string key = binding.key;
    key.resize(std::max<size_t>(key.size(), 12), ' ');
    text += key + binding.description + "\n";
  }
  text += "\nLetters answer to both cases, except u and v (lower case only).";
  return text;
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
