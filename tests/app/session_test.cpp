#include "app/session.h"

#include <gtest/gtest.h>

#include "app/navigation.h"
#include "common/date.h"
#include "common/symbol.h"
#include "support/scripted_prompter.h"
#include "support/test_support.h"

namespace zv {
namespace {

using test::readFile;
using test::ScriptedPrompter;
using test::TempDir;
using test::writeFile;

// A session over settings of its own: a stock folder without the index and a list folder.
class SessionTest : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order, so the folder object declared first outlives the
  // session that works in it.
  TempDir dir;
  ScriptedPrompter prompter;
  Session session;

  void SetUp() override {
    std::filesystem::create_directories(dir / "data");
    std::filesystem::create_directories(dir / "lists");
    writeSettings((dir / "data").string());
  }
  void writeSettings(const std::string& stockFolder) {
    writeFile(dir / "Zorvanes.ini",
              "[Paths]\nStock File Path=" + stockFolder + "\nInc File Path=" + (dir / "lists").string() + "\n");
  }
  DesktopStart start() { return session.startDesktop(dir / "Zorvanes.ini", dir / "debug.log", prompter); }
};

TEST_F(SessionTest, TheStartSaysWhatIsMissingAndKeepsTheSettingsAsOnFile) {
  const DesktopStart s = start();
  EXPECT_TRUE(prompter.errors.empty());
  EXPECT_FALSE(s.indexRead);
  EXPECT_TRUE(s.emptyLibrary);
  EXPECT_EQ(session.config.stockFilePath, (dir / "data").string());
  EXPECT_EQ(session.sweepRanges.stopLossStart, defaultSweepRanges(session.config).stopLossStart);
  // The company database is made in the list folder.
  EXPECT_TRUE(session.companyDataMessage.empty()) << session.companyDataMessage;
  // Any content will do here: one price file in the folder is enough for the next start to report
  // a library that is not empty.
  writeFile(dir / "data" / "AAA.txt", "x");
  EXPECT_FALSE(start().emptyLibrary);
}

TEST_F(SessionTest, OnlyWhatChangedIsSavedOverWhatAnotherRunWrote) {
  start();
  // Sets the point that later changes are measured from. Only stopLossLimit differs from it
  // afterwards, so the folder written by the other run must survive the save.
  session.markSaved();
  session.config.stopLossLimit = 0.2;
  // Meanwhile another run names a new stock folder.
  writeSettings("elsewhere");
  EXPECT_TRUE(session.saveSettings(prompter));
  const std::string saved = readFile(dir / "Zorvanes.ini");
  EXPECT_NE(saved.find("Stock File Path=elsewhere"), std::string::npos) << saved;
  EXPECT_NE(saved.find("0.2"), std::string::npos) << saved;
}

TEST_F(SessionTest, TheKeyFOpensAListByNameOrSaysWhyNot) {
  start();
  writeFile(dir / "lists" / "growth.inc", "AAA\r\nBBB\r\n");
  const struct {
    const char* typed;
    const char* refusal;
  } refused[] = {{"", "No watch list name entered"},
                 {"   ", "No watch list name entered"},
                 {"../growth", "\"../growth\" is not a watch-list name"},
                 {"value", "There is no watch list named value"}};
  for (const auto& r : refused) {
    EXPECT_EQ(session.openListByName(r.typed), r.refusal) << r.typed;
    EXPECT_TRUE(session.hotList().empty());
    EXPECT_TRUE(session.incFile().empty());
  }
  EXPECT_EQ(session.openListByName("growth.inc"), std::nullopt);
  EXPECT_EQ(session.incFile(), "growth");
  EXPECT_EQ(session.hotListName(), "growth");
  EXPECT_EQ(session.hotList(), (std::vector<std::string>{"AAA", "BBB"}));
}

// A session over a small library: AAA, BBB and CCC have price files, the list alpha names
// MISSING as well, which has none.
class NavigationTest : public SessionTest {
 protected:
  StockData stock;

