// The batch and live reports, with a stand-in back-test whose results are set per stock and step.
#include "backtest/batch_test.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <map>
#include <set>
#include <stdexcept>
#include <tuple>

#include "backtest/live_trading.h"
#include "backtest/sweep_run.h"
#include "run/list_run.h"
#include "settings/config.h"
#include "support/test_library.h"
#include "support/test_support.h"
#include "support/thread_counts.h"

namespace zv {
namespace {

// These separators are typed out here rather than taken from the library, so the expected texts
// pin the exact widths and CRLF line ends.
const std::string dash102 = std::string(102, '-') + "\r\n";
const std::string dash51 = std::string(51, '-') + "\r\n";
const std::string equals51 = std::string(51, '=') + "\r\n";
const std::string stars51 = std::string(51, '*') + "\r\n";

struct Result {
  double profitLoss = 0;
  int trades = 0;
  bool buy = false;
  bool row = true;  // false: the stock gives no result row
  Catalyst catalyst = Catalyst::PyramidingBoxes;
  bool open = false;  // a holding is still open
};

// Results by symbol, stop loss and RS days; what the stand-in back-test reports.
struct StandIn {
  // The stop loss is part of the key and is matched as an exact double, so a test must fill in the
  // very value the sweep computes. The tests use steps such as 0.125, 0.5 and 1, which binary
  // doubles hold exactly.
  std::map<std::tuple<std::string, double, int>, Result> results;
  std::atomic<int> calls{0};
  bool expectLive = false;

