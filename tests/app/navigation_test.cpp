/*
 * Pins down the rules that turn keys, menu choices and typed answers into actions. A key goes
 * through keyCommand to a Command, whose row in the command table holds the handler and what it
 * acts on; keyStep adds the refusal used while a run is going. The remaining tests feed plain
 * values to the functions for views, window titles, list positions and settings, so no window or
 * stock file is needed.
 */
#include "app/navigation.h"

#include <gtest/gtest.h>

#include <map>

namespace zv {
namespace {

// u and v act in lower case alone, so U and V must give None while y and Y agree. The last cases
// check that an unused letter, an unused digit and a character beyond ASCII give None too.
TEST(KeyTable, LettersAnswerToBothCasesButVAndU) {
  const struct {
    char32_t key;
    Command command;
  } cases[] = {
      {U'5', Command::FiveDayView},
      {U'1', Command::OneMonthView},
      {U'3', Command::ThreeMonthView},
      {U'6', Command::SixMonthView},
      {U'y', Command::OneYearView},
      {U'Y', Command::OneYearView},
      {U' ', Command::NextSymbol},
      {U'.', Command::NextSymbol},
      {U',', Command::PreviousSymbol},
      {U'j', Command::Jump},
      {U'J', Command::Jump},
      {U'F', Command::OpenList},
      {U'T', Command::Redraw},
      {U'R', Command::RsDays},
      {U'O', Command::ToggleUnusualVolume},
      {U'E', Command::ToggleRsCheck},
      {U'u', Command::BuyMode},
      {U'U', Command::None},
      {U'v', Command::UnusualVolumePercentage},
      {U'V', Command::None},
      {U'L', Command::StopLoss},
      {U'M', Command::BackTestShown},
      {U'A', Command::BackTestHidden},
      {U'G', Command::BackTestLive},
      {U'B', Command::BatchWindow},
      {U'D', Command::LiveWindow},
      {U'Q', Command::Quit},
      {U'q', Command::Quit},
      {U'x', Command::None},
      {U'2', Command::None},
      {U'\u00e9', Command::None},
  };
  for (const auto& c : cases) EXPECT_EQ(keyCommand(c.key), c.command) << "key " << static_cast<uint32_t>(c.key);
  // Views are numbered from 1, shortest first; a command that selects no view carries 0, which the
  // table test below relies on.
  EXPECT_EQ(commandInfo(Command::OneYearView)->action.view, 5);
  EXPECT_EQ(commandInfo(Command::FiveDayView)->action.view, 1);
  EXPECT_EQ(commandInfo(Command::Redraw)->action.view, 0);
}

// Every command is given somewhere: by a key, or by exactly one menu entry, which has a caption;
// a menu names only commands of the table, and no two commands share a character.
TEST(CommandTable, EveryCommandHasAKeyOrOneMenuEntry) {
  std::map<Command, int> entries;
  for (const MenuInfo& menu : menuTable())
    for (const Command command : menu.entries)
      if (command != Command::None) ++entries[command];
  std::string characters;
  for (const CommandInfo& info : commandTable()) {
    // count comes first because entries[...] would insert a zero for a command no menu names, and
    // the last loop would then visit it.
    const int n = entries.count(info.command) ? entries[info.command] : 0;
    EXPECT_TRUE(info.key || n == 1) << info.menuName;
    EXPECT_EQ(n, info.menuName ? 1 : 0) << static_cast<int>(info.command);
    if (info.menuName) {
      EXPECT_FALSE(menuCaption(info.command).empty()) << info.menuName;
    }
    EXPECT_EQ(info.key == nullptr, std::string_view(info.characters).empty()) << static_cast<int>(info.command);
    EXPECT_NE(info.action.run, nullptr) << static_cast<int>(info.command);
    // A row's handler finds what it acts on in the row.
    EXPECT_EQ(info.action.run == &CommandTarget::onView, info.action.view > 0) << static_cast<int>(info.command);
    EXPECT_EQ(info.action.run == &CommandTarget::onScan, info.action.scan.has_value())
        << static_cast<int>(info.command);
    EXPECT_EQ(info.action.run == &CommandTarget::onBackTest, info.action.backTest.has_value())
        << static_cast<int>(info.command);
    // Step, zoom and scroll need a nonzero direction and every other handler must leave it at 0,
    // so a new moving handler has to be added here.
    const bool moves = info.action.run == &CommandTarget::onStep || info.action.run == &CommandTarget::onZoom ||
                       info.action.run == &CommandTarget::onScroll;
    EXPECT_EQ(moves, info.action.direction != 0) << static_cast<int>(info.command);
    // characters gathers the keys of all rows so far, so a repeat within one row fails as well as
    // one between rows.
    for (const char ch : std::string_view(info.characters)) {
      EXPECT_EQ(characters.find(ch), std::string::npos) << ch;
      characters += ch;
    }
  }
  // The loop above starts from the table and cannot notice a menu entry that has no row in it;
  // this one starts from the menus.
  for (const auto& [command, n] : entries) EXPECT_NE(commandInfo(command), nullptr) << static_cast<int>(command);
  EXPECT_EQ(menuCaption(Command::Jump), "&Jump To\tJ");
  EXPECT_EQ(menuCaption(Command::Options), "&Options");
  EXPECT_EQ(commandInfo(Command::ScanTopRSRank)->action.scan, ScanKind::TopRSRank);
  EXPECT_EQ(commandInfo(Command::Jump)->action.scan, std::nullopt);
  EXPECT_EQ(commandInfo(Command::LogScale)->action.toggle, &Config::logScale);
  EXPECT_TRUE(commandInfo(Command::BackTestHidden)->action.backTest->windowHidden);
  EXPECT_TRUE(commandInfo(Command::BackTestLive)->action.backTest->live);
  EXPECT_TRUE(commandInfo(Command::BackTestShown)->action.backTest->statusCleared);
  EXPECT_TRUE(readsStock(Command::ImportPriceFiles));
  EXPECT_FALSE(readsStock(Command::Quit));
}

// A trade opens in the shortest view reaching back to the day bought: a view of n trading days
// shows rows 0 .. n - 1.
TEST(TradeView, TheShortestViewThatReachesTheDayBought) {
  std::vector<Date> dates;
  for (int i = 0; i < 300; ++i) dates.push_back(Date{50000 - i});
  // Most cases sit in pairs at the limits: row 4 is the last of the five in view 1 and row 5 needs
  // view 2. Views 2, 3 and 4 likewise end at rows 22, 68 and 137.
  const struct {
    int rowsAgo;
    int view;
  } cases[] = {{0, 1}, {4, 1}, {5, 2}, {22, 2}, {23, 3}, {68, 3}, {69, 4}, {137, 4}, {138, 5}, {275, 5}, {299, 5}};
  for (const auto& c : cases) EXPECT_EQ(viewReaching(dates, 300, Date{50000 - c.rowsAgo}), c.view) << c.rowsAgo;
  EXPECT_EQ(viewReaching(dates, 300, Date{40000}), 5);  // before the file: the year view
  // Serial 49990 would be row 10 and need view 2, but with 3 rows read the oldest is row 2, which
  // view 1 shows.
  EXPECT_EQ(viewReaching(dates, 3, Date{49990}), 1);    // only the rows read count
  EXPECT_EQ(viewReaching({}, 0, Date{49990}), 1);
}

TEST(TradeView, TheTitleNamesTheStockAndViewOnlyWhileOneIsDrawn) {
  EXPECT_EQ(windowTitleText(4, true, "QZAR"), "QZAR \u2014 Six Month View \u2014 Zorvanes");
  EXPECT_EQ(windowTitleText(4, false, "QZAR"), "Zorvanes");
  EXPECT_EQ(windowTitleText(4, true, ""), "Zorvanes");
  EXPECT_EQ(windowTitleText(9, true, "QZAR"), "Zorvanes");
}

// While a run over the list goes, the keys that read a stock wait; the others act.
TEST(KeyStep, ReadingAStockWaitsForTheRun) {
  EXPECT_EQ(keyStep(U'.', false).command, Command::NextSymbol);
  EXPECT_FALSE(keyStep(U'.', false).refusal);
  const KeyStep waiting = keyStep(U'.', true);
  EXPECT_EQ(waiting.command, Command::None);
  EXPECT_EQ(waiting.refusal, kRunInProgressMessage);
  EXPECT_EQ(keyStep(U'r', true).command, Command::RsDays);
  EXPECT_FALSE(keyStep(U'x', true).refusal);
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
  // The second argument is the setting in force; the reason for an empty answer names it, here 10,
  // as the value that stays.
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

  // An answer above 1 is a percentage and is divided by 100, so 25 gives 0.25 and 150 gives 1.5;
  // 0.3, below 1, is taken as the fraction itself. 1 is refused along with zero, negatives and
  // text.
  const struct {
    const char* text;
    std::optional<double> expected;
  } volumes[] = {{"25", 0.25},         {"0.3", 0.3},        {"150", 1.5},          {"1", std::nullopt},
                 {"-5", std::nullopt}, {"0", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt}};
  for (const auto& v : volumes) {
    const auto a = unusualVolumeAnswer(v.text, 0.2);
    EXPECT_EQ(a.value, v.expected) << v.text;
    // Value and reason exclude each other: a reason is given exactly when the value is missing.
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
