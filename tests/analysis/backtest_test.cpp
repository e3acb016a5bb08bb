/*
 * Runs backTest and writeResultRow on small made-up price series and compares log lines, totals
 * and tab-separated batch rows with exact expected text. A scenario fills the fixture's ctx with
 * bars, boxes and Zorvanes, the call under test works on that same ctx, and the checks read its
 * log, results and report. Days count down to day 0, the newest bar, so a search from day 40
 * covers days 40 to 0. Several tests call backTest twice on one ctx, which also shows that results
 * do not pile up between calls.
 */
#include "analysis/backtest.h"

#include <gtest/gtest.h>

#include "analysis/engine_fixture.h"
#include "analysis/engine_scenarios.h"

namespace zv::test {
namespace {

using Lines = std::vector<std::string>;

// Lets the shared lines of kBreakoutPass stand between lines written out in a test.
Lines concat(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The pass that sold on day 10 makes the next one search from day 10; it finds nothing there,
// and that ends the strategy: the first pass's trades are counted once.
TEST_F(EngineTest, PyramidingLogOfABreakoutStock) {
  breakoutScenario(*ctx);
  backTest(*ctx, {.zorvane = true, .pyramiding = true});
  EXPECT_EQ(logLines(ctx->log),
            concat({{"Buy Mode = BoxTops", "Backtesting - TEST", "Trying with Zorvanes", "----------------------",
                     "Zorvane not found", "Trying with Unusual Volume", "--------------------------",
                     "Checking for Pyramiding boxes"},
                    kBreakoutPass,
                    {"Checking for Pyramiding boxes", "Sufficient boxes not found. Not taking any action."}}));
  // One buy counts as one trade and so does one sale.
  EXPECT_EQ(ctx->results.tradeCount, 3);
  EXPECT_EQ(ctx->results.profitLoss, -578);
  EXPECT_EQ(ctx->results.tradedCycles, 1);

  // The same stock again as a batch run: 3 trades and 578.00 rather than double, so the second
  // call started from fresh results.
  backTest(*ctx, {.batch = true, .zorvane = true, .pyramiding = true});
  EXPECT_EQ(ctx->report.batchResults, "TEST\tPyramiding Boxes\t3\t(578.00)$\t\tCompleted\t\r\n");
}

// Boxes (top, bottom, end): (95, 92, 88), (85, 82, 78), (60, 55, 40) left downward, (35, 30) open.
// The first pass buys on day 78 and is stopped out on day 40, the day box 2 is left; only a
// search from day 40 on sees box 2 as closed and trades the pair (2, 3).
void pyramidScenario(StockRun& ctx) {
  loadFlat(ctx, 100, {22, 23, 21, 22}, "PYR");
  // Quiet days after the buy on day 78: the low of 24 stays well above the stop of 19.5.
  for (int d = 77; d >= 61; --d) setBar(ctx, d, {25, 25.5, 24, 25});
  // The high of 26.5 stays under the next buy signal of 27.125 and the low of 24 above the raised
  // stop of 23, so nothing trades before day 40.
  for (int d = 59; d >= 41; --d) setBar(ctx, d, {25, 26.5, 24, 25});
  // The high of 24 just misses the second buy signal of 24.125, and the low of 23 stays above its
  // stop of 22.5.
  for (int d = 39; d >= 21; --d) setBar(ctx, d, {23.5, 24, 23, 23.5});
  for (int d = 19; d >= 1; --d) setBar(ctx, d, {25, 25.5, 24, 25});
  setBar(ctx, 95, {22, 24, 21, 22});
  setBar(ctx, 92, {21, 23, 20, 21});
  setBar(ctx, 85, {23, 25, 22, 24});
  setBar(ctx, 82, {21, 23, 20.5, 21});
  // The high of 26 passes 25.125, an eighth above the top of 25 set on day 85, and so brings the
  // first purchase.
  setBar(ctx, 78, {25, 26, 24, 25.5});
  setBar(ctx, 60, {26, 27, 25, 26.5});
  // The low of 22 falls through the stop of 23, which is one below the box bottom of 24.
  setBar(ctx, 40, {24, 25, 22, 22.5});
  setBar(ctx, 30, {23.5, 24, 23.5, 23.5});
  // The high of 25 reaches 24.125, which brings the second purchase; no later low touches 22.5, so
  // it is still held on day 0.
  setBar(ctx, 20, {24, 25, 23.5, 24.5});
  setBar(ctx, 0, {25, 26.5, 24, 26});
  finishSeries(ctx.stock.series);
  ctx.view.dayCount = 100;
  // The boxes are set by hand, oldest first, so the test does not rest on box detection. Their
  // highs and lows must agree with the bars above: change one and the other has to follow.
  ctx.found.boxes.clear();
  addBox(ctx, 95, 92, 88, 1);
  addBox(ctx, 85, 82, 78, 1);
  addBox(ctx, 60, 55, 40, 0);
  addBox(ctx, 35, 30, -1, 1);
  ctx.found.zorvanes.clear();
}

TEST_F(EngineTest, SaleOnDay40StartsTheNextSearchAtDay40) {
  pyramidScenario(*ctx);
  backTest(*ctx, {.pyramiding = true});
  // The signals follow from the boxes: each buy signal is a box top plus 0.125 (25, 27, 24) and
  // each sell signal a box bottom less 1 (20.5, 24, 23.5). The first pass loses 199 x 2.125 =
  // 422.875. The second holds 207 shares at the last close of 26, worth 5,382, against a cost of
  // 4,993.875.
  EXPECT_EQ(logLines(ctx->log), (Lines{
                                    "Buy Mode = BoxTops",
                                    "Backtesting - PYR",
                                    "Trying with Unusual Volume",
                                    "--------------------------",
                                    "Checking for Pyramiding boxes",
                                    "Pyramiding boxes found on 3/25/2024 - 4/4/2024,20",
                                    "Buy signal set at - 25.125",
                                    "Sell signal set at - 19.5",
                                    "Bought 199 at 25.125 on 4/11/2024",
                                    "New box found on 4/29/2024 - 27,24",
                                    "Buy signal set at - 27.125",
                                    "Sell signal set at - 23",
                                    "Sold 199 at 23 on 5/19/2024",
                                    "Profit/Loss = (422.88)$",
                                    "Checking for Pyramiding boxes",
                                    "Pyramiding boxes found on 4/29/2024 - 5/24/2024,24",
                                    "Buy signal set at - 24.125",
                                    "Sell signal set at - 22.5",
                                    "Bought 207 at 24.125 on 6/8/2024",
                                    "Holding shares worth 5,382.00$",
                                    "Profit/Loss = 388.13$",
                                }));
  // Two purchases and one sale.
  EXPECT_EQ(ctx->results.tradeCount, 3);
  // -422.875 + 388.125, summed before rounding; the rounded amounts in the log also give -34.75.
  // These values are exact in binary, so plain equality holds.
  EXPECT_EQ(ctx->results.profitLoss, -34.75);
  EXPECT_EQ(ctx->results.tradedCycles, 2);

  backTest(*ctx, {.batch = true, .pyramiding = true});
  // "Open" because the second pass still holds its 207 shares.
  EXPECT_EQ(ctx->report.batchResults, "PYR\tPyramiding Boxes\t3\t(34.75)$\t\tOpen\t\r\n");
}

// Volume 2000 on days 30..1 with closes rising toward day 0: each search would find a surge one
// day newer than the last, but the first pass finds no boxes, and that ends the strategy.
TEST_F(EngineTest, UnusualVolumePassWithoutBoxesEndsTheStrategy) {
  loadFlat(*ctx, 200, {70, 70, 70, 70, 1000});
  // Twice the average volume of 1000 that is set below.
  for (int d = 30; d >= 1; --d) ctx->stock.series.volumes[d] = 2000;
  for (int d = 30; d >= 0; --d) ctx->stock.series.closes[d] = 100 - d;
  ctx->stock.series.averageVolume = 1000;
  ctx->view.dayCount = 138;
  config.useUnusualVolume = true;
  backTest(*ctx, {.pyramiding = true});
  // The whole log is compared, so a second "Checking for Unusual Volume" would fail the test.
  EXPECT_EQ(logLines(ctx->log),
            (Lines{"Buy Mode = BoxTops", "Backtesting - TEST", "Trying with Unusual Volume",
                   "--------------------------", "Checking for Unusual Volume", "Unusual Volume Found on 5/28/2024",
                   "Sufficient boxes not found. Not taking any action."}));
}

// Volume is 1000 on each day, so no day stands out. The log must end there, with no line about
// boxes.
TEST_F(EngineTest, SurgeNotFoundEndsTheStrategy) {
  loadFlat(*ctx, 200, {70, 70, 70, 70, 1000});
  ctx->view.dayCount = 138;
  config.useUnusualVolume = true;
  backTest(*ctx, {.pyramiding = true});
  EXPECT_EQ(logLines(ctx->log),
            (Lines{"Buy Mode = BoxTops", "Backtesting - TEST", "Trying with Unusual Volume",
                   "--------------------------", "Checking for Unusual Volume", "Unusual Volume Not Found"}));
}

TEST_F(EngineTest, ZorvaneStockIsTestedByTheZorvaneStrategyOnly) {
  breakoutScenario(*ctx);
  // One Zorvane is enough to keep the stock from the pyramiding strategy, although the options ask
  // for both.
  ctx->found.zorvanes.resize(1);
  ctx->found.zorvanes[0].breakoutDay = 50;
  backTest(*ctx, {.zorvane = true, .pyramiding = true});
  const Lines lines = logLines(ctx->log);
  // Only the opening lines are compared; the trades that follow are covered by the profit and the
  // batch row.
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + 5),
            (Lines{"Buy Mode = BoxTops", "Backtesting - TEST", "Trying with Zorvanes", "----------------------",
                   "First box found on 5/14/2024 - 25,20.5"}));
  EXPECT_EQ(countLines(ctx->log, "Trying with Unusual Volume"), 0);
  EXPECT_EQ(ctx->results.profitLoss, -578);

