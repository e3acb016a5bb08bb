// The runs over a watch list from the desktop: the scans of the Scans menu, the batch
// back-test window and the live-trading window, on their worker thread.
#include <gtest/gtest.h>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QToolTip>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "app/scans.h"
#include "backtest/trade_tables.h"
#include "chart/chart.h"
#include "common/text_forms.h"
#include "desktop/backtest_window.h"
#include "desktop/chart_widget.h"
#include "desktop/main_window.h"
#include "desktop/qpainter_surface_qt.h"
#include "desktop/results_tabs.h"
#include "desktop/sweep_window.h"
#include "desktop/todays_signals_window.h"
#include "screener/library_screen.h"
#include "support/hot_list.h"
#include "support/main_window_support.h"
#include "support/qt_test_support.h"
#include "support/scripted_prompter.h"
#include "support/test_support.h"
#include "tools/sample_library.h"
#include "watchlists/watch_list.h"

namespace zv {
namespace {

using namespace test::hot_list;
using test::child;
using test::readFile;
using test::ScriptedPrompter;
using test::TempDir;
using test::writeFile;

// close(i) for day i, highs and lows half a dollar off.
std::string priceFile(int count, const std::function<double(int)>& close) {
  return test::weekdayPriceFile(count, [&](int i) {
    const double c = close(i);
    return test::DayBar{c, c + 0.5, c - 0.5, c, 100000};
  });
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t from = 0;
  for (size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
    out.push_back(text.substr(from, at - from));
  if (from < text.size()) out.push_back(text.substr(from));
  return out;
}

std::vector<std::string> split(const std::string& line, char sep) {
  std::vector<std::string> parts;
  std::stringstream in(line);
  for (std::string part; std::getline(in, part, sep);) parts.push_back(part);
  return parts;
}

// A generated library of four stocks, two made-up ones whose boxes are known, and three lists.
struct Library : test::DesktopLibrary {
  std::vector<std::string> sample;  // the generated stocks

  Library() {
    SampleLibraryOptions options;
    options.stockCount = 4;
    options.withWatchLists = false;
    options.withSettings = false;
    std::string error;
    EXPECT_TRUE(generateSampleLibrary(dir.path(), options, &error)) << error;
    for (int i = 0; i < options.stockCount; ++i) sample.push_back(sampleSymbol(i));
    // FLAT swings inside one range: its box stays open. RISE never turns: it has no box.
    writeFile(data / "FLAT.txt", priceFile(120, [](int i) { return 20 + (i % 7) * 0.3; }));
    writeFile(data / "RISE.txt", priceFile(120, [](int i) { return 100 - i * 0.5; }));
    std::string alpha;
    for (const std::string& s : sample) alpha += s + "\r\n";
    writeFile(lists / "alpha.inc", alpha + "NONE\r\n");  // NONE has no price file
    writeFile(lists / "scan.inc", "RISE\r\nFLAT\r\nNONE\r\n");
  }
};

class ListRunTest : public ::testing::Test {
 protected:
  Library lib;
  ScriptedPrompter prompter;

  std::unique_ptr<MainFrm> start() { return test::startMainWindow(lib.settings, &prompter); }
  static void click(QWidget& w, const char* button) {
    QTest::mouseClick(child<QPushButton>(w, button), Qt::LeftButton);
  }
  static bool waitForRun(MainFrm& w) {
    return test::waitUntil([&] { return !w.runInProgress(); });
  }
};

TEST_F(ListRunTest, ScanSavesItsHitsAndShowsTheListSaved) {
  auto w = start();
  auto* incList = child<QComboBox>(*w, "IncListBox");
  auto* hot = hotList(*w);
  QTest::keyClick(incList, Qt::Key_Down);
  ASSERT_EQ(incList->currentText(), "scan.inc");
  const auto saved = lib.lists / "inbox.inc";
  prompter.saveAnswers = {saved.string()};
  w->session().config.enableGraphUpdate = false;  // every core, nothing drawn

  QAction* inBox = w->findChild<QAction*>("inboxScanMnu");
  ASSERT_NE(inBox, nullptr);
  EXPECT_EQ(inBox->text(), "&In a Box");
  inBox->trigger();
  // Until the run ends, nothing that reads a stock can start.
  ASSERT_TRUE(w->runInProgress());
  EXPECT_FALSE(hot->isEnabled());
  EXPECT_FALSE(incList->isEnabled());
  EXPECT_FALSE(inBox->isEnabled());
  EXPECT_FALSE(w->findChild<QAction*>("oneYearViewMnu")->isEnabled());
  for (const char* opensAStock : {"importMnuItem", "newWatchListMnuItem", "addToWatchListMnuItem"})
    EXPECT_FALSE(w->findChild<QAction*>(opensAStock)->isEnabled()) << opensAStock;
  w->handleKey(U'.');
  EXPECT_EQ(w->session().currentHotListPos(), 0);
  EXPECT_TRUE(w->progressWindow()->isVisible());
  ASSERT_TRUE(waitForRun(*w));

  EXPECT_EQ(w->progressWindow()->message()->text(), "Processing stock #3 of 3");
  EXPECT_FALSE(w->progressWindow()->isVisible());
  ASSERT_EQ(prompter.saveRequests.size(), 1u);
  const SaveFileRequest& request = prompter.saveRequests[0];
  EXPECT_EQ(request.fileName, "inbox");
  EXPECT_EQ(request.defaultSuffix, "inc");
  EXPECT_EQ(request.folder, lib.lists.string());
  EXPECT_EQ(request.filter, "inc Files (*.inc)");
  EXPECT_EQ(w->session().scanResults, "FLAT\r\n");
  EXPECT_EQ(readFile(saved), "FLAT\r\n");  // no blank line after the last symbol
  EXPECT_EQ(child<QLabel>(*w, "statusMessage")->text(), "1 stock found");
  // The lists again, with the new one chosen and its first stock on screen.
  ASSERT_EQ(incList->count(), 3);
  EXPECT_EQ(incList->currentText(), "inbox.inc");
  EXPECT_EQ(incList->itemText(0), "alpha.inc");
  EXPECT_EQ(currentRowOf(hot), 0);
  EXPECT_EQ(rowCountOf(hot), 1);
  EXPECT_EQ(w->context().stock.series.stockSymbol, "FLAT");
  EXPECT_TRUE(hot->isEnabled());
  EXPECT_TRUE(inBox->isEnabled());
  EXPECT_TRUE(prompter.errors.empty());

  // Drawing the stocks as they go finds the same; a cancelled save dialog writes nothing,
  // and the lists are shown again all the same.
  QTest::keyClick(incList, Qt::Key_End);
  ASSERT_EQ(incList->currentText(), "scan.inc");
  std::filesystem::remove(saved);
  w->session().config.enableGraphUpdate = true;
  w->findChild<QAction*>("inboxScanMnu")->trigger();
  ASSERT_TRUE(waitForRun(*w));
  EXPECT_EQ(w->session().scanResults, "FLAT\r\n");
  EXPECT_EQ(prompter.saveRequests.size(), 2u);
  EXPECT_EQ(prompter.saveRequests[1].title, "Save the 1 stock found as a watch list");
  EXPECT_FALSE(std::filesystem::exists(saved));
  EXPECT_EQ(incList->currentText(), "alpha.inc");
  // The stocks found stay until the next scan: Save Scan Results offers them again.
  EXPECT_EQ(child<QLabel>(*w, "statusMessage")->text(),
            "1 stock found, not saved: Scans > Save Scan Results saves them");
  prompter.saveAnswers = {saved.string()};
  w->findChild<QAction*>("saveScanResultsMnuItem")->trigger();
  ASSERT_EQ(prompter.saveRequests.size(), 3u);
  EXPECT_EQ(prompter.saveRequests[2].fileName, "inbox");
  EXPECT_EQ(readFile(saved), "FLAT\r\n");
  EXPECT_EQ(incList->currentText(), "inbox.inc");
}

TEST_F(ListRunTest, SignalScansHideTheChartWhileTheyRun) {
  writeFile(lib.lists / "empty.inc", "");
  auto w = start();
  ChartWidget* chart = w->chart();
  const QStringList captions = {"&52 Week High",
                                "&X High",
                                "&Unusual Volume",
                                "&Zorvanes",
                                "&In a Box",
                                "Below &Stop Loss",
                                "&Buy Signal Scan",
                                "Increasing &EPS Scan",
                                "Increasing &RS Scan",
                                "Top E&PS Rank Scan",
                                "Top RS Ran&k Scan",
                                "",
                                "Sa&ve Scan Results..."};
  QStringList shown;
  for (QAction* a : w->findChild<QMenu*>("scanMnu")->actions()) shown << a->text();
  EXPECT_EQ(shown, captions);

  // An empty list finds nothing, says so, and offers nothing to save.
  auto* incList = child<QComboBox>(*w, "IncListBox");
  QTest::keyClick(incList, Qt::Key_Down);
  ASSERT_EQ(incList->currentText(), "empty.inc");
  prompter.saveAnswers = {(lib.dir / "none.inc").string()};
  w->findChild<QAction*>("wk52HighMnu")->trigger();
  ASSERT_TRUE(waitForRun(*w));
  EXPECT_TRUE(prompter.saveRequests.empty());
  EXPECT_FALSE(std::filesystem::exists(lib.dir / "none.inc"));
  EXPECT_EQ(child<QLabel>(*w, "statusMessage")->text(), "0 stocks found");
  EXPECT_EQ(incList->currentText(), "alpha.inc");
  prompter.saveAnswers.clear();

  prompter.saveAnswers = {(lib.dir / "buy.inc").string()};
  w->session().config.enableGraphUpdate = false;
  w->findChild<QAction*>("bsScanMnu")->trigger();
  EXPECT_TRUE(chart->isHidden());
  ASSERT_TRUE(waitForRun(*w));
  EXPECT_FALSE(chart->isHidden());
  ASSERT_EQ(prompter.saveRequests.size(), 1u);
  EXPECT_EQ(prompter.saveRequests[0].fileName, "buy");
  EXPECT_TRUE(std::filesystem::exists(lib.dir / "buy.inc"));

  // Following the walk on the chart: the chart stays and shows the stocks as they go.
  w->session().config.enableGraphUpdate = true;
  const size_t requests = prompter.saveRequests.size();
  w->findChild<QAction*>("belowStopLossScanmnu")->trigger();
  EXPECT_FALSE(chart->isHidden());
  ASSERT_TRUE(waitForRun(*w));
  const size_t found = parseWatchList(w->session().scanResults).size();
  EXPECT_EQ(child<QLabel>(*w, "statusMessage")->text().toStdString(), stocksFoundText(found));
  ASSERT_EQ(prompter.saveRequests.size(), requests + (found > 0 ? 1 : 0));
  if (found > 0) {
    EXPECT_EQ(prompter.saveRequests.back().fileName, "belowstoploss");
  }
}

TEST_F(ListRunTest, ProgressCancelAndChartFramesOfARun) {
  auto w = start();
  w->session().config.enableGraphUpdate = true;
  const std::string symbol = lib.sample[0];
  const IndexSeries& index = w->session().index;
  const Config config = w->session().config;
  bool finished = false;
  bool wasCancelled = false;
  std::vector<std::pair<int, int>> progress;
  // Shows one stock, then waits for the user to cancel.
  ASSERT_TRUE(w->startListRun(
      [&, config](const RunOptions& options) {
        walkList({symbol}, config, index, options, [](WalkedStock&, int, bool) {});
        while (!options.cancel->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        wasCancelled = true;
      },
      [&](int i, int count) { progress.emplace_back(i, count); },
      [&](const std::string& error) {
        EXPECT_EQ(error, "");
        finished = true;
      }));
  EXPECT_FALSE(w->startListRun([](const RunOptions&) {}, {}, {}));  // one run at a time
  ASSERT_TRUE(test::waitUntil([&] { return w->chart()->showingFrames(); }));
  EXPECT_TRUE(child<QLabel>(*w, "statusPanel2")->text().startsWith("Last Day - "));
  EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{0, 1}}));
  EXPECT_EQ(w->progressWindow()->message()->text(), "Processing stock #1 of 1");  // counted from 1
  EXPECT_FALSE(finished);
  click(*w->progressWindow(), "cancelBtn");
  ASSERT_TRUE(test::waitUntil([&] { return finished; }));
  EXPECT_TRUE(wasCancelled);
  EXPECT_FALSE(w->runInProgress());
  EXPECT_FALSE(w->chart()->showingFrames());
}

TEST_F(ListRunTest, BatchWindowRunsTheListAndSavesItsResults) {
  auto w = start();
  w->session().config.stopLossLimit = 0.5;
  prompter.answers = {"alpha"};
  w->handleKey(U'F');  // the list by name, so the report names it
  ASSERT_EQ(w->session().incFile(), "alpha");
  w->session().sweepRanges = SweepRanges{};
  w->handleKey(U'B');
  BatchTestWindow* form = w->batchTestForm();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), "Back Testing");
  EXPECT_TRUE(w->session().dataLoaded());  // the key leaves the chart as it is
  test::expectUniqueAccessKeys(*form);
  EXPECT_EQ(form->stepCount()->text(), "");  // blank until a run counts
  EXPECT_EQ(form->stockCount()->text(), "");
  EXPECT_DOUBLE_EQ(w->session().sweepRanges.stopLossStart, 0.5);  // loading resets the ranges
  EXPECT_EQ(w->session().sweepRanges.rsDaysEnd, 10);
  auto* pyramiding = child<QCheckBox>(*form, "UnusualvolumeEnabled");
  EXPECT_EQ(pyramiding->text(), "Pyramiding Boxes");
  for (const char* box : {"PositiveRSEnabled", "ZorvaneEnabled", "UnusualvolumeEnabled"})
    EXPECT_FALSE(child<QCheckBox>(*form, box)->isChecked()) << box;
  pyramiding->setChecked(true);

  click(*form, "GoCommand");
  EXPECT_FALSE(form->runButton()->isEnabled());
  EXPECT_FALSE(hotList(*w)->isEnabled());
  ASSERT_TRUE(waitForRun(*w));
  EXPECT_TRUE(form->runButton()->isEnabled());
  EXPECT_EQ(form->stockCount()->text(), "5/5");
  EXPECT_EQ(form->stepCount()->text(), "Step 1 of 1");

  const std::string first = form->resultsText();
  const auto rows = lines(first);
  ASSERT_GE(rows.size(), 14u);
  EXPECT_EQ(rows[0], "Batch Testing alpha");
  EXPECT_EQ(rows[1], "Stoploss settings starting from 0.5 to 0.5 with a step of 1");
  EXPECT_EQ(rows[2], "RS settings starting from 10 to 10 with a step of 1");
  EXPECT_EQ(rows[3], std::string(102, '-'));
  EXPECT_EQ(rows[4], "Buy Mode = BoxTops");
  EXPECT_EQ(rows[6], " Symbol \t Catalyst \t\t Trades \t Profit/Loss \t Status ");
  // One row per stock in list order, the missing one as an error row; the stocks that traded
  // are the ones collected.
  std::string traded;
  for (size_t i = 0; i < lib.sample.size(); ++i) {
    const auto fields = split(rows[8 + i], '\t');
    ASSERT_GE(fields.size(), 4u) << rows[8 + i];
    EXPECT_EQ(fields[0], lib.sample[i]);
    EXPECT_EQ(fields[1], "Pyramiding Boxes");
    if (std::stoi(fields[2]) > 0) traded += fields[0] + "\r\n";
  }
  EXPECT_EQ(rows[12], "NONE\tError opening stock file ");
  EXPECT_EQ(form->collectedSymbols(), traded);
  EXPECT_NE(traded, "");
  EXPECT_EQ(first.find("Maximum profit"), std::string::npos);
  EXPECT_EQ(form->shownText().toStdString().find('\r'), std::string::npos);

  // A bad range keeps the old one and says why; a good one gives a sweep of six steps.
  prompter.answers = {"1,2", "1,2,0.5", "5,10,5"};
  click(*form, "LevelCommand");
  EXPECT_EQ(prompter.asked.back(), "Stoploss ...");
  EXPECT_EQ(prompter.prompts.back(), "Enter stop loss as Start, Stop, Step in dollars e.g 1,2,0.5?");
  EXPECT_DOUBLE_EQ(w->session().sweepRanges.stopLossEnd, 0.5);
  EXPECT_FALSE(form->status()->text().isEmpty());
  click(*form, "LevelCommand");
  click(*form, "RSLevelsBtn");
  EXPECT_EQ(prompter.prompts.back(), "Enter the relative strength comparison days as Start, Stop, Step e.g 5,10,2?");
  EXPECT_DOUBLE_EQ(w->session().sweepRanges.stopLossEnd, 2);
  EXPECT_EQ(w->session().sweepRanges.rsDaysStart, 5);
  click(*form, "GoCommand");
  ASSERT_TRUE(waitForRun(*w));
  EXPECT_EQ(form->stepCount()->text(), "Step 6 of 6");
  const std::string both = form->resultsText();
  EXPECT_EQ(both.substr(0, first.size()), first);  // the report only grows
  EXPECT_NE(both.find("Stoploss settings starting from 1 to 2 with a step of 0.5", first.size()), std::string::npos);
  EXPECT_NE(both.find("Maximum profit = ", first.size()), std::string::npos);
  EXPECT_DOUBLE_EQ(w->session().config.stopLossLimit, 0.5);  // a sweep keeps none of its steps

  const auto inc = lib.lists / "traded.inc";
  const auto report = lib.dir / "report.txt";
  prompter.saveAnswers = {inc.string(), report.string()};
  click(*form, "saveInc");
  click(*form, "SaveResults");
  ASSERT_EQ(prompter.saveRequests.size(), 2u);
  EXPECT_EQ(prompter.saveRequests[0].defaultSuffix, "inc");
  EXPECT_EQ(prompter.saveRequests[0].fileName, "");
  EXPECT_EQ(prompter.saveRequests[0].folder, lib.lists.string());
  EXPECT_EQ(prompter.saveRequests[0].filter, "inc Files (*.inc)");
  EXPECT_EQ(prompter.saveRequests[1].defaultSuffix, "txt");
  EXPECT_EQ(prompter.saveRequests[1].filter, "Text Files (*.txt);;CSV Files (*.csv)");
  EXPECT_EQ(readFile(inc), form->collectedSymbols());  // no blank line after the list
  EXPECT_EQ(readFile(report), both + "\r\n");

  // The live window shares the ranges: loading it resets them to the settings.
  w->handleKey(U'D');
  ASSERT_NE(w->liveTradingForm(), nullptr);
  EXPECT_DOUBLE_EQ(w->session().sweepRanges.stopLossStart, 0.5);
  EXPECT_DOUBLE_EQ(w->session().sweepRanges.stopLossEnd, 0.5);
  EXPECT_EQ(sweepStepCount(w->session().sweepRanges), 1);
  EXPECT_TRUE(prompter.errors.empty());
}

