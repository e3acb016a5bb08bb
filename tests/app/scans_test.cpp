/*
 * Checks the scans from the rule for one stock up to a walk over a whole list. The first tests set
 * highs, Zorvanes and boxes by hand and ask the pass functions directly; the later ones write
 * price files into a temporary library and run scans on them through RunOptions, which carries the
 * thread count, cancel flag, progress callback and drawing watcher. Results are text with one
 * symbol a line in list order, and must be the same whatever the number of threads. Day 0 is the
 * newest day throughout.
 */
#include "app/scans.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>

#include "backtest/sweep_run.h"
#include "chart/chart.h"
#include "chart/recording_surface.h"
#include "chart/stock_frames.h"
#include "chart/stock_run.h"
#include "settings/config.h"
#include "support/test_library.h"
#include "support/test_support.h"
#include "support/thread_counts.h"
#include "tools/sample_library.h"
#include "watchlists/watch_list.h"

namespace zv {
namespace {

// A context whose series is set by hand: rowCount days, every high 10 unless set.
struct Fixture {
  // Members are initialised in the order declared, so config and index must stand before ctx,
  // which is built from them.
  Config config = defaultConfig();
  IndexSeries index;
  StockRun ctx{config, index};
  explicit Fixture(int rowCount) {
    ctx.stock.series.resize(rowCount);
    for (int d = 0; d < rowCount; ++d) ctx.stock.series.highs[static_cast<size_t>(d)] = 10;
  }
  // day counts back from the newest day and must be below rowCount, as the index is not checked
  // here.
  void high(int day, double value) { ctx.stock.series.highs[static_cast<size_t>(day)] = value; }
};

TEST(WeekHighScan, HighestHighDayAgainstTheLimit) {
  struct Case {
    const char* what;
    int rowCount, weeks, maxDaysAgo;
    std::vector<std::pair<int, double>> highs;
    bool passes;
  };
  // A week counts as five days: 52 weeks cover days 0 to 259, 23 weeks days 0 to 114 and 24 weeks
  // days 0 to 119. So the high on day 114 passes a limit of 115, while day 117 comes into view
  // with 24 weeks and lies beyond it. Of two equal highs the newer decides: day 3 is within 12
  // though day 15 is not.
  const Case cases[] = {
      {"equal highs on days 3 and 15: the newer one counts", 300, 52, 12, {{3, 20}, {15, 20}}, true},
      {"highest high on day 13 with a limit of 12", 300, 52, 12, {{13, 20}}, false},
      {"highest high on the limit day", 300, 52, 12, {{12, 20}}, true},
      {"flat series: day 0 counts", 300, 52, 12, {}, true},
      {"a higher high outside the 260 days is not seen", 300, 52, 12, {{260, 50}, {20, 20}}, false},
      {"23 weeks end before day 115: the oldest day still passes", 300, 23, 115, {{114, 20}}, true},
      {"24 weeks: a high on day 117 fails", 300, 24, 115, {{117, 20}}, false},
      {"the window stops at the days read", 10, 52, 12, {{5, 20}}, true},
      {"a window beyond 1001 days stays inside the series", 1001, 300, 12, {{1000, 20}}, false},
  };
  for (const Case& c : cases) {
    Fixture f(c.rowCount);
    for (auto [day, value] : c.highs) f.high(day, value);
    EXPECT_EQ(weekHighPasses(f.ctx.stock.series, c.weeks, c.maxDaysAgo), c.passes) << c.what;
  }
}

TEST(WeekHighScan, OnlyTheDaysReadCount) {
  Fixture f(10);
  f.high(2, 15);
  ASSERT_EQ(f.ctx.stock.series.highs.size(), 10u);  // the series holds no slot beyond them
  // 52 weeks ask for 260 days but only 10 exist, so the window has to shrink to days 0 to 9; a
  // read beyond them would leave the series.
  EXPECT_TRUE(weekHighPasses(f.ctx.stock.series, 52, 12));
}

TEST(ZorvaneScan, OneListingPerRecentBreakout) {
  Fixture f(300);
  auto& z = f.ctx.found.zorvanes;
  z.resize(3);
  z[0].breakoutDay = 60;
  z[1].breakoutDay = 11;
  z[2].breakoutDay = 5;
  // Each breakout day below the period counts once: 11 and 5 are below 12, and with 61 day 60
  // counts too.
  EXPECT_EQ(zorvaneHits(f.ctx.found.zorvanes, 12), 2);
  EXPECT_EQ(zorvaneHits(f.ctx.found.zorvanes, 61), 3);
  z[1].breakoutDay = 12;
  z[2].breakoutDay = 12;
  EXPECT_EQ(zorvaneHits(f.ctx.found.zorvanes, 12), 0);  // day 12 is not before 12
  z.resize(0);
  EXPECT_EQ(zorvaneHits(f.ctx.found.zorvanes, 1000), 0);
}

TEST(InBoxScan, NewestBoxMustBeOpen) {
  Fixture f(300);
  auto& b = f.ctx.found.boxes;
  b.resize(0);
  EXPECT_FALSE(inBoxPasses(f.ctx.found.boxes));
  // The newest box is the last in the vector, and an endDay of -1 marks a box still open.
  b.resize(2);
  b[0].endDay = -1;  // an older open box does not count
  b[1].endDay = 1;   // the newest was left yesterday
  EXPECT_FALSE(inBoxPasses(f.ctx.found.boxes));
  b[1].endDay = -1;
  EXPECT_TRUE(inBoxPasses(f.ctx.found.boxes));
}

// A scripted surge search: returns the next day of the script and records each look-back.
struct ScriptedSearch {
  std::vector<int> days;
  std::vector<int> lookBacks;
  size_t next = 0;
  UnusualVolumeSearch fn() {
    // The function returned holds a pointer to this object and moves its next, so the object must
    // outlive it and serves one walk. A script run out returns 0, which stands for no further
    // surge.
    return [this](int& lookBack) {
      lookBacks.push_back(lookBack);
      return next < days.size() ? days[next++] : 0;
    };
  }
};

TEST(UnusualVolumeScan, WalksEverySurgeOldestFirstAndEndsOnNone) {
  struct Case {
    const char* what;
    std::vector<int> surges;
    bool passes;
    std::vector<int> lookBacks;
  };
  // Each search looks back from the day last found: 138 finds 30, 30 finds 5, and the search from
  // 5 finds nothing. A recent surge therefore does not end the walk early. In the last case the
  // search from 30 returns 30 again; going on from it could loop for ever with a search that keeps
  // its answer.
  const Case cases[] = {
      {"a surge found on day 5 passes", {30, 5}, true, {138, 30, 5}},
      {"a surge only on day 30 fails", {30}, false, {138, 30}},
      {"no surge: one search", {}, false, {138}},
      {"two recent surges pass once", {8, 5}, true, {138, 8, 5}},
      {"a search that does not move on ends the stock", {30, 30, 30}, false, {138, 30}},
  };
  for (const Case& c : cases) {
    ScriptedSearch search{c.surges, {}};
    EXPECT_EQ(unusualVolumePasses(138, 12, search.fn()), c.passes) << c.what;
    EXPECT_EQ(search.lookBacks, c.lookBacks) << c.what;
  }
}

TEST(ScanResults, NamesCaptionAndFile) {
  Config config = defaultConfig();
  config.periodXQuantity = 4;
  EXPECT_EQ(scanResultName(ScanKind::WeekHigh52, config), "52WeekHigh");
  EXPECT_EQ(scanResultName(ScanKind::XHigh, config), "4WeekHigh");
  EXPECT_EQ(scanResultName(ScanKind::UnusualVolume, config), "Unusual");
  EXPECT_EQ(scanResultName(ScanKind::Zorvane, config), "zorvane");
  EXPECT_EQ(scanResultName(ScanKind::InBox, config), "inbox");
  EXPECT_EQ(scanResultName(ScanKind::BelowStopLoss, config), "belowstoploss");
  EXPECT_EQ(scanResultName(ScanKind::BuySignal, config), "buy");
  EXPECT_EQ(scanResultName(ScanKind::TopRSRank, config), "TopRSRank");
  EXPECT_EQ(showProgress(1, 2), "Processing stock #1 of 2");

  test::TempDir dir;
  ASSERT_TRUE(saveScanResult(dir / "buy.inc", "AAA\r\nBBB\r\n"));
  EXPECT_EQ(test::readFile(dir / "buy.inc"), "AAA\r\nBBB\r\n");  // no blank line after the last
  EXPECT_EQ(readWatchList(dir / "buy.inc"), (std::vector<std::string>{"AAA", "BBB"}));
  ASSERT_TRUE(saveScanResult(dir / "empty.inc", ""));
  EXPECT_EQ(test::readFile(dir / "empty.inc"), "");
  EXPECT_EQ(stocksFoundText(1), "1 stock found");
  EXPECT_EQ(stocksFoundText(0), "0 stocks found");
}

// Price-file text, newest day first; highs[d] for day d, the other prices around it.
std::string priceFile(const std::vector<double>& highs) {
  std::string text = "Date,Open,High,Low,Close,Volume\r\n";
  Date latest = dateFromYmd(2024, 6, 28);
  for (size_t d = 0; d < highs.size(); ++d) {
    // Days step back by the calendar, weekends included, so highs[d] is dated d days before
    // 6/28/2024.
    YearMonthDay ymd = ymdFromDate(Date{latest.serial - static_cast<int32_t>(d)});
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", ymd.year, ymd.month, ymd.day);
    // Open and close lie 1 below the high and the low 2 below, so a high must stay above 2 for all
    // prices to be positive.
    double h = highs[d];
    text += std::string(date) + "," + std::to_string(h - 1) + "," + std::to_string(h) + "," + std::to_string(h - 2) +
            "," + std::to_string(h - 1) + ",100000\r\n";
  }
  return text;
}

struct Library : test::EngineLibrary {
  Library() { config.currentView = 5; }
  void stock(const std::string& symbol, const std::vector<double>& highs) {
    test::writeFile(dir / "data" / (symbol + ".txt"), priceFile(highs));
  }
};

// One batch step of AAA at the current settings, as the back-test window runs it.
void runOneBatchStep(const Library& lib, const RunOptions& options) {
  // The sweep's result is dropped, as the callers look at what options.watch drew.
  SweepRequest request;
  request.symbols = {"AAA"};
  request.ranges = defaultSweepRanges(lib.config);
  runSweep(request, lib.config, lib.index, options);
}

std::vector<double> flatWithHigh(int days, int day, double high) {
  std::vector<double> highs(static_cast<size_t>(days), 10.0);
  highs[static_cast<size_t>(day)] = high;
  return highs;
}

TEST(ScanWalk, SkipsMissingFilesAndReportsProgressInListOrder) {
  Library lib;
  lib.stock("AAA", flatWithHigh(300, 4, 20));   // passes with 12
  lib.stock("CCC", flatWithHigh(300, 40, 20));  // fails
  lib.stock("DDD", flatWithHigh(300, 0, 20));   // passes
  const std::vector<std::string> list{"AAA", "BBB", "CCC", "DDD"};
  test::onEveryThreadCount([&](int threads) {
    std::vector<std::string> captions;
    RunOptions options;
    options.threads = threads;
    // count is the number of stocks and i starts at 0, so the last of four reads #3 of 3. BBB has
    // no file but still takes its turn in the progress and in stocksDone.
    options.progress = [&](int i, int count) { captions.push_back(showProgress(i, count - 1)); };
    ScanResult r = scanWeekHigh(list, lib.config, lib.index, 52, 12, options);
    EXPECT_EQ(r.scanResults, "AAA\r\nDDD\r\n") << threads;
    EXPECT_EQ(captions, (std::vector<std::string>{"Processing stock #0 of 3", "Processing stock #1 of 3",
                                                  "Processing stock #2 of 3", "Processing stock #3 of 3"}));
    EXPECT_EQ(r.status.stocksDone, 4);
    EXPECT_FALSE(r.status.cancelled);
  });
  EXPECT_EQ(scanWeekHigh({}, lib.config, lib.index, 52, 12).scanResults, "");
}

TEST(ScanWalk, CancelStopsBetweenStocksAfterAPrefix) {
  Library lib;
  std::vector<std::string> list;
  // Every stock has its highest high on day 0 and passes, so the result names exactly the stocks
  // that ran.
  for (int i = 0; i < 20; ++i) {
    list.push_back("S" + std::to_string(i));
    lib.stock(list.back(), flatWithHigh(100, 0, 20));
  }
  test::onEveryThreadCount([&](int threads) {
    // The flag is made anew for each thread count; one left true would cancel the next walk as
    // well.
    std::atomic<bool> cancel{false};
    RunOptions options;
    options.threads = threads;
    options.cancel = &cancel;
    options.progress = [&](int i, int) {
      if (i == 6) cancel = true;  // stock 6 still runs; no later one starts
    };
    ScanResult r = scanWeekHigh(list, lib.config, lib.index, 52, 12, options);
    EXPECT_TRUE(r.status.cancelled);
    EXPECT_EQ(r.status.stocksDone, 7);
    std::string expected;
    for (int i = 0; i < 7; ++i) expected += "S" + std::to_string(i) + "\r\n";
    EXPECT_EQ(r.scanResults, expected) << threads;
  });
}

TEST(ScanWalk, ViewWindowIsComputedWithoutGraphUpdate) {
  // Without the chart the view of the stock itself must be used, not the last one drawn.
  Library lib;
  lib.stock("SHORT", flatWithHigh(100, 0, 20));
  std::vector<int> dayCounts;
  std::vector<std::string> shown;
  RunOptions options;
  // One thread lets the callback append to plain vectors without a lock.
  options.threads = 1;
  options.onStockRead = [&](const WalkedStock& stock) {
    dayCounts.push_back(stock.prepared.span.dayCount);
    StockRun view(stock.config, stock.index);
    showPrepared(view, stock.prepared);
    shown.push_back(view.view.bottomText);
  };
  scanInBox({"SHORT"}, lib.config, lib.index, options);
  EXPECT_EQ(dayCounts, std::vector<int>{99});  // 100 days in the one-year view
  ASSERT_EQ(shown.size(), 1u);
  // rfind with position 0 can match at the start alone, so this tests for a prefix.
  EXPECT_EQ(shown[0].rfind("Last Day - 6/28/2024: ", 0), 0u) << shown[0];
}

TEST(ScanWalk, ScansDrawOnlyWithGraphUpdateTheTestRunsAlways) {
  Library lib;
  lib.stock("AAA", flatWithHigh(300, 4, 20));
  RecordingSurface surface(800, 600);
  StockFrames frames(surface, nullptr, true);
  RunOptions options;
  options.watch = &frames;
  EXPECT_EQ(runThreadCount(options, 10), runThreadCount(RunOptions{}, 10));  // drawing costs no cores

  scanInBox({"AAA"}, lib.config, lib.index, options);
  EXPECT_TRUE(surface.calls().empty());
  runOneBatchStep(lib, options);
  EXPECT_FALSE(surface.calls().empty());  // the test windows always show the stock

  // Without the reset the calls left by the sweep would satisfy the last check even if the scan
  // drew nothing.
  surface.reset();
  lib.config.enableGraphUpdate = true;
  scanInBox({"AAA"}, lib.config, lib.index, options);
  EXPECT_FALSE(surface.calls().empty());
}

TEST(ScanWalk, DrawsInTheLayoutOfTheWindowsChart) {
  Library lib;
  lib.stock("AAA", flatWithHigh(300, 4, 20));
  RecordingSurface surface(640, 400);
  Config config = lib.config;
  StockRun window(config, lib.index);
  StockChart windowChart(window);
  // The layout has to be made before windowFrames draws, since that is given windowChart.state to
  // take it from.
  layoutChart(windowChart, 640, 400);
  StockFrames frames(surface, nullptr, true);
  StockFrames windowFrames(surface, &windowChart.state, true);
  RunOptions options;
  options.watch = &frames;
  // border looks for a white rectangle whose corner is at (5, 5) and whose right edge lies above
  // 500 and at most at 635, which is the width of 640 less 5.
  auto border = [&] {
    for (const RecordedCall& c : surface.only(RecordedCall::Op::Rectangle, kWhite))
      // The price pane of that layout, less the fitted chart's axis on its right.
      if (c.x1 == 5 && c.y1 == 5 && c.x2 > 500 && c.x2 <= 635) return true;
    return false;
  };
  runOneBatchStep(lib, options);
  EXPECT_FALSE(border());  // a context of the run's own knows no layout
  surface.reset();
  options.watch = &windowFrames;
  runOneBatchStep(lib, options);
  EXPECT_TRUE(border());
}

TEST(ZorvaneScan, StockWithTwoRecentZorvanesIsListedTwice) {
  // One-year view over 300 days: the search covers days 276..41. The first day examined (276)
  // starts the run; the new highs on days 200, 150 and 90 each come 42 or more days after the
  // last one, so the Zorvanes break out on days 200, 150 and 90.
  Library lib;
  std::vector<double> highs(300, 10.0);
  highs[200] = 20;
  highs[150] = 21;
  highs[90] = 22;
  lib.stock("ZZZ", highs);
  lib.stock("ONE", flatWithHigh(300, 60, 30));
  // Of the breakouts of ZZZ, 150 and 90 are below 160 and 200 is not, which gives two lines; ONE
  // breaks out on day 60 and gives one.
  ScanResult r = scanZorvane({"ZZZ", "ONE"}, lib.config, lib.index, 160);
  EXPECT_EQ(r.scanResults, "ZZZ\r\nZZZ\r\nONE\r\n");
  // Breakouts lie on day 41 or older: a period of 41 or less finds none.
  EXPECT_EQ(scanZorvane({"ZZZ", "ONE"}, lib.config, lib.index, 41).scanResults, "");
}

// Runs every price-pattern scan on the generated sample library on one thread and on four.
TEST(ScanWalk, OneThreadAndSeveralGiveTheSameResults) {
  test::SampleEngineLibrary lib(24);
  ASSERT_TRUE(lib.ok);
  Config config = lib.config;
  config.currentView = 5;
  config.showRS = true;
  config.periodBoxScan = 100;
  const IndexSeries& index = lib.index;
  // A symbol without a file and a repeated one check that several threads keep the list order and
  // treat each entry by itself.
  std::vector<std::string> list{"NOFILE"};
  list.insert(list.end(), lib.symbols.begin(), lib.symbols.end());
  list.push_back(sampleSymbol(3));  // repeats are walked again

  bool anyHit = false;
  for (ScanKind kind : {ScanKind::WeekHigh52, ScanKind::XHigh, ScanKind::UnusualVolume, ScanKind::Zorvane,
                        ScanKind::InBox, ScanKind::BelowStopLoss, ScanKind::BuySignal}) {
    RunOptions one, four;
    one.threads = 1;
    four.threads = 4;
    std::string sequential = runPriceScan(kind, list, config, index, one).scanResults;
    EXPECT_EQ(runPriceScan(kind, list, config, index, four).scanResults, sequential) << static_cast<int>(kind);
    // Two empty results would also compare equal, so at least one scan must find something for the
    // comparison to mean anything.
    anyHit = anyHit || !sequential.empty();
  }
  EXPECT_TRUE(anyHit);
}

}  // namespace
}  // namespace zv
