#include "app/navigation.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(KeyTable, LettersAnswerToBothCasesButVAndU) {
  const struct {
    char32_t key;
    KeyCommand command;
  } cases[] = {
      {U'5', KeyCommand::FiveDayView},
      {U'1', KeyCommand::OneMonthView},
      {U'3', KeyCommand::ThreeMonthView},
      {U'6', KeyCommand::SixMonthView},
      {U'y', KeyCommand::OneYearView},
      {U'Y', KeyCommand::OneYearView},
      {U' ', KeyCommand::NextSymbol},
      {U'.', KeyCommand::NextSymbol},
      {U',', KeyCommand::PreviousSymbol},
      {U'j', KeyCommand::Jump},
      {U'J', KeyCommand::Jump},
      {U'F', KeyCommand::OpenList},
      {U'T', KeyCommand::Redraw},
      {U'R', KeyCommand::RsDays},
      {U'O', KeyCommand::ToggleUnusualVolume},
      {U'E', KeyCommand::ToggleRsCheck},
      {U'u', KeyCommand::BuyMode},
      {U'U', KeyCommand::None},
      {U'v', KeyCommand::UnusualVolumePercentage},
      {U'V', KeyCommand::None},
      {U'L', KeyCommand::StopLoss},
      {U'M', KeyCommand::BackTestShown},
      {U'A', KeyCommand::BackTestHidden},
      {U'G', KeyCommand::BackTestLive},
      {U'B', KeyCommand::BatchWindow},
      {U'D', KeyCommand::LiveWindow},
      {U'Q', KeyCommand::Quit},
      {U'q', KeyCommand::Quit},
      {U'x', KeyCommand::None},
      {U'2', KeyCommand::None},
      {U'\u00e9', KeyCommand::None},
  };
  for (const auto& c : cases) EXPECT_EQ(keyCommand(c.key), c.command) << "key " << static_cast<uint32_t>(c.key);
  EXPECT_EQ(viewOfCommand(KeyCommand::OneYearView), 5);
  EXPECT_EQ(viewOfCommand(KeyCommand::FiveDayView), 1);
  EXPECT_EQ(viewOfCommand(KeyCommand::Redraw), 0);
}

TEST(StepKeys, WrapAtBothEndsAndAfterAShorterList) {
  EXPECT_EQ(stepPosition(4, 5, true), 0);
  EXPECT_EQ(stepPosition(0, 5, false), 4);
  EXPECT_EQ(stepPosition(1, 5, true), 2);
  EXPECT_EQ(stepPosition(3, 5, false), 2);
  EXPECT_EQ(stepPosition(0, 1, true), 0);
  EXPECT_EQ(stepPosition(0, 1, false), 0);
  // A cursor left from a longer list never points past the end of the new one.
  EXPECT_EQ(stepPosition(7, 3, true), 0);
  EXPECT_EQ(stepPosition(7, 3, false), 2);
}

TEST(InputAnswers, ConvertOrSayWhyTheSettingStays) {
  EXPECT_EQ(rsDaysAnswer("20", 10).value, 20);
  EXPECT_FALSE(rsDaysAnswer("2.5", 10).value);
  EXPECT_FALSE(rsDaysAnswer("40000", 10).value);
  const auto cancelled = rsDaysAnswer("", 10);
  EXPECT_FALSE(cancelled.value);
  EXPECT_NE(cancelled.reason.find("10"), std::string::npos) << cancelled.reason;

  EXPECT_EQ(buyModeAnswer("1", 2).value, 1);
  EXPECT_EQ(buyModeAnswer("2", 1).value, 2);
  for (const char* text : {"3", "0", "x", ""}) {
    const auto a = buyModeAnswer(text, 1);
    EXPECT_FALSE(a.value) << text;
    EXPECT_FALSE(a.reason.empty()) << text;
  }

  const struct {
    const char* text;
    std::optional<double> expected;
  } volumes[] = {{"25", 0.25},         {"0.3", 0.3},        {"150", 1.5},          {"1", std::nullopt},
                 {"-5", std::nullopt}, {"0", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt}};
  for (const auto& v : volumes) {
    const auto a = unusualVolumeAnswer(v.text, 0.2);
    EXPECT_EQ(a.value, v.expected) << v.text;
    EXPECT_EQ(a.reason.empty(), v.expected.has_value()) << v.text;
  }

  EXPECT_EQ(stopLossAnswer("7.5", 5).value, 7.5);
  EXPECT_EQ(stopLossAnswer("-2", 5).value, -2);  // stored as typed
  const auto bad = stopLossAnswer("seven", 5);
  EXPECT_FALSE(bad.value);
  EXPECT_NE(bad.reason.find("seven"), std::string::npos) << bad.reason;
}

}  // namespace
}  // namespace zv