// A sweep is an experiment: finished, cancelled or with its window closed, the stop loss and RS
// days in memory and in the settings file are those of before it.
TEST_F(ListRunTest, SweepsLeaveTheStopLossAndRSDaysAsTheyWere) {
  auto w = start();
  const double stopLoss = w->session().config.stopLossLimit;
  const int rsDays = w->session().config.rsDayCurr;
  auto expectUnchanged = [&](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_DOUBLE_EQ(w->session().config.stopLossLimit, stopLoss);
    EXPECT_EQ(w->session().config.rsDayCurr, rsDays);
  };
  w->handleKey(U'B');
  BatchTestWindow* batch = w->batchTestForm();
  ASSERT_NE(batch, nullptr);
  child<QCheckBox>(*batch, "UnusualvolumeEnabled")->setChecked(true);
  prompter.answers = {"1,10,1", "5,25,20"};
  click(*batch, "LevelCommand");
  click(*batch, "RSLevelsBtn");
  click(*batch, "GoCommand");
  ASSERT_TRUE(waitForRun(*w));
  EXPECT_EQ(batch->stepCount()->text(), "Step 20 of 20");
  expectUnchanged("after a finished batch sweep");

  // Cancelled by closing its window.
  click(*batch, "GoCommand");
  batch->close();
  ASSERT_TRUE(waitForRun(*w));
  expectUnchanged("after a batch sweep whose window closed");

  w->handleKey(U'D');
  LiveTradingWindow* live = w->liveTradingForm();
  ASSERT_NE(live, nullptr);
  prompter.answers = {"3,4,1"};
  click(*live, "LevelCommand");
  click(*live, "GoBtn");
  ASSERT_TRUE(waitForRun(*w));
  expectUnchanged("after a live sweep");

  // Quitting saves no step of a sweep.
  w->close();
  const auto saved = lines(readFile(lib.settings) + "\r\n");
  for (const std::string& line : {"Stop Loss Limit=" + formatGeneral(stopLoss), "RS Days=" + std::to_string(rsDays)})
    EXPECT_NE(std::find(saved.begin(), saved.end(), line), saved.end()) << line;
}