  backTest(*ctx, {.batch = true, .zorvane = true, .pyramiding = true});
  EXPECT_EQ(ctx->report.batchResults, "TEST\tZorvane\t\t3\t(578.00)$\t\tCompleted\t\r\n");
}

// The cases below fill this by position, so a flag added or moved here shifts the meaning of each
// row of bare true and false values.
struct EntryCase {
  const char* name;
  bool batch, live, zorvane, pyramiding;
  bool useUnusualVolume;
  bool rowWritten;
};
// GoogleTest finds this by its name and prints the case name in place of the raw bytes of the
// struct.
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

// EngineTest already brings in the GoogleTest base class, so only the parameter interface is
// added; TestWithParam would bring that base in a second time.
class EntryRows : public EngineTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(EntryRows, OneRowPerBatchStockAndNoneLive) {
  const EntryCase& c = GetParam();
  loadFlat(*ctx, 30, {10, 10, 10, 10});  // no boxes, no Zorvane, no surge
  ctx->view.dayCount = 23;
  config.useUnusualVolume = c.useUnusualVolume;
  // Text put in beforehand shows whether a batch run clears the log or adds to it.
  ctx->log = "earlier text\r\n";
  backTest(*ctx, {.batch = c.batch, .live = c.live, .zorvane = c.zorvane, .pyramiding = c.pyramiding});
  // Among these cases a row appears only for a batch run that is not live and has pyramiding on.
  // The surge step makes no difference to it.
  EXPECT_EQ(ctx->report.batchResults, c.rowWritten ? "TEST\tPyramiding Boxes\t0\t0.00$\t\tNo Trades\t\r\n" : "");
  if (c.batch) {
    EXPECT_EQ(ctx->log, "earlier text\r\n");  // the window's text is left alone
  }
}

INSTANTIATE_TEST_SUITE_P(
    Entry, EntryRows,
    ::testing::Values(EntryCase{"BatchPyramiding", true, false, true, true, false, true},
                      EntryCase{"BatchPyramidingWithSurgeStep", true, false, true, true, true, true},
                      EntryCase{"BatchLive", true, true, true, true, false, false},
                      EntryCase{"BatchZorvaneOnlyWithoutZorvane", true, false, true, false, false, false},
                      EntryCase{"NotBatch", false, false, true, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineTest, NoZorvaneAndNoPyramidingLogsOnlyTheSearch) {
  loadFlat(*ctx, 30, {10, 10, 10, 10});
  // Mode 2 is logged as "Bounce", where the other tests show "BoxTops".
  config.buyMode = 2;
  backTest(*ctx, {.zorvane = true});
  EXPECT_EQ(ctx->log,
            "Buy Mode = Bounce\r\nBacktesting - TEST\r\nTrying with Zorvanes\r\n----------------------\r\n"
            "Zorvane not found\r\n");
}

// A stock on which no pass runs reports no signal of the stock tested before it.
TEST_F(EngineTest, EntryClearsThePreviousStocksSignals) {
  quietScenario(*ctx);
  backTest(*ctx, {.batch = true, .live = true, .pyramiding = true});  // live: the signal stands
  // Without these two checks the zeros expected below could pass simply because no signal had ever
  // been set.
  ASSERT_TRUE(ctx->results.buySignalOn);
  ASSERT_NE(ctx->results.lastStopBuy, 0);

  loadFlat(*ctx, 30, {10, 10, 10, 10}, "NEXT");
  // The first stock's boxes and Zorvanes are dropped, so the second call finds nothing to trade
  // and any signal left would be a stale one.
  ctx->found.boxes.clear();
  ctx->found.zorvanes.clear();
  backTest(*ctx, {.batch = true, .live = true, .zorvane = true});  // Zorvane strategy only: no pass runs
  const BackTestResults& r = ctx->results;
  EXPECT_FALSE(r.buySignalOn);
  EXPECT_FALSE(r.belowStopLoss);
  EXPECT_EQ(r.signalDate, Date{});
  EXPECT_EQ(r.lastStopBuy, 0);
  EXPECT_EQ(r.lastStopLoss, 0);
  EXPECT_EQ(r.sharesHeld, 0);
  EXPECT_EQ(r.totalSold, 0);
  EXPECT_EQ(r.totalBought, 0);
}

struct RowCase {
  const char* name;
  Catalyst catalyst;
  int sharesHeld, tradeCount;
  double totalSold, totalBought, profitLoss;
  int tradedCycles;
  const char* row;
};
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

class ResultRow : public EngineTest, public ::testing::WithParamInterface<RowCase> {};

// No back test runs here: the results are set by hand, so each status is checked apart from the
// trading rules.
TEST_P(ResultRow, StatusAndMoney) {
  const RowCase& c = GetParam();
  ctx->stock.series.stockSymbol = "ABC";
  BackTestResults& r = ctx->results;
  r.sharesHeld = c.sharesHeld;
  r.tradeCount = c.tradeCount;
  r.totalSold = c.totalSold;
  r.totalBought = c.totalBought;
  r.profitLoss = c.profitLoss;
  r.tradedCycles = c.tradedCycles;
  writeResultRow(*ctx, c.catalyst);
  EXPECT_EQ(ctx->report.batchResults, c.row);
}

// Shares still held give "Open", even at a loss, and no trades give "No Trades". "Burnt" needs a
// last pass that sold for less than it bought (90 against 100) after two cycles; the same loss
// after one cycle is "Completed". Two catalysts share the label "Pyramiding Boxes". Losses stand
// in parentheses, rounded to cents.
INSTANTIATE_TEST_SUITE_P(
    Rows, ResultRow,
    ::testing::Values(RowCase{"HoldingIsOpen", Catalyst::UnusualVolume, 10, 1, 50, 100, -50, 2,
                              "ABC\tPyramiding Boxes\t1\t(50.00)$\t\tOpen\t\r\n"},
                      RowCase{"LosingLastPassAfterTwoCyclesIsBurnt", Catalyst::PyramidingBoxes, 0, 4, 90, 100, -12, 2,
                              "ABC\tPyramiding Boxes\t4\t(12.00)$\t\tBurnt\t\r\n"},
                      RowCase{"GainingLastPassIsCompleted", Catalyst::PyramidingBoxes, 0, 4, 110, 100, 4999.63, 2,
                              "ABC\tPyramiding Boxes\t4\t4,999.63$\t\tCompleted\t\r\n"},
                      RowCase{"LosingAfterOneCycleIsCompleted", Catalyst::UnusualVolume, 0, 2, 90, 100, -10, 1,
                              "ABC\tPyramiding Boxes\t2\t(10.00)$\t\tCompleted\t\r\n"},
                      RowCase{"NothingTraded", Catalyst::Zorvane, 0, 0, 0, 0, 0, 0,
                              "ABC\tZorvane\t\t0\t0.00$\t\tNo Trades\t\r\n"},
                      RowCase{"LargeLoss", Catalyst::Zorvane, 0, 2, 0, 0, -1234567.891, 0,
                              "ABC\tZorvane\t\t2\t(1,234,567.89)$\t\tCompleted\t\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineTest, ResultRowsAddToTheBatchTotals) {
  // Starting from nonzero totals shows that rows add to them instead of replacing them.
  ctx->report.totals = BatchTotals{1, -1, 1, 1, 1};  // what earlier stocks of the run added
  BackTestResults& r = ctx->results;
  for (auto [profit, trades] : {std::pair{100.5, 2}, std::pair{-40.25, 3}, std::pair{0.0, 0}, std::pair{10.0, 1}}) {
    r.profitLoss = profit;
    r.tradeCount = trades;
    writeResultRow(*ctx, Catalyst::UnusualVolume);
  }
  // 1 + 100.5 + 10; the stock with profit 0 counts as neither winning nor losing.
  EXPECT_EQ(ctx->report.totals.totalGains, 111.5);
  // Losses are summed with their sign: -1 - 40.25.
  EXPECT_EQ(ctx->report.totals.totalLosses, -41.25);
  EXPECT_EQ(ctx->report.totals.winningStocks, 3);
  EXPECT_EQ(ctx->report.totals.losingStocks, 2);
  // 1 + 2 + 3 + 0 + 1, winners and losers alike.
  EXPECT_EQ(ctx->report.totals.totalTrades, 7);
}

}  // namespace
}  // namespace zv::test