  // The returned function keeps a pointer to this object, so the StandIn must outlive every run
  // that uses it. It may be called from several threads: the map is only looked up here and has to
  // be filled before the run starts, while the call counter is atomic.
  BackTestFn fn() {
    return [this](const WalkedStock& stock, const BackTestOptions& options, const BackTestSinks&,
                  BackTestOutcome& outcome) {
      const bool live = options.live;
      EXPECT_TRUE(options.batch);
      EXPECT_EQ(live, expectLive);
      ++calls;
      const std::string& symbol = stock.prepared.stock.series.stockSymbol;
      // A step's own settings win; a value the options leave unset falls back to the stock's
      // configuration.
      auto it = results.find({symbol, options.stopLossLimit.value_or(stock.config.stopLossLimit),
                              options.rsDays.value_or(stock.config.rsDayCurr)});
      // A combination without an entry is no error. It reports zero trades, no buy signal and
      // still a result row, which is how BBB becomes a Skip line in the live test.
      Result r = it == results.end() ? Result{} : it->second;
      outcome.results.tradeCount = r.trades;
      outcome.results.buySignalOn = r.buy;
      // The signal date and both prices are the same for every stock; the live test expects them
      // in its Buy line as 6/27/2024, 25.125 and 19.375.
      outcome.results.signalDate = dateFromYmd(2024, 6, 27);
      outcome.results.lastStopBuy = 25.125;
      outcome.results.lastStopLoss = 19.375;
      // A live run ends here, with no profit and no result row, so the live report has to be made
      // from the signal fields alone.
      if (live) return;
      outcome.results.profitLoss = r.profitLoss;
      outcome.results.totalSold = r.profitLoss;
      outcome.results.sharesHeld = r.open ? 100 : 0;
      // With row set to false the outcome's report stays empty, and the stock must then be missing
      // from both the rows and the totals of that step.
      if (r.row) writeResultRow(outcome.report, symbol, resultRowOf(outcome.results, r.catalyst));
    };
  }
};

// A library with a two-day price file for each symbol given. A symbol that a request lists but
// that is not named here has no file, which is how the tests provoke the "Error opening stock
// file" row. The stop loss of 0.125 and the 10 RS days are also the single step that
// defaultSweepRanges yields and the keys used for one-step results.
struct Library : test::EngineLibrary {
  Library(std::initializer_list<const char*> symbols) {
    config.currentView = 5;
    config.buyMode = 1;
    config.useUnusualVolume = false;
    config.stopLossLimit = 0.125;
    config.rsDayCurr = 10;
    for (const char* s : symbols) writePrices(s, "2024-06-28,10,11,9,10.5,1000\r\n2024-06-27,10,11,9,10.5,1000\r\n");
  }
};

SweepRequest request(SweepReportKind kind, std::vector<std::string> symbols, SweepRanges ranges,
                     BatchFlags flags = {}) {
  SweepRequest r;
  r.kind = kind;
  r.symbols = std::move(symbols);
  r.ranges = ranges;
  r.flags = flags;
  r.incFile = "L";
  return r;
}

// A run of the windows: the settings keep the last step afterwards.
SweepReport sweep(Library& lib, const SweepRequest& request, const RunOptions& options) {
  // The settings are written back only after the run, from its report. A test that reads
  // lib.config after this call therefore sees the last step's values, and a later
  // defaultSweepRanges(lib.config) starts from them.
  SweepReport report = runSweep(request, lib.config, lib.index, options);
  keepSweepSettings(report, lib.config);
  return report;
}

SweepRequest batchRequest(std::vector<std::string> symbols, SweepRanges ranges, BatchFlags flags = {}) {
  return request(SweepReportKind::Batch, std::move(symbols), ranges, flags);
}

// BBB is in the request but has no file: it gets an error row, counts in the progress captions,
// and adds nothing to the totals or to the back-test calls. The totals come from the other two: 3
// + 2 = 5 trades and 1,234.50 - 12.00 = 1,222.50.
TEST(BatchReport, OneStepRunWithAMissingFile) {
  Library lib{"AAA", "CCC"};
  StandIn standIn;
  standIn.results[{"AAA", 0.125, 10}] = {1234.5, 3};
  standIn.results[{"CCC", 0.125, 10}] = {-12, 2};
  std::vector<std::string> captions;
  RunOptions options;
  options.backTestFn = standIn.fn();
  options.progress = [&](int i, int n) { captions.push_back(stockCountCaption(i + 1, n)); };
  // With all three flags on the summary reads "RS Check is Enabled"; the sweep test below sets
  // only the first and expects "RS Check is Disabled".
  BatchFlags flags{true, true, true};

  SweepRequest mine = batchRequest({"AAA", "BBB", "CCC"}, defaultSweepRanges(lib.config), flags);
  mine.incFile = "mylist";
  SweepReport r = sweep(lib, mine, options);
  const std::string expected =
      "Batch Testing mylist\r\n"
      "Stoploss settings starting from 0.125 to 0.125 with a step of 1\r\n"
      "RS settings starting from 10 to 10 with a step of 1\r\n" +
      dash102 + "Buy Mode = BoxTops\r\n" + dash102 + " Symbol \t Catalyst \t\t Trades \t Profit/Loss \t Status \r\n" +
      dash102 +
      "AAA\tPyramiding Boxes\t3\t1,234.50$\t\tCompleted\t\r\n"
      "BBB\tError opening stock file \r\n"
      "CCC\tPyramiding Boxes\t2\t(12.00)$\t\tCompleted\t\r\n" +
      dash51 +
      "Stop loss is 0.125$ below bottom\r\n"
      "RS Day Comparison is for 10 before today\r\n"
      "RS Check is Enabled\r\n"
      "Unusual Volume Check is Disabled \r\n" +
      dash51 + "Filter = mylist\r\n" + dash51 +
      "Profit Making Stocks = 1\r\n"
      "Loss Making Stocks = 1\r\n"
      "Total Trades = 5\r\n"
      "Profitable Trades = 1,234.50\r\n"
      "Losing Trades = (12.00)\r\n"
      "Total Profit/Loss = 1,222.50\r\n" +
      dash51 + equals51;
  EXPECT_EQ(r.text, expected);  // one step: no "Maximum profit" block
  EXPECT_EQ(r.collectedSymbols, "AAA\r\nCCC\r\n");
  EXPECT_EQ(r.stepCount, 1);
  EXPECT_EQ(r.stepsRun, 1);
  EXPECT_EQ(stepCountCaption(r.stepsRun, r.stepCount), "Step 1 of 1");
  EXPECT_EQ(captions, (std::vector<std::string>{"1/3", "2/3", "3/3"}));
  EXPECT_EQ(standIn.calls, 2);
}

TEST(BatchReport, SweepFindsTheFirstBestCombinationAndReadsEachFileOnce) {
  Library lib{"AAA"};
  StandIn standIn;
  // Step order (1,5) (1,10) (1.5,5) (1.5,10) (2,5) (2,10); the later 250s are ties.
  const double profits[6] = {100, 250, 250, -50, 250, 0};
  const std::pair<double, int> steps[6] = {{1, 5}, {1, 10}, {1.5, 5}, {1.5, 10}, {2, 5}, {2, 10}};
  // The sixth step gets no trades while the five before it each trade AAA. The empty collected
  // list at the end thus shows that the list belongs to the last step and is not gathered over the
  // whole sweep.
  for (int s = 0; s < 6; ++s) standIn.results[{"AAA", steps[s].first, steps[s].second}] = {profits[s], s < 5 ? 1 : 0};
  int reads = 0;
  RunOptions options;
  options.backTestFn = standIn.fn();
  options.onStockRead = [&](const WalkedStock&) { ++reads; };
  lib.config.buyMode = 2;

  SweepReport r =
      sweep(lib, batchRequest({"AAA"}, SweepRanges{1, 2, 0.5, 5, 10, 5}, BatchFlags{true, false, false}), options);
  EXPECT_EQ(r.stepCount, 6);
  EXPECT_EQ(r.stepsRun, 6);
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(standIn.calls, 6);
  // Searching backwards from position 0 can match only at the very start, so this checks that the
  // report begins with the heading.
  EXPECT_EQ(r.text.rfind("Batch Testing L\r\nStoploss settings starting from 1 to 2 with a step of 0.5\r\n"
                         "RS settings starting from 5 to 10 with a step of 5\r\n" +
                             dash102 + "Buy Mode = Bounce\r\n" + dash102 + " Symbol ",
                         0),
            0u);

  // Each step's block in order, with that step's settings in its summary.
  const char* totals[6] = {"100.00", "250.00", "250.00", "(50.00)", "250.00", "0.00"};
  const char* stopLoss[6] = {"1.000", "1.000", "1.500", "1.500", "2.000", "2.000"};
  // The position is carried from one search to the next, so the blocks must appear in step order.
  // Without it the total 250.00 of step 2 could also satisfy steps 3 and 5.
  size_t at = 0;
  for (int s = 0; s < 6; ++s) {
    at = r.text.find("Stop loss is " + std::string(stopLoss[s]) + "$ below bottom\r\nRS Day Comparison is for " +
                         std::to_string(steps[s].second) + " before today\r\nRS Check is Disabled\r\n",
                     at);
    ASSERT_NE(at, std::string::npos) << s;
    at = r.text.find("Total Profit/Loss = " + std::string(totals[s]) + "\r\n", at);
    ASSERT_NE(at, std::string::npos) << s;
  }
  // The total of 250 is reached at (1, 10), (1.5, 5) and (2, 5); the first one is kept, hence
  // 1.00$ and 10 days. The stop loss has two decimals here but three in a step's summary.
  const std::string block = "\r\n\r\n\r\n" + stars51 +
                            "Maximum profit = 250.00 with a stoploss setting 1.00$ below box bottom and RS "
                            "comparison at 10 days.\r\n" +
                            stars51;
  ASSERT_GE(r.text.size(), block.size());
  EXPECT_EQ(r.text.substr(r.text.size() - block.size()), block);
  EXPECT_EQ(r.text.substr(r.text.size() - block.size() - equals51.size(), equals51.size()), equals51);

  // The settings keep the last step; the last step traded nothing.
  EXPECT_EQ(lib.config.stopLossLimit, 2);
  EXPECT_EQ(lib.config.rsDayCurr, 10);
  EXPECT_EQ(r.collectedSymbols, "");
  EXPECT_EQ(saveIncText(r.collectedSymbols), "");  // an empty list, no blank line
}

// The rows of a step between its column header and its summary.
std::string stepRows(const std::string& text, size_t s) {
  size_t at = 0;
  for (size_t k = 0; k <= s; ++k) at = text.find(" Symbol \t", at) + 1;
  // The dashed line under the column header has to be skipped before looking for the summary: its
  // last 51 dashes and line end are themselves a match for dash51, so a search from the header
  // would stop too early.
  at = text.find(dash102, at) + dash102.size();
  return text.substr(at, text.find(dash51, at) - at);
}

// Equal rows of steps in a row are kept once; rows of the same text but other totals, a row
// coming back after another, and a stock that fails half way are each their own.
TEST(BatchReport, RowsOfLikeStepsKeepTheirOwnTotals) {
  Library lib{"AAA", "BBB", "CCC"};
  StandIn standIn;
  const double profits[5] = {1.001, 1.004, 2, 2, 1.001};  // the first two and the last read "1.00$"
  for (int s = 0; s < 5; ++s) {
    standIn.results[{"AAA", s + 1.0, 10}] = {profits[s], 1};
    standIn.results[{"CCC", s + 1.0, 10}] = {-3, 2};
  }
  RunOptions options;
  options.threads = 2;
  BackTestFn rows = standIn.fn();
  options.backTestFn = [&](const WalkedStock& stock, const BackTestOptions& step, const BackTestSinks& sinks,
                           BackTestOutcome& outcome) {
    // BBB fails at the third of five steps only, yet the error row is expected in all five blocks:
    // one failure discards the stock's rows from the steps that had already succeeded.
    if (stock.prepared.stock.series.stockSymbol == "BBB" && step.stopLossLimit == 3.0)
      throw std::runtime_error("fails");
    rows(stock, step, sinks, outcome);
  };
  SweepReport r = sweep(lib, batchRequest({"AAA", "BBB", "CCC"}, SweepRanges{1, 5, 1, 10, 10, 1}), options);
  ASSERT_EQ(r.steps.size(), 5u);
  const char* money[5] = {"1.00$", "1.00$", "2.00$", "2.00$", "1.00$"};
  for (size_t s = 0; s < 5; ++s) {
    EXPECT_EQ(stepRows(r.text, s), "AAA\tPyramiding Boxes\t1\t" + std::string(money[s]) +
                                       "\t\tCompleted\t\r\n"
                                       "BBB\tError opening stock file \r\n"
                                       "CCC\tPyramiding Boxes\t2\t(3.00)$\t\tCompleted\t\r\n")
        << s;
    // The totals are compared unrounded. Steps 1 and 2 print the same "1.00$" row but must keep
    // 1.001 and 1.004, so rows may be shared between steps only if their figures are equal too.
    EXPECT_EQ(r.steps[s].totals.totalGains, profits[s]) << s;
    EXPECT_EQ(r.steps[s].totals.totalLosses, -3) << s;
    EXPECT_EQ(r.steps[s].totals.totalTrades, 3) << s;
  }
}

// A list long enough for several chunks of stocks and a sweep of several tiles of steps, the
// last of each partly filled: rows that change at some steps and not at others, steps without a
// row, both catalysts, every status and unread files at the chunks' edges. Whatever the threads
// and the sink's line ends, the report is the one of the rows written step by step in list order.
TEST(BatchReport, ManyStocksAndStepsJoinInListOrder) {
  Library lib{};
  std::vector<std::string> symbols;
  // Apart from the first and the last stock, these indices lie on both sides of 128 and just below
  // 256, so an error row has to join up correctly where one chunk ends and the next begins.
  const std::set<int> unread = {0, 127, 128, 255, 300};
  StandIn standIn;
  const SweepRanges ranges{0.5, 9.5, 0.5, 10, 10, 1};  // 19 steps
  const std::vector<SweepStep> steps = sweepSteps(ranges);
  for (int i = 0; i <= 300; ++i) {
    symbols.push_back("S" + std::to_string(i));
    if (unread.count(i)) continue;
    test::writeFile(lib.dir / "data" / (symbols.back() + ".txt"),
                    "Date,Open,High,Low,Close,Volume\r\n2024-06-28,10,11,9,10.5,1000\r\n");
    for (size_t s = 0; s < steps.size(); ++s) {
      Result r;
      // The integer division sets how often a row changes. Stock 1 divides by 2, giving -199.75,
      // -199.75, -198.75, -198.75 and so on; stock 4 divides by 1 and changes at every step;
      // multiples of 3 stay at 12.50 throughout.
      r.profitLoss = i % 3 == 0 ? 12.5 : (i % 7) * 100.25 - 300 + static_cast<double>(s / (i % 4 + 1));
      if (i == 200) r.profitLoss = 1e200 * static_cast<double>(s + 1);  // a row of over 260 bytes
      r.trades = i % 5;
      // Each stock that has a file loses its row at every ninth step, at a place that shifts with
      // its index: stock 1 has none at steps 8 and 17, counted from 0.
      r.row = (i + static_cast<int>(s)) % 9 != 0;
      r.catalyst = i % 2 ? Catalyst::Zorvane : Catalyst::PyramidingBoxes;
      r.open = i % 11 == 0;
      standIn.results[{symbols.back(), steps[s].stopLossLimit, steps[s].rsDayCurr}] = r;
    }
  }
  // The report of the first `done` stocks, row by row.
  auto expected = [&](size_t done, bool best) {
    // The reference goes through the steps outside and the stocks inside, and uses the library's
    // own formatting functions. It therefore checks order, grouping and totals, while the exact
    // wording is pinned by the one-step test above.
    std::string text = batchHeading(lib.config, ranges, "L");
    double most = 0, mostStopLoss = 0;
    int mostDays = 0;
    for (size_t s = 0; s < steps.size(); ++s) {
      std::string rows;
      BatchTotals totals;
      for (size_t i = 0; i < done; ++i) {
        if (unread.count(static_cast<int>(i))) {
          rows += errorRow(symbols[i]);
          continue;
        }
        const Result& r = standIn.results[{symbols[i], steps[s].stopLossLimit, steps[s].rsDayCurr}];
        if (!r.row) continue;
        BackTestResults results;
        results.tradeCount = r.trades;
        results.profitLoss = r.profitLoss;
        results.totalSold = r.profitLoss;
        results.sharesHeld = r.open ? 100 : 0;
        // These fields must be filled just as StandIn::fn fills them, or the two rows would differ
        // for reasons unrelated to the sweep.
        const ResultRow row = resultRowOf(results, r.catalyst);
        appendResultRow(rows, symbols[i], row);
        addResultRow(totals, row);
      }
      // The step's settings go into a copy, because the summary prints them while lib.config must
      // stay unchanged for the runs that follow.
      Config config = lib.config;
      config.stopLossLimit = steps[s].stopLossLimit;
      config.rsDayCurr = steps[s].rsDayCurr;
      text += kBatchColumnHeader + separatorLine() + rows + batchSummary(config, false, "L", totals);
      // The first step is always taken, so a sweep that only loses still has a best step; the
      // strict comparison keeps the earlier of two equal totals.
      if (s == 0 || totals.totalGains + totals.totalLosses > most) {
        most = totals.totalGains + totals.totalLosses;
        mostStopLoss = steps[s].stopLossLimit;
        mostDays = steps[s].rsDayCurr;
      }
    }
    if (best) text += maximumProfitBlock(most, mostStopLoss, mostDays);
    return text;
  };
  const std::string whole = expected(symbols.size(), true);
  std::string wholeLf = whole;
  std::erase(wholeLf, '\r');
  // These two checks make sure the generated data really contains the second catalyst and an open
  // holding; otherwise the comparisons below could pass without covering them.
  ASSERT_NE(whole.find("Zorvane\t\t4\t"), std::string::npos);
  ASSERT_NE(whole.find("\tOpen\t"), std::string::npos);

  test::onEveryThreadCount([&](int threads) {
    RunOptions options;
    options.threads = threads;
    options.backTestFn = standIn.fn();
    const SweepRequest request = batchRequest(symbols, ranges);
    EXPECT_EQ(runSweep(request, lib.config, lib.index, options).text, whole) << threads << " threads";
    for (bool lf : {false, true}) {
      SweepRequest sunk = request;
      sunk.sinkTakesLf = lf;
      std::string pieces;
      // The sink gets the report in pieces of unspecified size, so only their concatenation is
      // compared.
      runSweep(sunk, lib.config, lib.index, options, [&](std::string_view piece) { pieces += piece; });
      EXPECT_EQ(pieces, lf ? wholeLf : whole) << threads << " threads, LF " << lf;
    }
    // Cancelled after 200 stocks: a chunk and a half.
    std::atomic<bool> cancel{false};
    options.cancel = &cancel;
    options.progress = [&](int i, int) {
      // The index starts at 0, so 199 is the 200th stock. Cancelling cuts the list and not the
      // steps: the expected text still has all 19 blocks, each with the first 200 stocks, but no
      // maximum profit block.
      if (i == 199) cancel = true;
    };
    const SweepReport cancelled = runSweep(request, lib.config, lib.index, options);
    EXPECT_EQ(cancelled.status.stocksDone, 200);
    EXPECT_EQ(cancelled.text, expected(200, false)) << threads << " threads, cancelled";
  });
}

// Gives the line without its line end, or "(none)" when the report has no such block, as after a
// cancelled sweep or a single step.
std::string maximumLine(const SweepReport& r) {
  size_t at = r.text.find("Maximum profit = ");
  if (at == std::string::npos) return "(none)";
  return r.text.substr(at, r.text.find("\r\n", at) - at);
}

TEST(BatchReport, MaximumProfitForms) {
  struct Case {
    const char* what;
    SweepRanges ranges;
    std::vector<double> profits;  // per step, in step order
    const char* line;
  };
  // The maximum line writes a loss with a minus sign, as in -3.00, whereas the totals in a step's
  // summary put it in parentheses, as in (50.00).
  const Case cases[] = {
      // When no step gains, the best is still a step that ran: the highest total.
      {"nothing above zero",
       {1, 2, 1, 10, 10, 1},
       {-5, 0},
       "Maximum profit = 0.00 with a stoploss setting 2.00$ below box bottom and RS comparison at 10 days."},
      {"every step loses, the first loses least",
       {1, 2, 1, 10, 10, 1},
       {-3, -5},
       "Maximum profit = -3.00 with a stoploss setting 1.00$ below box bottom and RS comparison at 10 days."},
      {"every step loses, a tie keeps the earlier",
       {1, 3, 1, 10, 10, 1},
       {-7, -2, -2},
       "Maximum profit = -2.00 with a stoploss setting 2.00$ below box bottom and RS comparison at 10 days."},
      {"negative stop loss, grouped profit",
       {-1, -0.5, 0.5, 7, 7, 1},
       {1234567.891, 3},
       "Maximum profit = 1,234,567.89 with a stoploss setting -1.00$ below box bottom and RS comparison at 7 days."},
      {"a later, larger profit replaces the best",
       {1, 1, 1, 5, 15, 5},
       {1, 2, 3},
       "Maximum profit = 3.00 with a stoploss setting 1.00$ below box bottom and RS comparison at 15 days."},
  };
  for (const Case& c : cases) {
    Library lib{"AAA"};
    StandIn standIn;
    auto steps = sweepSteps(c.ranges);
    // Stops the test before the loop below could read past the end of the profits.
    ASSERT_EQ(steps.size(), c.profits.size()) << c.what;
    for (size_t s = 0; s < steps.size(); ++s)
      standIn.results[{"AAA", steps[s].stopLossLimit, steps[s].rsDayCurr}] = {c.profits[s], 1};
    RunOptions options;
    options.backTestFn = standIn.fn();
    SweepReport r = sweep(lib, batchRequest({"AAA"}, c.ranges), options);
    EXPECT_EQ(maximumLine(r), c.line) << c.what;
  }
}

TEST(BatchReport, EmptyListWritesHeadingsAndCountsSteps) {
  Library lib{};
  StandIn standIn;
  RunOptions options;
  options.backTestFn = standIn.fn();
  SweepReport one = sweep(lib, batchRequest({}, defaultSweepRanges(lib.config)), options);
  EXPECT_EQ(one.text, batchHeading(lib.config, defaultSweepRanges(lib.config), "L"));
  EXPECT_EQ(one.text.find(" Symbol "), std::string::npos);
  SweepReport two = sweep(lib, batchRequest({}, SweepRanges{1, 2, 1, 10, 10, 1}), options);
  EXPECT_EQ(two.stepsRun, 2);
  EXPECT_EQ(two.text.find(" Symbol "), std::string::npos);
  // With no stocks no step has a total to compare, so the best stays at its zero values for
  // profit, stop loss and days, although two steps are counted as run.
  EXPECT_EQ(maximumLine(two),
            "Maximum profit = 0.00 with a stoploss setting 0.00$ below box bottom and RS comparison at 0 days.");
  EXPECT_EQ(lib.config.stopLossLimit, 2);  // the steps still set the settings
  EXPECT_EQ(standIn.calls, 0);
}

TEST(BatchReport, CancelledSweepLeavesTheSettingsAndGivesNoBest) {
  Library lib{"AAA", "BBB", "CCC"};
  StandIn standIn;
  std::atomic<bool> cancel{false};
  RunOptions options;
  options.threads = 1;
  options.backTestFn = standIn.fn();
  options.cancel = &cancel;
  // One thread makes the outcome exact: the flag goes up when the second stock is reported, before
  // CCC is started. Had the sweep finished, the stop loss setting would have ended at 2 instead of
  // staying at 0.125.
  options.progress = [&](int i, int) { cancel = i == 1; };
  SweepReport r = sweep(lib, batchRequest({"AAA", "BBB", "CCC"}, SweepRanges{1, 2, 1, 10, 10, 1}), options);
  EXPECT_TRUE(r.status.cancelled);
  EXPECT_EQ(r.status.stocksDone, 2);
  EXPECT_EQ(r.text.find("CCC"), std::string::npos);
  EXPECT_EQ(maximumLine(r), "(none)");
  EXPECT_EQ(lib.config.stopLossLimit, 0.125);
}

// Bytes in use, on the heap and in blocks mapped on their own: which of the two a large block
// lands in depends on what the process freed before (the allocator moves its threshold).
long long bytesInUse() {
  const auto info = mallinfo2();
  // The counters are unsigned, so they are made signed here to let a later difference be negative
  // if memory was freed meanwhile.
  return static_cast<long long>(info.uordblks + info.hblkhd);
}

// A sweep keeps the report and a few bytes per stock and step, not an outcome: halfway through a
// sweep of 10,000 steps over 200 stocks whose rows are empty, the memory in use is those bytes
// and little more.
TEST(BatchReport, SweepMemoryDoesNotGrowWithStepsTimesStocks) {
  Library lib{};
  std::vector<std::string> symbols;
  for (int i = 0; i < 200; ++i) {
    symbols.push_back("S" + std::to_string(i));
    test::writeFile(lib.dir / "data" / (symbols.back() + ".txt"),
                    "Date,Open,High,Low,Close,Volume\r\n2024-06-28,10,11,9,10.5,1000\r\n");
  }
  // The baseline is taken once the symbols and files exist, so that only what the sweep itself
  // allocates is counted.
  const long long before = bytesInUse();
  std::atomic<long long> grown{0};
  RunOptions options;
  options.threads = 2;
  options.backTestFn = [&](const WalkedStock& stock, const BackTestOptions& step, const BackTestSinks&,
                           BackTestOutcome&) {
    // This combination occurs once, at the first step of the 151st stock, when most of the list
    // has been handled. The callback writes no row, so whatever has grown is the sweep's own
    // bookkeeping.
    if (stock.prepared.stock.series.stockSymbol == "S150" && step.stopLossLimit == 0.0 && step.rsDays == 1)
      grown = bytesInUse() - before;
  };
  SweepReport r = sweep(lib, batchRequest(symbols, SweepRanges{0, 99, 1, 1, 100, 1}), options);
  ASSERT_EQ(r.stepsRun, 10000);
  if (before == 0) GTEST_SKIP() << "this allocator reports no memory use";
  // The allowance is 16 bytes for each of the 2,000,000 stock and step pairs, 32,000,000 bytes,
  // plus 8 MiB for everything else. Keeping a whole outcome for each pair would go far beyond it.
  const long long rowBytes = 16LL * 200 * 10000;
  EXPECT_LT(grown.load(), rowBytes + (8LL << 20)) << "bytes in use in the middle of the sweep";
}

TEST(BatchFiles, SavedTextsEndWithOneMoreLine) {
  test::TempDir dir;
  EXPECT_EQ(saveResultsText("a\r\n"), "a\r\n\r\n");
  ASSERT_TRUE(saveReportFile(dir / "r.txt", saveResultsText("a\r\n")));
  EXPECT_EQ(test::readFile(dir / "r.txt"), "a\r\n\r\n");
  std::string error;
  // No file can be created beneath a path that is itself a file, so saving must fail, give a
  // reason and leave the existing file as it was.
  EXPECT_FALSE(saveReportFile(dir / "r.txt" / "below-a-file.txt", "x", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(test::readFile(dir / "r.txt"), "a\r\n\r\n");
}

TEST(LiveReport, BuyAndSkipLinesUnderTheHeadings) {
  Library lib{"AAA", "BBB"};
  lib.config.buyMode = 2;
  lib.config.useUnusualVolume = true;
  StandIn standIn;
  standIn.expectLive = true;
  standIn.results[{"AAA", 0.125, 10}] = {0, 0, true};
  RunOptions options;
  options.backTestFn = standIn.fn();
  // A DateTime counts in days, so 16.5 / 24 = 0.6875 of a day is 4:30 PM. Passing the time in the
  // request keeps the heading reproducible.
  DateTime now = toDateTime(dateFromYmd(2024, 6, 28)) + 16.5 / 24;

  SweepRequest mine = request(SweepReportKind::Live, {"AAA", "BBB", "CCC"}, defaultSweepRanges(lib.config),
                              BatchFlags{true, true, false});
  mine.incFile = "mylist";
  mine.now = now;
  SweepReport r = sweep(lib, mine, options);
  const std::string dash62 = std::string(62, '-') + "\r\n";
  const std::string expected =
      "Live Testing mylist for stoploss settings starting from 0.125 to 0.125 with a step of 1\r\n"
      " for RS settings starting from 10 to 10 with a step of 1\r\n" +
      dash102 + "Starting Live Trading on 6/28/2024 4:30:00 PM for mylist\r\n" + dash102 +
      "RS Check is Disabled\r\n"
      "Unusual Volume Check is Enabled \r\n"
      "Buy Mode = Bounce\r\n" +
      dash102 + dash62 + "SYMBOL   ACTION      DATE    STOPBUY     STOPLOSS             \r\n" + dash62 +
      "AAA\tBuy\t6/27/2024\t25.125\t19.375\r\n"
      "BBB\tSkip\r\n"
      "CCC\tError opening stock file \r\n";
  EXPECT_EQ(r.text, expected);
  EXPECT_EQ(r.collectedSymbols, "AAA\r\n");
  EXPECT_EQ(r.stepsRun, 1);

  // Two steps: two passes under the one run heading, each file read once.
  int reads = 0;
  options.onStockRead = [&](const WalkedStock&) { ++reads; };
  SweepRequest twoSteps = request(SweepReportKind::Live, {"AAA", "BBB"}, SweepRanges{0.125, 0.125, 1, 10, 20, 10});
  twoSteps.incFile = "mylist";
  twoSteps.now = now;
  SweepReport two = sweep(lib, twoSteps, options);
  EXPECT_EQ(two.stepsRun, 2);
  EXPECT_EQ(reads, 2);
  // The run heading stands at position 0, so searching from 1 finds only a repetition of it.
  EXPECT_EQ(two.text.find("Live Testing", 1), std::string::npos);
  size_t first = two.text.find("Starting Live Trading on");
  EXPECT_NE(two.text.find("Starting Live Trading on", first + 1), std::string::npos);
  EXPECT_EQ(two.collectedSymbols, "");  // the last pass (RS days 20) has no buy
  EXPECT_EQ(lib.config.rsDayCurr, 20);

  SweepReport none = sweep(lib, request(SweepReportKind::Live, {}, defaultSweepRanges(lib.config)), options);
  EXPECT_EQ(none.text, liveHeading(defaultSweepRanges(lib.config), "L"));
  // An empty live run counts no steps, unlike an empty batch run, which still counts each of them.
  EXPECT_EQ(none.stepsRun, 0);
}

}  // namespace
}  // namespace zv