TEST_F(ListRunTest, LiveWindowReplacesItsTextWithEachRun) {
  auto w = start();
  w->handleKey(U'D');
  LiveTradingWindow* form = w->liveTradingForm();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->windowTitle(), "Scan");
  EXPECT_EQ(form->objectName(), "LiveTradingForm");
  for (int run = 0; run < 2; ++run) {
    click(*form, "GoBtn");
    ASSERT_TRUE(waitForRun(*w));
  }
  const std::string text = form->resultsText();
  const auto rows = lines(text);
  ASSERT_GE(rows.size(), 17u);
  // Both headings name the list shown, chosen in the drop-down rather than by name.
  EXPECT_EQ(rows[0].rfind("Live Testing alpha for stoploss settings starting from ", 0), 0u) << rows[0];
  EXPECT_EQ(rows[3].rfind("Starting Live Trading on ", 0), 0u) << rows[3];
  EXPECT_TRUE(rows[3].ends_with(" for alpha")) << rows[3];
  // No rule ticked: the window says why nothing could trade.
  EXPECT_EQ(form->status()->text().toStdString(), noStrategyReason(BatchFlags{}));
  EXPECT_NE(form->status()->text().indexOf("Zorvane"), -1);
  EXPECT_EQ(text.find("Live Testing", 1), std::string::npos);  // one run's text only
  EXPECT_EQ(rows[10], "SYMBOL   ACTION      DATE    STOPBUY     STOPLOSS             ");
  std::string buys;
  for (size_t i = 0; i < lib.sample.size(); ++i) {
    const auto fields = split(rows[12 + i], '\t');
    ASSERT_GE(fields.size(), 2u);
    EXPECT_EQ(fields[0], lib.sample[i]);
    if (fields[1] == "Buy") {
      EXPECT_EQ(fields.size(), 5u) << rows[12 + i];
      buys += fields[0] + "\r\n";
    } else {
      EXPECT_EQ(fields[1], "Skip");
    }
  }
  EXPECT_EQ(rows[16], "NONE\tError opening stock file ");
  EXPECT_EQ(form->collectedSymbols(), buys);
  EXPECT_EQ(form->stockCount()->text(), "5/5");
  // The view shows all of the report a line a row, without the CRs, its columns at the tab stops
  // of eight characters.
  std::string shown;
  for (const std::string& row : lines(text)) {
    std::string line;
    for (char c : row) line += c == '\t' ? std::string(8 - line.size() % 8, ' ') : std::string(1, c);
    shown += line + '\n';
  }
  EXPECT_TRUE(test::waitUntil([&] { return form->shownText().toStdString() == shown; }));

  // "&Save Results" to a .csv name writes the last run's buy signals.
  const auto csv = lib.dir / "signals.CSV";
  prompter.saveAnswers = {csv.string()};
  click(*form, "SaveResults");
  const auto saved = lines(readFile(csv));
  ASSERT_FALSE(saved.empty());
  EXPECT_EQ(saved[0], "symbol,signal_date,stop_buy,stop_loss_level");
  std::string signalled;
  for (size_t i = 1; i < saved.size(); ++i)
    if (!saved[i].empty()) signalled += split(saved[i], ',').at(0) + "\r\n";
  EXPECT_EQ(signalled, buys);

  // Closing the window gives its report back.
  form->close();
  EXPECT_EQ(form->resultsText(), "");
  EXPECT_EQ(form->shownText(), "");
}

