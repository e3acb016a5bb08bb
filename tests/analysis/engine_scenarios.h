// Hand-made stocks with their box lists set directly, for the simulation and back-test tests.
#pragma once
#include "analysis/engine_fixture.h"

namespace zv::test {

// The log of one pyramiding pass over the breakout scenario below.
inline const std::vector<std::string> kBreakoutPass = {
    "Pyramiding boxes found on 5/4/2024 - 5/14/2024,20",
    "Buy signal set at - 25.125",
    "Sell signal set at - 19.5",
    "Bought 199 at 25.125 on 5/21/2024",
    "New box found on 5/24/2024 - 28,24",
    "Buy signal set at - 28.125",
    "Sell signal set at - 23",
    "Bought 177 at 28.125 on 5/31/2024",
    "New box found on 6/3/2024 - 31,27",
    "Sell signal set at - 26",
    "Sold 376 at 25 on 6/18/2024",
    "Profit/Loss = (578.00)$",
};

// 60 days in a 60-day view, four rising boxes (top day, bottom day, end day):
//   box 0: 55 (high 24), 52 (low 20), 48     box 1: 45 (high 25), 42 (low 20.5), 38
//   box 2: 35 (high 28), 32 (low 24), 28     box 3: 25 (high 31), 22 (low 27), 18
// Pair (0, 1) is traded: stop-buy 25.125 and stop-loss 19.5. Breakouts on days 38 (high 26),
// 28 (high 29) and 18 (high 32); the stop-loss rises to 23 (day 35) and 26 (day 25); day 10
// gaps down to an open of 25.
inline void breakoutScenario(StockRun& ctx) {
  loadFlat(ctx, 60, {22, 23, 21, 22});
  for (int d = 37; d >= 29; --d) setBar(ctx, d, {26, 27, 25, 26});
  for (int d = 27; d >= 11; --d) setBar(ctx, d, {28.5, 30, 27, 28.5});
  for (int d = 9; d >= 0; --d) setBar(ctx, d, {24.5, 25, 24, 24.5});
  setBar(ctx, 55, {22, 24, 21, 22});
  setBar(ctx, 52, {21, 23, 20, 21});
  setBar(ctx, 45, {23, 25, 22, 24});
  setBar(ctx, 42, {21, 23, 20.5, 21});
  setBar(ctx, 38, {25, 26, 24, 25.5});
  setBar(ctx, 35, {26, 28, 25, 27});
  setBar(ctx, 32, {25, 26.5, 24, 25});
  setBar(ctx, 28, {28, 29, 27, 28.5});
  setBar(ctx, 25, {29, 31, 27.5, 30});
  setBar(ctx, 22, {28, 29.5, 27, 28});
  setBar(ctx, 18, {31, 32, 30, 31.5});
  setBar(ctx, 10, {25, 26, 24, 24.5});
  finishSeries(ctx.stock.series);
  ctx.view.dayCount = 60;
  ctx.view.centringOffset = 0;
  ctx.found.boxes.clear();
  addBox(ctx, 55, 52, 48, 1);
  addBox(ctx, 45, 42, 38, 1);
  addBox(ctx, 35, 32, 28, 1);
  addBox(ctx, 25, 22, 18, 1);
  ctx.found.zorvanes.clear();
}

// 20 days (high 12.5, low 10, close 11) that never reach the stops of its boxes:
//   box 0: 18, 16 (low 10), 14     box 1: 12 (high 13), 10 (low 10.5), 7     box 2: 6 (high 12.8), 3 (low 10.2), open
// Pair (0, 1) is traded from day 9: stop-buy 13.125, stop-loss 9.5; box 2 moves the stop-buy
// to 12.925 on day 6 and leaves the stop-loss.
inline void quietScenario(StockRun& ctx) {
  loadFlat(ctx, 20, {11, 12.5, 10, 11});
  setBar(ctx, 12, {12, 13, 11, 12});
  setBar(ctx, 10, {11, 12, 10.5, 11});
  setBar(ctx, 6, {11, 12.8, 10, 11});
  setBar(ctx, 3, {11, 12, 10.2, 11});
  finishSeries(ctx.stock.series);
  ctx.view.dayCount = 20;
  ctx.view.centringOffset = 0;
  ctx.found.boxes.clear();
  addBox(ctx, 18, 16, 14, 1);
  addBox(ctx, 12, 10, 7, 1);
  addBox(ctx, 6, 3, -1, 1);
  ctx.found.zorvanes.clear();
}

}  // namespace zv::test
