// One paper-trading pass by the box method over the loaded stock.
#include "analysis/simulation.h"

#include <cmath>
#include <string>

#include "analysis/analysis_context.h"
#include "chart/chart.h"
#include "common/text_forms.h"
#include "analysis/log_text.h"

namespace zv {

namespace {

constexpr int kStartCash = 10000;
constexpr int kTranche = kStartCash / 2;
constexpr double kEighth = 1.0 / 8;
// Two tranches must fit an int; only absurd prices (below a millionth) reach the cap.
constexpr double kMaxTrancheShares = 1e9;

int sharesFor(double price) {
  double shares = std::floor(kTranche / price);
  if (!(shares < kMaxTrancheShares)) shares = kMaxTrancheShares;  // also catches NaN
  return static_cast<int>(shares);
}

}  // namespace

void appendLog(AnalysisContext& ctx, std::string_view text, bool quiet) {
  if (quiet) return;
  ctx.log += text;
  ctx.log += "\r\n";
}

BuyMode buyModeOf(int setting) {
  if (setting == 1) return BuyMode::BoxTops;
  if (setting == 2) return BuyMode::Bounce;
  return BuyMode::None;
}

bool rsConditionMet(const AnalysisContext& ctx, int day, bool enabled, int rsDays) {
  if (!enabled || !ctx.index->indexAvailable) return true;
  const int d = rsDays;
  const int later = day + d;
  if (!(later < ctx.series.rowCount)) return false;
  if (day < 0 || later < 0 || day >= kMaxDays) return false;  // a negative day count setting
  return ctx.rs.rsValues[day] > ctx.rs.rsValues[later];
}

int simulateTrades(AnalysisContext& ctx, int startDay, PassMode passMode, const BackTestOptions& options) {
  const int mode = static_cast<int>(passMode);
  const bool quiet = options.batch;
  const bool live = options.live;
  const bool rsCheck = options.positiveRS;
  using logtext::DayDate;
  using logtext::Money;
  using logtext::Num;
  using logtext::Whole;
  using logtext::say;
  BackTestResults& r = ctx.results;
  const PriceSeries& s = ctx.series;
  const BoxList& bl = ctx.boxes;
  const ZorvaneList& zl = ctx.zorvanes;
  const Config& settings = *ctx.config;
  struct {
    double stopLossLimit;
    int buyMode;
  } config{options.stopLossLimit.value_or(settings.stopLossLimit), static_cast<int>(buyModeOf(settings.buyMode))};
  const int rsDays = options.rsDays.value_or(settings.rsDayCurr);
  const int dayCount = ctx.view.dayCount;
  const int rowCount = s.rowCount;
  const int boxCount = bl.boxCount;
  const bool draw = ctx.surface != nullptr;

  // 1. Reset.
  r.totalSold = r.totalBought = 0;
  r.sharesHeld = 0;
  r.buySignalOn = false;
  r.belowStopLoss = false;
  bool patternFound = false;
  bool canBuy = true;
  int cash = kStartCash;
  double stopBuy = 0, stopLoss = 0;
  int lineStart = dayCount, lineEnd = -1;
  int day = dayCount - startDay;
  int k = 0;
  int buyDay = 0;
  const int markerSize = mode == 1 ? 10 : 5;
  auto position = [&](int d) { return dayCount - d + ctx.view.Difference; };

  // 2. The traded box.
  if (mode == 1) {
    for (k = 0; k <= boxCount - 2; ++k) {
      if (!(bl.boxEndDay[k] == -1 || bl.boxEndDay[k] <= startDay)) continue;
      const int j = k + 1;
      if (s.lows[bl.boxBottomDay[j]] + config.stopLossLimit > s.lows[bl.boxBottomDay[k]]) {
        say(ctx, quiet, "Pyramiding boxes found on ", DayDate{s.dates[bl.boxTopDay[k]]}, " - ",
            DayDate{s.dates[bl.boxTopDay[j]]}, ",", Num{s.lows[bl.boxBottomDay[k]]});
        patternFound = true;
        k = j;
        break;
      }
    }
  } else if (mode == 2 && zl.zorvaneCount > 0) {
    for (k = 0; k < boxCount; ++k) {
      if (bl.boxTopDay[k] <= zl.zorvaneBreakoutDay[0] && bl.boxBrokenUp[k] == 1) {
        say(ctx, quiet, "First box found on ", DayDate{s.dates[bl.boxTopDay[k]]}, " - ",
            Num{s.highs[bl.boxTopDay[k]]}, ",", Num{s.lows[bl.boxBottomDay[k]]});
        if (draw) highlightBox(ctx, k);
        patternFound = true;
        break;
      }
    }
  }

  if (patternFound) {
    stopBuy = s.highs[bl.boxTopDay[k]] + kEighth;
    stopLoss = s.lows[bl.boxBottomDay[k]] - config.stopLossLimit;
    if (stopLoss < 0) stopLoss = 0;
    if (draw) drawLevelLine(ctx, bl.boxTopDay[k], bl.boxEndDay[k], stopLoss, kWhite);
    buyDay = bl.boxBottomDay[k] - 1;
    if (rsConditionMet(ctx, buyDay, rsCheck, rsDays)) {
      r.buySignalOn = true;
      lineStart = buyDay;
      r.signalDate = s.dates[buyDay];
    }

    // 4. Announce.
    if (config.buyMode == 1) say(ctx, quiet, "Buy signal set at - ", Num{stopBuy});
    if (live) {
      r.buySignalOn = true;
      lineStart = buyDay;
      r.signalDate = s.dates[buyDay];
      say(ctx, quiet, "Found a buy position, turning on buy on ", DayDate{s.dates[buyDay]});
    }
    say(ctx, quiet, "Sell signal set at - ", Num{stopLoss});
    day = buyDay;

    // 5. The day loop.
    auto switchOff = [&](int d) {
      lineEnd = d;
      r.buySignalOn = false;
      if (draw) drawLevelLine(ctx, lineStart, lineEnd, stopBuy, kWhite);
    };
    while (day >= 0) {
      const Date date = s.dates[day];
      // 5.1 The next box starts the day the previous one was left.
      if (k >= 1 && k < boxCount && day == bl.boxEndDay[k - 1] && day == bl.boxTopDay[k]) canBuy = true;

      // 5.2 Bounce off the previous day's low. Days too close to the oldest loaded day cannot
      // be tested, nor can a day without a positive close (the buy divides by it).
      if (config.buyMode == 2 && cash >= 1 && day + 3 < rowCount && s.closes[day] > 0 &&
          s.lows[day + 1] <= s.lows[day] && s.lows[day + 1] <= s.lows[day + 2] &&
          s.lows[day + 1] <= s.lows[day + 3]) {
        if (live) {
          switchOff(day);
          say(ctx, quiet, "Price above stopbuy, turning off buy on ", DayDate{date});
          return 0;
        }
        say(ctx, quiet, "Found a bounce on ", DayDate{date});
        const double price = s.closes[day];
        const int shares = sharesFor(price);
        say(ctx, quiet, "Bought ", Whole{shares}, " at ", Num{price}, " on ", DayDate{date});
        r.sharesHeld += shares;
        cash -= kTranche;
        canBuy = false;
        r.totalBought += shares * price;
        r.tradeCount += 1;
        if (draw) drawTradeMark(ctx, position(day), 1, markerSize);
      }

      // 5.3 BoxTops.
      if (config.buyMode == 1) {
        if (live) {
          if (s.highs[day] <= stopBuy) {
            if (s.lows[day] < stopLoss) {
              switchOff(day);
              r.belowStopLoss = true;
              say(ctx, quiet, "Price below stoploss turning off buy on ", DayDate{date});
              return 0;
            }
          } else if (rsConditionMet(ctx, day, rsCheck, rsDays)) {
            switchOff(day);
            say(ctx, quiet, "Price above stopbuy, turning off buy on ", DayDate{date});
            return 0;
          } else {
            say(ctx, quiet, "Skipped buy signal on ", DayDate{date}, " because RS condition not met");
          }
        } else if (s.highs[day] > stopBuy && cash >= 1 && canBuy) {
          if (rsConditionMet(ctx, day, rsCheck, rsDays)) {
            const int shares = sharesFor(stopBuy);
            say(ctx, quiet, "Bought ", Whole{shares}, " at ", Num{stopBuy}, " on ",
                DayDate{date});
            r.sharesHeld += shares;
            cash -= kTranche;
            canBuy = false;
            r.totalBought += shares * stopBuy;
            r.tradeCount += 1;
            if (draw) drawTradeMark(ctx, position(day), 1, markerSize);
          } else {
            say(ctx, quiet, "Skipped buy signal on ", DayDate{date}, " because RS condition not met");
          }
        } else if (r.sharesHeld > 0) {
          bool sell = false;
          double price = 0;
          if (s.opens[day] < stopLoss) {
            sell = true;
            price = s.opens[day];  // a gap down sells at the open
          } else if (s.lows[day] < stopLoss) {
            sell = true;
            price = stopLoss;
          }
          if (sell) {
            say(ctx, quiet, "Sold ", Whole{r.sharesHeld}, " at ", Num{price}, " on ", DayDate{date});
            r.totalSold += r.sharesHeld * price;
            r.sharesHeld = 0;
            if (draw) drawTradeMark(ctx, position(day), 2, markerSize);
            r.tradeCount += 1;
            break;
          }
        }
      }

      // 5.4 Box progression.
      if (k < boxCount && day == bl.boxTopDay[k]) {
        const int top = bl.boxTopDay[k];
        say(ctx, quiet, "New box found on ", DayDate{s.dates[top]}, " - ", Num{s.highs[top]}, ",",
            Num{s.lows[bl.boxBottomDay[k]]});
        canBuy = true;
        if (cash > 0) {
          stopBuy = s.highs[top] + kEighth;
          if (config.buyMode == 1) say(ctx, quiet, "Buy signal set at - ", Num{stopBuy});
          if (live) {
            r.buySignalOn = true;
            r.signalDate = date;
            say(ctx, quiet, "Found a buy position, turning on buy on ", DayDate{date});
          }
        }
        const double raised = s.lows[bl.boxBottomDay[k]] - config.stopLossLimit;
        if (raised > stopLoss) {
          stopLoss = raised < 0 ? 0 : raised;
          if (draw) drawLevelLine(ctx, top, bl.boxEndDay[k], stopLoss, kWhite);
          say(ctx, quiet, "Sell signal set at - ", Num{stopLoss});
        }
        k += 1;
      }
      if (k < boxCount && day != bl.boxTopDay[k] && day < bl.boxTopDay[k]) k += 1;

      day -= 1;
    }

    // 6. Result.
    if (r.totalSold <= 0) {
      const double worth = rowCount > 0 ? r.sharesHeld * s.closes[0] : 0;
      say(ctx, quiet, "Holding shares worth ", Money{worth});
      r.totalSold = worth;
    }
    say(ctx, quiet, "Profit/Loss = ", Money{r.totalSold - r.totalBought});
  } else {
    // 3. No pattern.
    say(ctx, quiet, "Sufficient boxes not found. Not taking any action.");
  }

  // 7. Finish.
  const int result = day >= 1 ? day : 0;
  if (live && draw) drawLevelLine(ctx, lineStart, lineEnd, stopBuy, kWhite);
  r.lastStopBuy = stopBuy;
  r.lastStopLoss = stopLoss;
  return result;
}

}  // namespace zv