TEST_F(ListRunTest, ResultsAsCsvBeforeAnyRunSaysThereIsNone) {
  auto w = start();
  w->handleKey(U'D');
  const auto csv = lib.dir / "none.csv";
  prompter.saveAnswers = {csv.string()};
  click(*w->liveTradingForm(), "SaveResults");
  EXPECT_FALSE(std::filesystem::exists(csv));
  EXPECT_EQ(w->liveTradingForm()->status()->text(), "There is no finished run to save as CSV yet");
}

TEST_F(ListRunTest, ClosingTheMainWindowDuringARunEndsIt) {
  auto w = start();
  w->handleKey(U'B');
  ASSERT_TRUE(w->startListRun(
      [](const RunOptions& options) {
        while (!options.cancel->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      },
      {}, [](const std::string&) { ADD_FAILURE() << "no finished step at shut-down"; }));
  w->close();
  EXPECT_FALSE(w->runInProgress());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(w->batchTestForm(), nullptr);
}

// After a run the progress window stays (hidden) until the main window goes; File > Exit then
// destroys both, and nothing may call into the run controller once it is gone (shown by the
// sanitizer build).
TEST_F(ListRunTest, ExitAfterARunDestroysTheWindowsInASafeOrder) {
  auto w = start();
  w->session().config.enableGraphUpdate = false;
  prompter.saveAnswers = {""};
  w->findChild<QAction*>("inboxScanMnu")->trigger();
  ASSERT_TRUE(waitForRun(*w));
  QPointer<ProgressWindow> progress = w->progressWindow();
  ASSERT_NE(progress, nullptr);
  w->close();
  w.reset();
  EXPECT_EQ(progress, nullptr);
}

// The rows of a picture's rectangle that hold ink: any pixel unlike the rectangle's most common
// colour (its background).
int inkedRows(const QImage& picture, const QRect& area) {
  const QImage image = picture.convertToFormat(QImage::Format_RGB32);
  std::map<QRgb, int> counts;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) ++counts[image.pixel(x, y)];
  QRgb background = 0;
  int most = 0;
  for (const auto& [colour, n] : counts)
    if (n > most) background = colour, most = n;
  int rows = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (image.pixel(x, y) != background) {
        ++rows;
        break;
      }
  return rows;
}