  void SetUp() override {
    SessionTest::SetUp();
    for (const char* symbol : {"AAA", "BBB", "CCC"}) writeFile(dir / "data" / (std::string(symbol) + ".txt"), prices());
    writeFile(dir / "lists" / "alpha.inc", "AAA\r\nBBB\r\nMISSING\r\n");
    start();
  }
  static std::string prices() {
    std::string text = "Date,Open,High,Low,Close,Volume,Adj Close\r\n";
    for (int day = 28; day >= 1; --day)
      text += "2024-06-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + ",10,11,9,10.5,1000,10.5\r\n";
    return text;
  }
};

TEST_F(NavigationTest, AListOpensAtItsFirstStockAndTheStepKeysWrap) {
  ShowStep shown = session.chooseList("alpha.inc", stock, prompter);
  EXPECT_TRUE(shown.symbolsRefilled);
  EXPECT_EQ(shown.selectedRow, 0);
  EXPECT_EQ(shown.shownRow, 0);
  EXPECT_TRUE(shown.infoChanged && shown.marksDropped && shown.repaint);
  EXPECT_EQ(shown.status, std::nullopt);
  EXPECT_TRUE(session.dataLoaded());
  EXPECT_EQ(stock.series.stockSymbol, "AAA");
  EXPECT_EQ(session.infoSymbol(), "AAA");

  // Back from the first row to the last, which has no price file: the one that failed is shown.
  shown = session.step(false, stock);
  EXPECT_EQ(shown.shownRow, 2);
  EXPECT_FALSE(shown.repaint);  // the key step draws once, after the command
  EXPECT_FALSE(session.dataLoaded());
  EXPECT_EQ(session.failedSymbol(), "MISSING");
  EXPECT_EQ(session.shownSymbol(stock.series.stockSymbol), "MISSING");
  EXPECT_EQ(session.currentHotListPos(), 2);
  // A failed read is not drawn again in a new reading of the chart.
  session.redrawReading(stock);
  EXPECT_FALSE(session.dataLoaded());

  session.step(true, stock);
  EXPECT_EQ(session.currentHotListPos(), 0);
  EXPECT_TRUE(session.dataLoaded());
  EXPECT_TRUE(session.failedSymbol().empty());

  // A row the list does not hold changes nothing.
  shown = session.chooseSymbol(3, stock, prompter);
  EXPECT_FALSE(shown.repaint || shown.selectedRow || shown.infoChanged);
  EXPECT_EQ(session.currentHotListPos(), 0);
}

TEST_F(NavigationTest, AListThatCannotBeReadEmptiesTheSymbolsAndShowsNoStock) {
  session.chooseList("alpha.inc", stock, prompter);
  const ShowStep shown = session.chooseList("gone.inc", stock, prompter);
  EXPECT_EQ(shown.status, "The watch list gone.inc could not be read");
  EXPECT_TRUE(shown.symbolsRefilled && shown.repaint);
  EXPECT_FALSE(shown.selectedRow);
  EXPECT_TRUE(session.hotList().empty());
  EXPECT_FALSE(session.dataLoaded());
  EXPECT_TRUE(session.step(true, stock).status == std::nullopt);  // an empty list: the keys do nothing
}

TEST_F(NavigationTest, JumpOpensAnySymbolOfTheLibraryAtItsRowOrNone) {
  session.chooseList("alpha.inc", stock, prompter);
  const struct {
    std::optional<std::string> answer;
    std::optional<std::string> status;
    std::optional<int> row;  // selected and marked; nullopt: the stock stays
    bool loaded;
  } cases[] = {
      {std::nullopt, std::nullopt, std::nullopt, true},  // cancelled: nothing changes
      {"  ", "No symbol entered", std::nullopt, true},
      {" BBB ", std::nullopt, 1, true},
      {"CCC", std::nullopt, -1, true},  // in the library, not in the list
      {"MISSING", std::nullopt, 2, false},
      {"../AAA", unsafeSymbolMessage("../AAA"), -1, false},
  };
  for (const auto& c : cases) {
    session.chooseSymbol(0, stock, prompter);  // from a stock read
    prompter.answers = {c.answer};
    const ShowStep shown = session.jump(stock, prompter);
    EXPECT_EQ(shown.status, c.status) << c.answer.value_or("(cancelled)");
    EXPECT_EQ(shown.selectedRow, c.row) << c.answer.value_or("(cancelled)");
    EXPECT_EQ(shown.shownRow, c.row) << c.answer.value_or("(cancelled)");
    EXPECT_EQ(session.dataLoaded(), c.loaded) << c.answer.value_or("(cancelled)");
  }
  // The box completes from the list and then the library.
  EXPECT_EQ(prompter.symbolChoices, (std::vector<std::string>{"AAA", "BBB", "MISSING", "AAA", "BBB", "CCC"}));
  // The step keys go on from the row jumped to; a symbol outside the list keeps the cursor.
  prompter.answers = {"BBB", "CCC"};
  session.jump(stock, prompter);
  EXPECT_EQ(session.currentHotListPos(), 1);
  session.jump(stock, prompter);
  EXPECT_EQ(session.currentHotListPos(), 1);
  EXPECT_EQ(session.rowOf("bbb"), 1);
  EXPECT_EQ(session.rowOf("CCC"), -1);
}

// The symbol table sorted: the step keys and Jump To go through its rows from the top.
TEST_F(NavigationTest, TheStepKeysAndJumpFollowTheOrderTheTableShows) {
  writeFile(dir / "lists" / "beta.inc", "AAA\r\nBBB\r\nCCC\r\nMISSING\r\n");
  session.chooseList("beta.inc", stock, prompter);
  session.setListOrder({2, 0, 3, 1});  // CCC, AAA, MISSING, BBB
  EXPECT_EQ(session.symbolsInOrder(), (std::vector<std::string>{"CCC", "AAA", "MISSING", "BBB"}));
  const struct {
    bool forward;
    int row;  // the list row shown after the step
  } steps[] = {{true, 3}, {true, 1}, {true, 2}, {false, 1}, {false, 3}, {false, 0}, {false, 2}};
  for (const auto& s : steps) {
    const ShowStep shown = session.step(s.forward, stock);
    EXPECT_EQ(shown.shownRow, s.row);
    EXPECT_EQ(session.currentHotListPos(), s.row);
  }
  prompter.answers = {std::nullopt};
  session.jump(stock, prompter);
  EXPECT_EQ(std::vector<std::string>(prompter.symbolChoices.begin(), prompter.symbolChoices.begin() + 4),
            (std::vector<std::string>{"CCC", "AAA", "MISSING", "BBB"}));

  // An order that is not one of the list's rows stands for the list's own order.
  for (const std::vector<int>& bad : std::vector<std::vector<int>>{{0, 1, 2}, {0, 0, 1, 2}, {0, 1, 2, 4}}) {
    session.setListOrder(bad);
    EXPECT_EQ(session.symbolsInOrder(), session.hotList());
  }
  // A list read anew starts in its own order.
  session.setListOrder({3, 2, 1, 0});
  session.chooseList("beta.inc", stock, prompter);
  EXPECT_EQ(session.symbolsInOrder(), session.hotList());
  session.step(true, stock);
  EXPECT_EQ(session.currentHotListPos(), 1);
}

TEST_F(NavigationTest, WithoutAStockFolderTheChoicesSaySoAndShowNothing) {
  session.chooseList("alpha.inc", stock, prompter);
  session.config.stockFilePath.clear();
  ShowStep shown = session.chooseSymbol(1, stock, prompter);
  EXPECT_TRUE(shown.repaint);
  EXPECT_FALSE(shown.selectedRow || shown.infoChanged);
  EXPECT_FALSE(session.dataLoaded());
  shown = session.jump(stock, prompter);
  EXPECT_FALSE(shown.repaint);
  ASSERT_EQ(prompter.errors.size(), 2u);
  EXPECT_EQ(prompter.errors[0].second, "Please set a default path before using this feature");
  EXPECT_EQ(prompter.errors[1].second, "Please set a default path before using the jump feature");
  EXPECT_TRUE(prompter.asked.empty());
}

TEST_F(NavigationTest, TheKeyFShowsTheListItOpensAtItsFirstStock) {
  prompter.answers = {std::nullopt, "nothing", "alpha"};
  ShowStep shown = session.openListByName(stock, prompter);
  EXPECT_FALSE(shown.symbolsRefilled || shown.status);
  shown = session.openListByName(stock, prompter);
  EXPECT_EQ(shown.status, "There is no watch list named nothing");
  EXPECT_FALSE(shown.symbolsRefilled);
  shown = session.openListByName(stock, prompter);
  EXPECT_TRUE(shown.symbolsRefilled);
  EXPECT_EQ(shown.listChosen, "alpha.inc");
  EXPECT_EQ(shown.selectedRow, 0);
  EXPECT_EQ(stock.series.stockSymbol, "AAA");
}

TEST_F(NavigationTest, ATradeOpensMarkedInAViewThatReachesItsDayAndABackTestUnmarksIt) {
  Trade trade;
  trade.symbol = "BBB";
  trade.buyDate = parseIsoDate("2024-06-03").value();
  session.chooseList("alpha.inc", stock, prompter);
  ShowStep shown = session.showTrade(trade, stock);
  EXPECT_TRUE(shown.repaint && shown.raised && shown.spanReset && shown.marksDropped);
  EXPECT_EQ(shown.shownRow, 1);
  EXPECT_EQ(shown.status, "");
  ASSERT_TRUE(session.markedTrade());
  EXPECT_EQ(session.config.currentView, viewReaching(stock.series.dates, stock.series.rowCount, trade.buyDate));
  EXPECT_GT(session.config.currentView, 1);

  EXPECT_EQ(Session::backTestRefusal(stock), std::nullopt);
  EXPECT_TRUE(session.backTestShown().repaint);
  EXPECT_FALSE(session.markedTrade());

  // A trade whose stock cannot be read is shown failed, unmarked, in the view as it was.
  trade.symbol = "MISSING";
  const int view = session.config.currentView;
  shown = session.showTrade(trade, stock);
  EXPECT_TRUE(shown.repaint);
  EXPECT_FALSE(shown.raised || shown.spanReset);
  EXPECT_FALSE(session.markedTrade());
  EXPECT_EQ(session.config.currentView, view);
  EXPECT_EQ(Session::backTestRefusal(StockData{}), "No stock has been read to back-test");
}

TEST_F(NavigationTest, AViewKeyShowsTheStockReadUnscrolledWithoutTheOldMarks) {
  session.chooseList("alpha.inc", stock, prompter);
  const ShowStep shown = session.chooseView(3, stock);
  EXPECT_EQ(session.config.currentView, 3);
  EXPECT_TRUE(shown.marksDropped && shown.spanReset && shown.repaint);
  EXPECT_EQ(shown.status, "");
  EXPECT_TRUE(session.dataLoaded());
  session.chooseView(2, StockData{});
  EXPECT_FALSE(session.dataLoaded());
  session.redraw(stock);
  EXPECT_TRUE(session.dataLoaded());
}

TEST(ShowStepTest, WhatALaterStepSaysWins) {
  ShowStep first{.symbolsRefilled = true, .selectedRow = 0, .status = "first"};
  first.then({.shownRow = 2, .status = "second"});
  EXPECT_TRUE(first.symbolsRefilled);
  EXPECT_EQ(first.selectedRow, 0);
  EXPECT_EQ(first.shownRow, 2);
  EXPECT_EQ(first.status, "second");
  first.then({});
  EXPECT_EQ(first.status, "second");
}

}  // namespace
}  // namespace zv
