/*
 * Runs trading passes over small made-up price series and checks the day they return, the totals
 * in the results, the log text and the overlays reported. A test loads a scenario into ctx, then
 * alters single bars, boxes or settings, and then calls simulateTrades on the input built from
 * ctx; the changes have to stand between the load and the call. Days count backwards: day 0 is the
 * newest bar, and a pass runs from a high day number towards 0. The relative-strength rule is also
 * tested alone, through rsConditionMet.
 */
#include "analysis/simulation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "analysis/engine_fixture.h"
#include "analysis/engine_scenarios.h"

namespace zv::test {
namespace {

using Lines = std::vector<std::string>;

// The pass returns the day of the sale, here 10. The tranches cost 4,999.875 (199 at 25.125) and
// 4,978.125 (177 at 28.125), 9,978 together. All 376 shares then go at 25, the open of day 10,
// although the stop-loss stood higher, at 26.
TEST_F(EngineTest, BreakoutPassBuysTwoTranchesAndSellsAGapDownAtTheOpen) {
  breakoutScenario(*ctx);
  EXPECT_EQ(simulateTrades(backTestInput(*ctx), 60, PassMode::Pyramiding, {}, ctx->results, ctx->log), 10);
  EXPECT_EQ(logLines(ctx->log), kBreakoutPass);

  const BackTestResults& r = ctx->results;
  // These prices are multiples of 1/8, which a double holds exactly, so the sums can be compared
  // without a tolerance.
  EXPECT_EQ(r.totalBought, 199 * 25.125 + 177 * 28.125);
  EXPECT_EQ(r.totalSold, 376 * 25.0);
  EXPECT_EQ(r.sharesHeld, 0);
  // Two buys and one sale.
  EXPECT_EQ(r.tradeCount, 3);  // the third breakout (day 18) finds no cash
  // The two levels come from different boxes: 28.125 is the price of the second tranche, while 26
  // is the bottom of the third box, 27, less 1.
  EXPECT_EQ(r.lastStopBuy, 28.125);
  EXPECT_EQ(r.lastStopLoss, 26);
  EXPECT_TRUE(r.buySignalOn);
  EXPECT_EQ(r.signalDate, dayDate(41));
}

TEST_F(EngineTest, QuietPassWritesNothingAndGetsTheSameResults) {
  breakoutScenario(*ctx);
  // The batch flag may silence the log only; the figures have to match those of the logged pass
  // above.
  const int sold =
      simulateTrades(backTestInput(*ctx), 60, PassMode::Pyramiding, {.batch = true}, ctx->results, ctx->log);
  EXPECT_EQ(ctx->log, "");
  EXPECT_EQ(sold, 10);
  EXPECT_EQ(ctx->results.tradeCount, 3);
  EXPECT_EQ(ctx->results.totalSold, 9400);
}

// The stop-loss stands at 26 on day 10; the holding is 376 shares.
struct SaleCase {
  // Becomes part of the test's name, so it has to be unique within the list and made of letters
  // and digits.
  const char* name;
  Bar day10;
  // The day simulateTrades has to return.
  int saleDay;
  double price;
};
// GoogleTest finds this by its name and argument type and prints the case's name in a failure
// message instead of the raw bytes of the struct.
void PrintTo(const SaleCase& c, std::ostream* os) { *os << c.name; }

class SaleAtStopLoss : public EngineTest, public ::testing::WithParamInterface<SaleCase> {};

// A low under the stop-loss triggers the sale, and the price is the open if that is already lower,
// else the stop-loss itself. With the stop-loss at 26, an open of 25 sells at 25, and an open of
// 26.5 with a low of 25.5 sells at 26.
TEST_P(SaleAtStopLoss, SellsEverythingOnce) {
  const SaleCase& c = GetParam();
  breakoutScenario(*ctx);
  // Replaces one bar of the loaded scenario, so it has to follow breakoutScenario.
  setBar(*ctx, 10, c.day10);
  EXPECT_EQ(simulateTrades(backTestInput(*ctx), 60, PassMode::Pyramiding, {.batch = true}, ctx->results, ctx->log),
            c.saleDay);
  EXPECT_EQ(ctx->results.totalSold, 376 * c.price);
  EXPECT_EQ(ctx->results.sharesHeld, 0);
  EXPECT_EQ(ctx->results.tradeCount, 3);
}

INSTANTIATE_TEST_SUITE_P(Sales, SaleAtStopLoss,
                         ::testing::Values(SaleCase{"GapDownSellsAtTheOpen", {25, 26, 24, 24.5}, 10, 25},
                                           SaleCase{"OpenAboveSellsAtTheStopLoss", {26.5, 27, 25.5, 26}, 10, 26},
                                           // A low equal to the stop-loss is no sale; day 9 opens at 24.5 below it.
                                           SaleCase{"LowOnTheStopLossHolds", {26.5, 27, 26, 26.5}, 9, 24.5}),
                         [](const auto& info) { return std::string(info.param.name); });

// The lows of 27 stay above the stop-loss of 26, so nothing is sold and the pass returns 0. The
// 376 shares count at the close of 28, which is 10,528; less the 9,978 spent that leaves 550.
TEST_F(EngineTest, UnsoldHoldingIsValuedAtTheLatestClose) {
  breakoutScenario(*ctx);
  for (int d = 10; d >= 0; --d) setBar(*ctx, d, {28, 29, 27, 28});
  EXPECT_EQ(simulateTrades(backTestInput(*ctx), 60, PassMode::Pyramiding, {}, ctx->results, ctx->log), 0);
  const Lines lines = logLines(ctx->log);
  EXPECT_EQ(Lines(lines.end() - 2, lines.end()), (Lines{"Holding shares worth 10,528.00$", "Profit/Loss = 550.00$"}));
  // totalSold includes the value of shares still held, so it is no proof of a sale; sharesHeld
  // tells the two apart.
  EXPECT_EQ(ctx->results.totalSold, 376 * 28.0);
  EXPECT_EQ(ctx->results.sharesHeld, 376);
}

// Which box a pass trades. Boxes of the breakout scenario: bottoms 20 (day 52), 20.5 (day 42),
// 24 (day 32), 27 (day 22); ends 48, 38, 28, 18.
struct PickCase {
  const char* name;
  PassMode mode;
  int startDay, boxCount;
  // secondBottom is written to the low of day 42, the bottom of box 1.
  double stopLossLimit, secondBottom;
  // A zorvaneBreakout of -1 means that the pass gets no Zorvane; secondBrokenUp goes into box 1.
  int zorvaneBreakout, secondBrokenUp;
  const char* firstLine;  // empty: no pattern
  // What simulateTrades returns; -1 leaves it unchecked.
  int result;
};
void PrintTo(const PickCase& c, std::ostream* os) { *os << c.name; }

class TradedBox : public EngineTest, public ::testing::WithParamInterface<PickCase> {};

// A pair qualifies when the second bottom plus the stop-loss limit lies above the first bottom,
// which is 20 here: 19.5 + 1 = 20.5 passes, 19.5 + 0.5 = 20 does not. The first log line tells
// which box was taken.
TEST_P(TradedBox, IsTheFirstThatQualifies) {
  const PickCase& c = GetParam();
  breakoutScenario(*ctx);
  // Keeps the oldest boxes and drops the newer ones; with two left, boxes 0 and 1 are the only
  // possible pair.
  ctx->found.boxes.resize(static_cast<size_t>(c.boxCount));
  ctx->found.boxes[1].brokenUp = c.secondBrokenUp;
  // The engine reads a box's bottom from the lows of the series, so changing the bar is enough to
  // move it.
  ctx->stock.series.lows[42] = c.secondBottom;
  config.stopLossLimit = c.stopLossLimit;
  if (c.zorvaneBreakout >= 0) {
    ctx->found.zorvanes.resize(1);
    ctx->found.zorvanes[0].breakoutDay = c.zorvaneBreakout;
  }
  const int result = simulateTrades(backTestInput(*ctx), c.startDay, c.mode, {}, ctx->results, ctx->log);
  const Lines lines = logLines(ctx->log);
  // Stops the test here, because lines[0] is read below.
  ASSERT_FALSE(lines.empty());
  if (*c.firstLine == 0) {
    EXPECT_EQ(lines, Lines{"Sufficient boxes not found. Not taking any action."});
  } else {
    EXPECT_EQ(lines[0], c.firstLine);
  }
  if (c.result >= 0) {
    EXPECT_EQ(result, c.result);
  }
}

// In the Zorvane cases the breakout is on day 50, so box 0 of day 52 is too old and box 1 of day
// 42 is the first candidate. With its brokenUp at 0 the choice moves on to box 2 of day 32, whose
// top is 28 and bottom 24.
INSTANTIATE_TEST_SUITE_P(Picks, TradedBox,
                         ::testing::Values(
                             // 19.5 + 1 is above 20; 19.5 + 0.5 is not.
                             PickCase{"PairQualifies", PassMode::Pyramiding, 60, 2, 1, 19.5, -1, 1,
                                      "Pyramiding boxes found on 5/4/2024 - 5/14/2024,20", -1},
                             PickCase{"PairFallsShort", PassMode::Pyramiding, 60, 2, 0.5, 19.5, -1, 1, "", 0},
                             // Boxes left after the start day do not count: box 0 ends on day 48.
                             PickCase{"OlderBoxEndsAfterStart", PassMode::Pyramiding, 45, 4, 1, 20.5, -1, 1,
                                      "Pyramiding boxes found on 5/14/2024 - 5/24/2024,20.5", -1},
                             // No pattern returns 0, which ends the cycles: a newer start finds
                             // no more boxes, and an older one would trade them again.
                             PickCase{"NoPatternReturnsZero", PassMode::Pyramiding, 10, 4, 1, 20.5, -1, 1, "", 0},
                             PickCase{"ZorvaneTakesFirstBoxAfterBreakout", PassMode::Zorvane, 0, 4, 1, 20.5, 50, 1,
                                      "First box found on 5/14/2024 - 25,20.5", -1},
                             PickCase{"ZorvaneSkipsABoxLeftDownward", PassMode::Zorvane, 0, 4, 1, 20.5, 50, 0,
                                      "First box found on 5/24/2024 - 28,24", -1},
                             PickCase{"NoZorvaneNoPattern", PassMode::Zorvane, 0, 4, 1, 20.5, -1, 1, "", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// In this scenario the stop-loss lies 1 below the bottom of the box, so a bottom of 0.5 would give
// -0.5; the pass has to announce 0 instead. The stop-buy is not affected: top 25 plus 0.125.
TEST_F(EngineTest, StopLossNeverGoesBelowZero) {
  breakoutScenario(*ctx);
  ctx->stock.series.lows[42] = 0.5;
  ctx->found.zorvanes.resize(1);
  ctx->found.zorvanes[0].breakoutDay = 50;
  simulateTrades(backTestInput(*ctx), 0, PassMode::Zorvane, {}, ctx->results, ctx->log);
  const Lines lines = logLines(ctx->log);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + 3),
            (Lines{"First box found on 5/14/2024 - 25,0.5", "Buy signal set at - 25.125", "Sell signal set at - 0"}));
}

// Live BoxTops passes over the quiet scenario: stop-buy 13.125, then 12.925 from the box of
// day 6; stop-loss 9.5. Day 5 decides.
struct LiveCase {
  const char* name;
  Bar day5;
  // Applies the relative-strength condition to the breakout; it cannot be met in this test.
  bool rsCheck;
  bool buySignalOn, belowStopLoss;
  const char* lastLine;
  double lastStopBuy;
};
void PrintTo(const LiveCase& c, std::ostream* os) { *os << c.name; }

class LiveBoxTops : public EngineTest, public ::testing::WithParamInterface<LiveCase> {};

// Only a signal that still stands at the end stores its stop-buy in the results. A signal that was
// turned off leaves the earlier value there, and belowStopLoss tells the fall from the rise.
TEST_P(LiveBoxTops, DecidesWhetherTheSignalStands) {
  const LiveCase& c = GetParam();
  quietScenario(*ctx);
  setBar(*ctx, 5, c.day5);
  // RS never rises: the condition fails wherever it is applied.
  index.indexAvailable = true;
  // Compares each day with the one before it, and equal values do not count as a rise. The index
  // has to be available for this, since without one the condition counts as met.
  config.rsDayCurr = 1;
  ctx->stock.rs.rsValues.assign(static_cast<size_t>(ctx->stock.series.rowCount), 1.0);
  // A value no box of the scenario gives, so that a result left alone can be told from one that
  // was written.
  ctx->results.lastStopBuy = 99;
  EXPECT_EQ(simulateTrades(backTestInput(*ctx), 20, PassMode::Pyramiding, {.live = true, .positiveRS = c.rsCheck},
                           ctx->results, ctx->log),
            0);
  const BackTestResults& r = ctx->results;
  EXPECT_EQ(r.buySignalOn, c.buySignalOn);
  EXPECT_EQ(r.belowStopLoss, c.belowStopLoss);
  EXPECT_EQ(logLines(ctx->log).back(), c.lastLine);
  EXPECT_EQ(r.lastStopBuy, c.lastStopBuy);
  EXPECT_EQ(r.tradeCount, 0);
  if (c.buySignalOn) {
    EXPECT_EQ(r.signalDate, dayDate(6));  // the last buy position announced
  }
}

// The stop-buy on day 5 is 12.925 and the stop-loss 9.5. A high of 12.5 with a low of 10 touches
// neither, a high of 13 breaks out, and a low of 9 falls through. In the last case the high of 13
// is no breakout because the relative-strength check is on and fails, so the signal stands.
INSTANTIATE_TEST_SUITE_P(
    Live, LiveBoxTops,
    ::testing::Values(LiveCase{"SignalStands", {11, 12.5, 10, 11}, false, true, false, "Profit/Loss = 0.00$", 12.925},
                      LiveCase{"PriceAboveStopBuy",
                               {12, 13, 10, 12},
                               false,
                               false,
                               false,
                               "Price above stopbuy, turning off buy on 6/23/2024",
                               99},
                      LiveCase{"PriceBelowStopLoss",
                               {10, 12, 9, 10},
                               false,
                               false,
                               true,
                               "Price below stoploss turning off buy on 6/23/2024",
                               99},
                      LiveCase{
                          "BreakoutWithoutRS", {12, 13, 10, 12}, true, true, false, "Profit/Loss = 0.00$", 12.925}),
    [](const auto& info) { return std::string(info.param.name); });

// The box of day 6 replaces the stop-buy while the signal is on: its top of 12.8 plus 0.125 gives
// 12.925, lower than the 13.125 from the first pair. Both days are announced, and with nothing
// bought the worth and the profit stay at 0.
TEST_F(EngineTest, LiveSignalLogAnnouncesEveryBuyPosition) {
  quietScenario(*ctx);
  simulateTrades(backTestInput(*ctx), 20, PassMode::Pyramiding, {.live = true}, ctx->results, ctx->log);
  EXPECT_EQ(logLines(ctx->log), (Lines{
                                    "Pyramiding boxes found on 6/10/2024 - 6/16/2024,10",
                                    "Buy signal set at - 13.125",
                                    "Found a buy position, turning on buy on 6/19/2024",
                                    "Sell signal set at - 9.5",
                                    "New box found on 6/22/2024 - 12.8,10.2",
                                    "Buy signal set at - 12.925",
                                    "Found a buy position, turning on buy on 6/22/2024",
                                    "Holding shares worth 0.00$",
                                    "Profit/Loss = 0.00$",
                                }));
}

// Buy mode 2 buys at the close of the bounce day, not at a stop-buy, so the log has no buy signal
// line. Two purchases of 454 at 11 cost 9,988; valued at the last close of 12 the 908 shares are
// worth 10,896, a profit of 908.
TEST_F(EngineTest, BounceBuysAtTheCloseAndNeverSells) {
  quietScenario(*ctx);
  config.buyMode = 2;
  setBar(*ctx, 2, {9, 10, 5, 9});  // far below the stop-loss
  // Raises the last close to 12, so that the value of the holding differs from what was paid; the
  // high of 12.5 stays below the stop-buy.
  setBar(*ctx, 0, {11, 12.5, 10, 12});
  EXPECT_EQ(simulateTrades(backTestInput(*ctx), 20, PassMode::Pyramiding, {}, ctx->results, ctx->log), 0);
  EXPECT_EQ(logLines(ctx->log), (Lines{
                                    "Pyramiding boxes found on 6/10/2024 - 6/16/2024,10",
                                    "Sell signal set at - 9.5",
                                    "Found a bounce on 6/20/2024",
                                    "Bought 454 at 11 on 6/20/2024",
                                    "Found a bounce on 6/21/2024",
                                    "Bought 454 at 11 on 6/21/2024",
                                    "New box found on 6/22/2024 - 12.8,10.2",
                                    "Holding shares worth 10,896.00$",
                                    "Profit/Loss = 908.00$",
                                }));
  EXPECT_EQ(ctx->results.tradeCount, 2);
  EXPECT_EQ(ctx->results.sharesHeld, 908);
}

// In a live pass the first bounce, on day 8, turns the signal off where a back-test would buy. The
// log uses the same words as for a breakout, and the stop-loss in the results keeps its earlier
// value.
TEST_F(EngineTest, LiveBounceEndsTheSignal) {
  quietScenario(*ctx);
  config.buyMode = 2;
  ctx->results.lastStopLoss = 99;
  EXPECT_EQ(simulateTrades(backTestInput(*ctx), 20, PassMode::Pyramiding, {.live = true}, ctx->results, ctx->log), 0);
  EXPECT_EQ(logLines(ctx->log).back(), "Price above stopbuy, turning off buy on 6/20/2024");
  EXPECT_FALSE(ctx->results.buySignalOn);
  EXPECT_EQ(ctx->results.lastStopLoss, 99);
}

// A bounce is bought at the close, and sizing a purchase by a price of 0 would give an infinite
// number of shares. Day 8 is passed over, and the bounces of the next two days are bought in its
// place.
TEST_F(EngineTest, NoBounceOnADayWithoutAPositiveClose) {
  quietScenario(*ctx);
  config.buyMode = 2;
  ctx->stock.series.closes[8] = 0;
  simulateTrades(backTestInput(*ctx), 20, PassMode::Pyramiding, {}, ctx->results, ctx->log);
  EXPECT_EQ(countLines(ctx->log, "Found a bounce on 6/20/2024"), 0);
  EXPECT_EQ(ctx->results.tradeCount, 2);  // days 7 and 6 instead
  EXPECT_TRUE(std::isfinite(ctx->results.totalBought));
}

// A Zorvane stock of 8 days whose traded box tops on the oldest day: the bounce test of the
// first day would need day 8, which the stock does not have.
void shortBounceStock(StockRun& ctx) {
  // The first row is the oldest, so these eight bars become days 7 down to 0.
  loadOldestFirst(ctx,
                  {{10, 12, 10, 10},
                   {10, 11, 9, 10},
                   {10, 11, 9.5, 10},
                   {10, 11, 9.4, 10},
                   {10, 11, 9.3, 10},
                   {10, 11, 9.2, 10},
                   {10, 11, 9.1, 10},
                   {10, 11, 9, 10}},
                  "SHORT");
  ctx.view.dayCount = 7;
  // Leaves the box added below as the only one; the breakout on its first day, 7, makes it the one
  // that is traded.
  ctx.found.boxes.clear();
  addBox(ctx, 7, 6, -1, 1);
  ctx.found.zorvanes.resize(1);
  ctx.found.zorvanes[0].breakoutDay = 7;
}

TEST_F(EngineTest, BounceTestNeverReadsPastTheLoadedDays) {
  config.buyMode = 2;
  // Copied after the buy mode is set, so that both runs trade by the same settings.
  Config freshConfig = config;
  // This run has had no other stock loaded, so its log shows the result without leftovers. The run
  // on ctx has to match it, although the 30-day stock before it had lows of 19 in slots 8 and up.
  StockRun fresh(freshConfig, index);
  shortBounceStock(fresh);
  simulateTrades(backTestInput(fresh), 0, PassMode::Zorvane, {}, fresh.results, fresh.log);

  // A longer stock read first leaves its lows in the slots beyond the short one.
  loadFlat(*ctx, 30, {20, 21, 19, 20}, "LONG");
  shortBounceStock(*ctx);
  simulateTrades(backTestInput(*ctx), 0, PassMode::Zorvane, {}, ctx->results, ctx->log);

  EXPECT_EQ(ctx->log, fresh.log);
  EXPECT_EQ(ctx->results.tradeCount, 0);
  EXPECT_EQ(ctx->results.totalBought, 0);
}

struct RSCase {
  const char* name;
  bool enabled, indexAvailable;
  int day;
  double now, before;  // rsValues[day], rsValues[day + 10]
  bool met;
};
void PrintTo(const RSCase& c, std::ostream* os) { *os << c.name; }

class RSCondition : public EngineTest, public ::testing::WithParamInterface<RSCase> {};

// The value of a day has to be strictly above the one 10 days earlier. Without the check, an index
// or one of the two values the condition counts as met, but a comparison day outside the series
// fails it.
TEST_P(RSCondition, NeedsRSToHaveRisen) {
  const RSCase& c = GetParam();
  loadFlat(*ctx, 253, {10, 10, 10, 10});
  index.indexAvailable = c.indexAvailable;
  ctx->stock.rs.rsValues.assign(253, 0.0);  // one per day read
  ctx->stock.rs.rsValues[c.day] = c.now;
  // The last slot is 252: day 242 still has its comparison day there, while day 250 would need
  // slot 260.
  if (c.day + 10 < 253) ctx->stock.rs.rsValues[c.day + 10] = c.before;
  EXPECT_EQ(rsConditionMet(backTestInput(*ctx), c.day, c.enabled, config.rsDayCurr), c.met);
}

// The last case fixes the order of the tests: with no value today and the comparison day past the
// series, the missing day decides, and the condition is not met.
INSTANTIATE_TEST_SUITE_P(RS, RSCondition,
                         ::testing::Values(RSCase{"Rose", true, true, 242, 2, 1, true},
                                           RSCase{"Fell", true, true, 100, 1, 2, false},
                                           RSCase{"Unchanged", true, true, 100, 1, 1, false},
                                           RSCase{"PastTheSeries", true, true, 250, 2, 1, false},
                                           RSCase{"Disabled", false, true, 100, 1, 2, true},
                                           RSCase{"NoIndex", true, false, 100, 1, 2, true},
                                           // A day beyond the index's dates has no RS: met, as without an index.
                                           RSCase{"NoRSToday", true, true, 100, kNoRS, 2, true},
                                           RSCase{"NoRSBefore", true, true, 100, 1, kNoRS, true},
                                           RSCase{"NoRSPastTheSeries", true, true, 250, kNoRS, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zv::test

namespace zv::test {
namespace {

// Keeps what the analysis reports, one line per overlay.
class OverlayLog : public OverlaySink {
 public:
  void boxOutline(int box) override { lines.push_back("box " + std::to_string(box)); }
  void zorvaneOutline(int zorvane) override { lines.push_back("zorvane " + std::to_string(zorvane)); }
  void unusualVolumeBar(int day) override { lines.push_back("surge day " + std::to_string(day)); }
  void boxHighlight(int box) override { lines.push_back("highlight " + std::to_string(box)); }
  // formatGeneral keeps a price short, as in 19.5, where std::to_string would write 19.500000.
  void levelLine(int fromDay, int toDay, double price) override {
    lines.push_back("level " + std::to_string(fromDay) + ".." + std::to_string(toDay) + " at " + formatGeneral(price));
  }
  void tradeMark(int day, TradeMark kind, PassMode pass) override {
    lines.push_back(std::string(kind == TradeMark::Buy ? "buy " : "sell ") + std::to_string(day) +
                    (pass == PassMode::Pyramiding ? " pyramiding" : " zorvane"));
  }
  // One list for all kinds of overlay, so a test can check their order across kinds.
  Lines lines;
};

// Each level lies 1 below a box's bottom (20.5, 24, 27) and ends on the box's last day. The first
// two are followed by a buy on that day; the third has none, as the cash is spent, and the sale on
// day 10 comes last.
TEST_F(EngineTest, PassesReportTheirOverlaysInTheOrderTheyOccur) {
  breakoutScenario(*ctx);
  OverlayLog overlays;
  simulateTrades(backTestInput(*ctx), 60, PassMode::Pyramiding, {}, ctx->results,
                 ctx->log);  // no sink: nothing to report to
  ctx->overlays = &overlays;
  simulateTrades(backTestInput(*ctx), 60, PassMode::Pyramiding, {}, ctx->results, ctx->log);
  EXPECT_EQ(overlays.lines, (Lines{"level 45..38 at 19.5", "buy 38 pyramiding", "level 35..28 at 23",
                                   "buy 28 pyramiding", "level 25..18 at 26", "sell 10 pyramiding"}));

  // Clears what the first pass reported, so that front and back belong to the live pass alone.
  overlays.lines.clear();
  ctx->found.zorvanes.resize(1);
  ctx->found.zorvanes[0].breakoutDay = 50;
  simulateTrades(backTestInput(*ctx), 0, PassMode::Zorvane, {.live = true}, ctx->results, ctx->log);
  ASSERT_FALSE(overlays.lines.empty());
  EXPECT_EQ(overlays.lines.front(), "highlight 1");
  // rfind with position 0 looks at the start of the text only, so this tests the prefix and leaves
  // the days and the price open.
  EXPECT_EQ(overlays.lines.back().rfind("level ", 0), 0u);  // a live pass ends with its stop-buy line
}

}  // namespace
}  // namespace zv::test