// Pictures of the two windows after a run on the sample library, for people to look at; each
// must show its report.
TEST(SweepWindowScreenshot, SampleLibrary) {
  const std::filesystem::path sample = ZORVANES_BINARY_DIR "/sample/zorvanes.ini";
  if (!std::filesystem::exists(sample)) GTEST_SKIP() << "no sample library; run zorvanes-genlib build/sample";
  TempDir dir;
  const auto settings = dir / "zorvanes.ini";
  std::filesystem::copy_file(sample, settings);
  ScriptedPrompter prompter;
  MainFrm w(test::windowOptions(settings, &prompter));
  w.show();
  w.handleKey(U'B');
  w.handleKey(U'D');
  for (SweepWindow* form : std::initializer_list<SweepWindow*>{w.batchTestForm(), w.liveTradingForm()}) {
    ASSERT_NE(form, nullptr);
    form->findChild<QCheckBox*>("ZorvaneEnabled")->setChecked(true);
    form->findChild<QCheckBox*>("UnusualvolumeEnabled")->setChecked(true);
    form->runButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !w.runInProgress(); }));
  }
  QApplication::processEvents();
  const std::pair<SweepWindow*, QString> shots[] = {{w.batchTestForm(), ZORVANES_BINARY_DIR "/screenshot-batch.png"},
                                                    {w.liveTradingForm(), ZORVANES_BINARY_DIR "/screenshot-live.png"}};
  for (const auto& [form, file] : shots) {
    SCOPED_TRACE(file.toStdString());
    ASSERT_TRUE(form->grab().save(file));
    const QImage shot(file);
    ASSERT_EQ(shot.size(), form->size());
    // The report fills its box with lines of text: ink on most rows, blank rows between lines.
    const QWidget* report = form->results()->viewport();
    const QRect area(report->mapTo(form, QPoint(0, 0)), report->size());
    ASSERT_TRUE(shot.rect().contains(area));
    const int rows = inkedRows(shot, area);
    EXPECT_GE(rows, area.height() / 3);
    EXPECT_LT(rows, area.height());
  }
}

// Tenths added up pass the end (0.1 + 0.1 + 0.1 > 0.3) and show 0.30000000000000004 or
// 9.99999999999998: the steps are the decimals typed, and the last is the end.
TEST_F(ListRunTest, SweepStepsInTenthsReachTheEndTyped) {
  auto w = start();
  w->handleKey(U'B');
  BatchTestWindow* form = w->batchTestForm();
  ASSERT_NE(form, nullptr);
  child<QCheckBox>(*form, "UnusualvolumeEnabled")->setChecked(true);
  prompter.answers = {"0.1,0.3,0.1"};
  click(*form, "LevelCommand");
  click(*form, "GoCommand");
  ASSERT_TRUE(waitForRun(*w));
  EXPECT_EQ(form->stepCount()->text(), "Step 3 of 3");
  const SweepReport* report = form->resultsTabs()->report();
  ASSERT_NE(report, nullptr);
  ASSERT_EQ(report->steps.size(), 3u);
  EXPECT_EQ(form->resultsTabs()->tabText(1).toStdString(), "Trades (stop loss 0.3, RS days 10)");
  EXPECT_NE(form->resultsText().find("Stoploss settings starting from 0.1 to 0.3 with a step of 0.1"),
            std::string::npos);
  EXPECT_EQ(form->resultsText().find("0000000"), std::string::npos);
}

TEST_F(ListRunTest, BatchWindowTabsShowTheTradesAndHeatMapOfTheStepClicked) {
  auto w = start();
  w->handleKey(U'B');
  BatchTestWindow* form = w->batchTestForm();
  ASSERT_NE(form, nullptr);
  child<QCheckBox>(*form, "UnusualvolumeEnabled")->setChecked(true);
  child<QCheckBox>(*form, "ZorvaneEnabled")->setChecked(true);
  prompter.answers = {"0.25,1.25,1", "5,10,5"};
  click(*form, "LevelCommand");
  click(*form, "RSLevelsBtn");
  click(*form, "GoCommand");
  ASSERT_TRUE(waitForRun(*w));
  ResultsTabs* tabs = form->resultsTabs();
  ASSERT_EQ(tabs->count(), 5);
  EXPECT_EQ(tabs->tabText(0), "Report");
  EXPECT_EQ(tabs->tabText(2), "Sweep");
  EXPECT_EQ(tabs->tabText(3), "Equity");
  EXPECT_EQ(tabs->tabText(4), "Statistics");
  EXPECT_EQ(tabs->widget(0), form->results());
  const SweepReport* report = tabs->report();
  ASSERT_NE(report, nullptr);
  ASSERT_EQ(report->steps.size(), 4u);
  EXPECT_EQ(tabs->selectedStep(), 3);  // the last step
  EXPECT_EQ(tabs->tabText(1), "Trades (stop loss 1.25, RS days 10)");

  tabs->setCurrentWidget(tabs->heatMap());
  form->resize(900, 700);
  QCoreApplication::processEvents();
  const HeatMap map = heatMapOf(*report);
  const HeatMapLayout l = layoutHeatMap(map, tabs->heatMap()->width(), tabs->heatMap()->height());
  size_t traded = 0;
  for (int step : {0, 2, 1}) {
    const auto& cell = map.cells[static_cast<size_t>(step)];
    const QPoint at(l.left + cell.column * l.cellWidth + 5, l.top + cell.row * l.cellHeight + 5);
    // Under the mouse, the cell's step and value.
    QHelpEvent help(QEvent::ToolTip, at, tabs->heatMap()->mapToGlobal(at));
    QApplication::sendEvent(tabs->heatMap(), &help);
    EXPECT_EQ(QToolTip::text().toStdString(), heatMapCellText(map, step));
    EXPECT_TRUE(QToolTip::text().startsWith("Step " + QString::number(step + 1) + ": stop loss "));
    QTest::mouseClick(tabs->heatMap(), Qt::LeftButton, {}, at);
    EXPECT_EQ(tabs->selectedStep(), step);
    const auto& s = report->steps[static_cast<size_t>(step)];
    EXPECT_EQ(tabs->tabText(1).toStdString(), "Trades (stop loss " + formatGeneral(s.step.stopLossLimit) +
                                                  ", RS days " + std::to_string(s.step.rsDayCurr) + ")");
    EXPECT_EQ(tabs->trades()->model()->rowCount(), static_cast<int>(s.trades.size()));
    // The statistics follow the step too.
    ASSERT_GT(tabs->statistics()->rowCount(), 2);
    EXPECT_EQ(tabs->statistics()->item(3, 0)->text(), "Trades");
    EXPECT_TRUE(
        tabs->statistics()->item(3, 1)->text().startsWith(QString::number(s.trades.size()) + " tranches bought"));
    traded += s.trades.size();
  }
  ASSERT_GT(traded, 0u);

  // Sorted by profit, a double-click opens the row's stock, not the one first in the list.
  int row = 0;
  while (tabs->trades()->model()->rowCount() == 0) {
    QTest::mouseClick(tabs->heatMap(), Qt::LeftButton, {}, QPoint(l.left + 5, l.top + 5 + row++ * l.cellHeight));
    ASSERT_LT(row, 3);
  }
  tabs->trades()->sortByColumn(7, Qt::DescendingOrder);
  const QAbstractItemModel& model = *tabs->trades()->model();
  const std::string symbol = model.index(0, 0).data().toString().toStdString();
  {
    // The first row is the best trade of the step, in the words of the table.
    const auto& stepped = report->steps[static_cast<size_t>(tabs->selectedStep())].trades;
    const auto best = std::max_element(stepped.begin(), stepped.end(),
                                       [](const Trade& a, const Trade& b) { return a.profitLoss() < b.profitLoss(); });
    EXPECT_EQ(tabs->tradesModel()->tradeAt(0)->profitLoss(), best->profitLoss());
    EXPECT_EQ(model.index(0, 7).data().toString().toStdString(), formatMoney(best->profitLoss()));
    for (int r = 1; r < model.rowCount(); ++r)
      EXPECT_GE(tabs->tradesModel()->tradeAt(r - 1)->profitLoss(), tabs->tradesModel()->tradeAt(r)->profitLoss());
  }
  emit tabs->trades()->doubleClicked(model.index(0, 3));
  EXPECT_TRUE(w->session().dataLoaded());
  EXPECT_EQ(w->context().stock.series.stockSymbol, symbol);
  const int shownRow = shownRowOf(hotList(*w), symbol);
  ASSERT_GE(shownRow, 0);
  EXPECT_TRUE(boldAt(hotList(*w), shownRow));  // the list marks the stock on screen

  // The chart marks the buy of that trade at the foot of the price pane, in the buy colour.
  const std::vector<Trade>& shown = report->steps[static_cast<size_t>(tabs->selectedStep())].trades;
  const auto trade = std::find_if(shown.begin(), shown.end(), [&](const Trade& t) { return t.symbol == symbol; });
  ASSERT_NE(trade, shown.end());
  const PriceSeries& series = w->context().stock.series;
  const int day =
      static_cast<int>(std::find(series.dates.begin(), series.dates.end(), trade->buyDate) - series.dates.begin());
  StockChart& chart = w->chart()->stockChart();
  const int x = priceX(chart, dayPosition(w->context().view, day));
  const QImage image = w->chart()->surface().image();
  EXPECT_EQ(image.pixelColor(x, chart.state.priceBottom - 2),
            QColor(redOf(chart.state.openColour), greenOf(chart.state.openColour), blueOf(chart.state.openColour)));
}

// After M the chart shows the back-test's stop levels and trades, kept through a redraw until
// the view or the stock changes.
TEST_F(ListRunTest, TheBackTestOfTheStockOnScreenIsDrawnOnItsChart) {
  auto w = start();
  auto* hot = hotList(*w);
  QTest::keyClick(hot, '6');
  int traded = -1;
  for (int row = 0; row < rowCountOf(hot) && traded < 0; ++row) {
    setCurrentRowOf(hot, row);
    const QImage plain = w->chart()->surface().image().copy();
    QTest::keyClick(hot, 'm');
    if (w->backTestForm()->summary()->text().contains(" 0 trades ")) continue;
    traded = row;
    EXPECT_TRUE(w->session().dataLoaded());
    const QImage marked = w->chart()->surface().image().copy();
    EXPECT_NE(marked, plain);
    QTest::keyClick(hot, 't');
    EXPECT_EQ(w->chart()->surface().image(), marked);
    QTest::keyClick(hot, '5');
    QTest::keyClick(hot, '6');
    EXPECT_EQ(w->chart()->surface().image(), plain);
  }
  EXPECT_GE(traded, 0) << "no stock of the list traded";
}

// A sweep too big to keep its trades keeps none: the step shown has its trades run again, the
// same as a sweep that kept them, and the trades CSV says why there is none.
TEST_F(ListRunTest, ABigSweepReadsTheTradesOfTheStepShown) {
  auto w = start();
  prompter.answers = {"alpha"};
  w->handleKey(U'F');
  std::vector<std::vector<std::string>> kept;
  for (const long long budget : {SweepWindow::kTradesBudget, 1LL}) {
    w->handleKey(U'B');
    BatchTestWindow* form = w->batchTestForm();
    ASSERT_NE(form, nullptr);
    form->setTradesBudget(budget);
    child<QCheckBox>(*form, "UnusualvolumeEnabled")->setChecked(true);
    child<QCheckBox>(*form, "ZorvaneEnabled")->setChecked(true);
    prompter.answers = {"0.5,1,0.5"};
    click(*form, "LevelCommand");
    click(*form, "GoCommand");
    ASSERT_TRUE(waitForRun(*w));
    ResultsTabs* tabs = form->resultsTabs();
    ASSERT_TRUE(test::waitUntil([&] { return !w->runInProgress() && tabs->report(); }));
    EXPECT_EQ(tabs->report()->tradesKept, budget > 1);
    std::vector<std::string> rows;
    for (int step : {1, 0}) {
      tabs->selectStep(step);
      ASSERT_TRUE(waitForRun(*w));
      QCoreApplication::processEvents();
      const QAbstractItemModel& model = *tabs->trades()->model();
      std::string shown;
      for (int r = 0; r < model.rowCount(); ++r) shown += model.index(r, 0).data().toString().toStdString() + ";";
      rows.push_back(shown + std::to_string(model.rowCount()));
    }
    kept.push_back(rows);
    const auto csv = lib.dir / "trades.csv";
    std::filesystem::remove(csv);
    prompter.saveAnswers = {csv.string()};
    click(*form, "SaveResults");
    EXPECT_EQ(std::filesystem::exists(csv), budget > 1);
    if (budget == 1) {
      EXPECT_TRUE(form->status()->text().startsWith("This sweep was too big to keep its trades"));
    }
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0], kept[1]);
  EXPECT_NE(kept[0][0], "0");
}

TEST_F(ListRunTest, TodaysSignalsAfterTheDailyDownloadAreKeptAndShown) {
  auto w = start();
  const auto file = todaysSignalsFile(lib.lists, datePart(currentDateTime()));
  w->session().config.signalsAfterDownload = false;  // the setting turns it off
  w->scanTodaysSignals({"alpha"});
  ASSERT_TRUE(waitForRun(*w));
  EXPECT_EQ(w->todaysSignalsForm(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(file));

  w->session().config.signalsAfterDownload = true;
  ScreenCriteria trend;  // a saved screen marked to run then, its list written beside the signals
  ASSERT_FALSE(setScreenCriterion(trend, "price-min", "0"));
  ASSERT_TRUE(saveScreen(savedScreensPath(lib.lists), {"all", trend, true, {}}));
  w->scanTodaysSignals({"alpha", "scan"});
  ASSERT_TRUE(waitForRun(*w));
  EXPECT_FALSE(test::readFile(lib.lists / "screen-all.inc").empty());
  TodaysSignalsWindow* form = w->todaysSignalsForm();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(form->windowTitle().startsWith("Today's Signals"));
  const auto kept = readTodaysSignals(lib.lists, datePart(currentDateTime()));
  ASSERT_TRUE(kept.has_value());
  EXPECT_TRUE(std::filesystem::exists(lib.lists / kSignalsListName));
  ASSERT_EQ(form->table()->rowCount(), static_cast<int>(kept->found.size()));
  if (kept->found.empty()) return;
  EXPECT_EQ(form->table()->item(0, 1)->text().toStdString(), kept->found[0].signal.symbol);
}

// With no signals yet, Trade > Today's Signals offers to scan now and shows what it found.
TEST_F(ListRunTest, TodaysSignalsOnDemandScanTheListChosen) {
  auto w = start();
  w->session().config.autoDownloadLists = "scan";
  auto* item = w->findChild<QAction*>("todaysSignalsMnuItem");
  prompter.answers = {std::nullopt};  // the offer declined
  item->trigger();
  EXPECT_FALSE(w->runInProgress());
  EXPECT_EQ(w->todaysSignalsForm(), nullptr);
  EXPECT_TRUE(child<QLabel>(*w, "statusMessage")->text().startsWith("No signals for today yet"));

  const std::string current = "The current list (" + w->session().hotListName() + ")";
  prompter.answers = {current};
  item->trigger();
  ASSERT_GE(prompter.prompts.size(), 2u);
  EXPECT_EQ(prompter.asked.back(), "Today's Signals");
  ASSERT_TRUE(waitForRun(*w));
  TodaysSignalsWindow* form = w->todaysSignalsForm();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isVisible());
  const auto kept = readTodaysSignals(lib.lists, datePart(currentDateTime()));
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(form->table()->rowCount(), static_cast<int>(kept->found.size()));
  for (const TodaysSignal& s : kept->found) EXPECT_EQ(s.list, "alpha.inc");
  // The count first; the stocks that could not be read follow it.
  EXPECT_TRUE(child<QLabel>(*w, "statusMessage")->text().contains(" today"))
      << child<QLabel>(*w, "statusMessage")->text().toStdString();
}

// A double-click or Enter on a signal draws its stock, as the Trades tab does.
TEST_F(ListRunTest, TodaysSignalsRowsOpenAndDrawTheirStock) {
  TodaysSignals found;
  found.day = datePart(currentDateTime());
  for (const std::string& symbol : {lib.sample[2], std::string("FLAT")}) {
    TodaysSignal one;
    one.list = "alpha.inc";
    one.signal.symbol = symbol;
    one.signal.signalDate = found.day;
    found.found.push_back(one);
  }
  std::string error;
  ASSERT_TRUE(saveTodaysSignals(lib.lists, found, &error)) << error;
  auto w = start();
  w->findChild<QAction*>("todaysSignalsMnuItem")->trigger();
  TodaysSignalsWindow* form = w->todaysSignalsForm();
  ASSERT_NE(form, nullptr);
  QTableWidget* table = form->table();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  const QImage before = w->chart()->surface().image().copy();
  // As the window system delivers a double-click: a click, then the double-click.
  const QPoint cell = table->visualItemRect(table->item(0, 1)).center();
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell);
  QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell);
  EXPECT_EQ(w->context().stock.series.stockSymbol, lib.sample[2]);
  EXPECT_TRUE(w->session().dataLoaded());
  EXPECT_NE(w->chart()->surface().image(), before);  // drawn, not only read
  EXPECT_EQ(currentRowOf(hotList(*w)), 2);
  EXPECT_TRUE(w->windowTitle().contains(QString::fromStdString(lib.sample[2])));

  const QImage second = w->chart()->surface().image().copy();
  table->setFocus();
  table->setCurrentCell(1, 0);
  QTest::keyClick(table, Qt::Key_Return);
  EXPECT_EQ(w->context().stock.series.stockSymbol, "FLAT");
  EXPECT_NE(w->chart()->surface().image(), second);
}

TEST_F(ListRunTest, TradeMenuReopensTodaysSignalsFromTheirFile) {
  auto w = start();
  auto* item = w->findChild<QAction*>("todaysSignalsMnuItem");
  ASSERT_NE(item, nullptr);
  item->trigger();  // none found today yet: a word in the status bar, no window
  EXPECT_EQ(w->todaysSignalsForm(), nullptr);
  const QString said = child<QLabel>(*w, "statusMessage")->text();
  EXPECT_TRUE(said.startsWith("No signals for today yet")) << said.toStdString();

  TodaysSignals found;
  found.day = datePart(currentDateTime());
  TodaysSignal one;
  one.list = "alpha.inc";
  one.signal.symbol = "QZAR";
  one.signal.signalDate = found.day;
  one.signal.stopBuy = 10.5;
  one.signal.stopLoss = 9.25;
  found.found.push_back(one);
  std::string error;
  ASSERT_TRUE(saveTodaysSignals(lib.lists, found, &error)) << error;
  item->trigger();
  TodaysSignalsWindow* form = w->todaysSignalsForm();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isVisible());
  ASSERT_EQ(form->table()->rowCount(), 1);
  EXPECT_EQ(form->table()->item(0, 1)->text().toStdString(), "QZAR");
}

}  // namespace
}  // namespace zv
