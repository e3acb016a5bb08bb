// One paper-trading pass by the box method over the loaded stock.
#include "analysis/simulation.h"

#include <cmath>
#include <string>

#include "analysis/log_text.h"
#include "common/text_forms.h"

namespace zv {

namespace {

using logtext::DayDate;
using logtext::Money;
using logtext::Num;
using logtext::Whole;

constexpr int kTranche = kStartCash / 2;
constexpr double kEighth = 1.0 / 8;
// Two tranches must fit an int; only absurd prices (below a millionth) reach the cap.
constexpr double kMaxTrancheShares = 1e9;

int sharesFor(double price) {
  double shares = std::floor(kTranche / price);
  if (!(shares < kMaxTrancheShares)) shares = kMaxTrancheShares;  // also catches NaN
  return static_cast<int>(shares);
}

// How a day of the pass ends: on to the next day, the holding sold (the pass settles), or a live
// pass has decided the signal (nothing more is done).
enum class DayEnd { Next, Sold, Decided };

// The state of one pass: the cash left, the levels, the box reached, and the results it fills.
class TradePass {
 public:
  TradePass(const BackTestInput& in, PassMode mode, const BackTestOptions& options, BackTestResults& results,
            std::string& log)
      : in_(in),
        r_(results),
        log_(log),
        s_(in.stock.series),
        bl_(in.found.boxes),
        boxCount_(countOf(bl_)),
        mode_(mode),
        quiet_(options.batch),
        live_(options.live),
        rsCheck_(options.positiveRS),
        buyMode_(buyModeOf(in.config.buyMode)),
        stopLossLimit_(options.stopLossLimit.value_or(in.config.stopLossLimit)),
        rsDays_(options.rsDays.value_or(in.config.rsDayCurr)),
        dayCount_(in.dayCount),
        lineStart_(dayCount_) {}

  int run(int startDay);

 private:
  bool findTradedBox(int startDay);
  int setOpeningLevels();
  bool newBoxStartsToday(int day) const;
  DayEnd bounceStep(int day);
  DayEnd boxTopsStep(int day);
  void advance(int day);
  void settle();
  int finish(int day);

  void buy(int day, double price);
  void sell(int day, double price, TradeEnd end);
  void turnSignalOn(int day);
  void switchOff(int day);
  bool rsRising(int day) const { return rsConditionMet(in_, day, rsCheck_, rsDays_); }
  void levelLine(int fromDay, int toDay, double price);
  void tradeMark(int day, TradeMark kind);
  template <class... Parts>
  void say(const Parts&... parts) {
    logtext::say(log_, quiet_, parts...);
  }

  const BackTestInput& in_;
  BackTestResults& r_;
  std::string& log_;
  const PriceSeries& s_;
  const BoxList& bl_;
  const int boxCount_;
  const PassMode mode_;
  const bool quiet_, live_, rsCheck_;
  const BuyMode buyMode_;
  const double stopLossLimit_;
  const int rsDays_;
  const int dayCount_;

  int box_ = 0;  // the traded box, then the next box the days reach
  int cash_ = kStartCash;
  bool canBuy_ = true;  // one box-tops buy per box
  double stopBuy_ = 0;
  double stopLoss_ = 0;
  int lineStart_;  // the stop-buy line a live pass draws
  int lineEnd_ = -1;
};

int TradePass::run(int startDay) {
  r_.totalSold = r_.totalBought = 0;
  r_.sharesHeld = 0;
  r_.buySignalOn = false;
  r_.belowStopLoss = false;
  // No pattern ends the cycles (0, as a holding does): a newer start admits only a subset of
  // these boxes, and returning an older day would make the next cycle trade them again.
  if (!findTradedBox(startDay)) {
    say("Sufficient boxes not found. Not taking any action.");
    return finish(0);
  }
  // The days run from the one before the traded box's bottom towards the latest day.
  int day = setOpeningLevels();
  for (; day >= 0; --day) {
    if (newBoxStartsToday(day)) canBuy_ = true;
    DayEnd end = bounceStep(day);
    if (end == DayEnd::Next) end = boxTopsStep(day);
    if (end == DayEnd::Decided) return 0;
    if (end == DayEnd::Sold) break;
    advance(day);
  }
  settle();
  return finish(day);
}

// Pyramiding: the first box, left before startDay (or open), whose successor's bottom is not
// more than the stop-loss distance below its own; the pass trades the successor. Zorvane: the
// first box from the breakout of the first Zorvane on that was left upwards (or is open).
bool TradePass::findTradedBox(int startDay) {
  const int boxCount = boxCount_;
  if (mode_ == PassMode::Pyramiding) {
    for (int k = 0; k <= boxCount - 2; ++k) {
      if (!(bl_[k].endDay == -1 || bl_[k].endDay <= startDay)) continue;
      const int j = k + 1;
      if (s_.lows[bl_[j].bottomDay] + stopLossLimit_ > s_.lows[bl_[k].bottomDay]) {
        say("Pyramiding boxes found on ", DayDate{s_.dates[bl_[k].topDay]}, " - ", DayDate{s_.dates[bl_[j].topDay]},
            ",", Num{s_.lows[bl_[k].bottomDay]});
        box_ = j;
        return true;
      }
    }
    return false;
  }
  if (countOf(in_.found.zorvanes) < 1) return false;
  for (int k = 0; k < boxCount; ++k) {
    if (bl_[k].topDay <= in_.found.zorvanes[0].breakoutDay && bl_[k].brokenUp == 1) {
      say("First box found on ", DayDate{s_.dates[bl_[k].topDay]}, " - ", Num{s_.highs[bl_[k].topDay]}, ",",
          Num{s_.lows[bl_[k].bottomDay]});
      if (in_.overlays) in_.overlays->boxHighlight(k);
      box_ = k;
      return true;
    }
  }
  return false;
}

// A stop buy an eighth above the traded box's top, a stop loss the stop-loss distance below its
// bottom (never below 0). Returns the first day the pass looks at.
int TradePass::setOpeningLevels() {
  const int top = bl_[box_].topDay;
  stopBuy_ = s_.highs[top] + kEighth;
  stopLoss_ = s_.lows[bl_[box_].bottomDay] - stopLossLimit_;
  if (stopLoss_ < 0) stopLoss_ = 0;
  levelLine(top, bl_[box_].endDay, stopLoss_);
  const int buyDay = bl_[box_].bottomDay - 1;
  if (rsRising(buyDay)) {
    r_.buySignalOn = true;
    lineStart_ = buyDay;
    r_.signalDate = s_.dates[buyDay];
  }
  if (buyMode_ == BuyMode::BoxTops) say("Buy signal set at - ", Num{stopBuy_});
  if (live_) {
    r_.buySignalOn = true;
    lineStart_ = buyDay;
    r_.signalDate = s_.dates[buyDay];
    say("Found a buy position, turning on buy on ", DayDate{s_.dates[buyDay]});
  }
  say("Sell signal set at - ", Num{stopLoss_});
  return buyDay;
}

// The next box starts on the day the previous one was left: it may be bought again.
bool TradePass::newBoxStartsToday(int day) const {
  return box_ >= 1 && box_ < boxCount_ && day == bl_[box_ - 1].endDay && day == bl_[box_].topDay;
}

// Bounce: buy at the close of a day whose previous day's low is the lowest of the three days
// before it. Days too close to the oldest loaded day cannot be tested, nor can a day without a
// positive close (the buy divides by it). A live pass only learns that the signal has passed.
DayEnd TradePass::bounceStep(int day) {
  if (buyMode_ != BuyMode::Bounce || cash_ < 1 || !(day + 3 < s_.rowCount) || !(s_.closes[day] > 0)) {
    return DayEnd::Next;
  }
  if (!(s_.lows[day + 1] <= s_.lows[day] && s_.lows[day + 1] <= s_.lows[day + 2] &&
        s_.lows[day + 1] <= s_.lows[day + 3]))
    return DayEnd::Next;
  if (live_) {
    switchOff(day);
    say("Price above stopbuy, turning off buy on ", DayDate{s_.dates[day]});
    return DayEnd::Decided;
  }
  say("Found a bounce on ", DayDate{s_.dates[day]});
  buy(day, s_.closes[day]);
  return DayEnd::Next;
}

// Box tops: buy at the stop buy once a day's high crosses it (once per box, with the RS
// condition), sell the whole holding once a day's low falls below the stop loss. A live pass
// ends its signal on either crossing instead.
DayEnd TradePass::boxTopsStep(int day) {
  if (buyMode_ != BuyMode::BoxTops) return DayEnd::Next;
  const Date date = s_.dates[day];
  if (live_) {
    if (s_.highs[day] <= stopBuy_) {
      if (s_.lows[day] < stopLoss_) {
        switchOff(day);
        r_.belowStopLoss = true;
        say("Price below stoploss turning off buy on ", DayDate{date});
        return DayEnd::Decided;
      }
    } else if (rsRising(day)) {
      switchOff(day);
      say("Price above stopbuy, turning off buy on ", DayDate{date});
      return DayEnd::Decided;
    } else {
      say("Skipped buy signal on ", DayDate{date}, " because RS condition not met");
    }
    return DayEnd::Next;
  }
  if (s_.highs[day] > stopBuy_ && cash_ >= 1 && canBuy_) {
    if (rsRising(day))
      buy(day, stopBuy_);
    else
      say("Skipped buy signal on ", DayDate{date}, " because RS condition not met");
    return DayEnd::Next;
  }
  if (r_.sharesHeld <= 0) return DayEnd::Next;
  if (s_.opens[day] < stopLoss_) {
    sell(day, s_.opens[day], TradeEnd::GapDown);  // a gap down sells at the open
    return DayEnd::Sold;
  }
  if (s_.lows[day] < stopLoss_) {
    sell(day, stopLoss_, TradeEnd::StopLoss);
    return DayEnd::Sold;
  }
  return DayEnd::Next;
}

// On the top day of the next box: a new stop buy while cash is left, the stop loss raised under
// its bottom (never lowered). A box whose top the days have passed is skipped.
void TradePass::advance(int day) {
  const int boxCount = boxCount_;
  if (box_ < boxCount && day == bl_[box_].topDay) {
    const int top = bl_[box_].topDay;
    const double bottom = s_.lows[bl_[box_].bottomDay];
    say("New box found on ", DayDate{s_.dates[top]}, " - ", Num{s_.highs[top]}, ",", Num{bottom});
    canBuy_ = true;
    if (cash_ > 0) {
      stopBuy_ = s_.highs[top] + kEighth;
      if (buyMode_ == BuyMode::BoxTops) say("Buy signal set at - ", Num{stopBuy_});
      if (live_) turnSignalOn(day);
    }
    const double raised = bottom - stopLossLimit_;
    if (raised > stopLoss_) {
      stopLoss_ = raised < 0 ? 0 : raised;
      levelLine(top, bl_[box_].endDay, stopLoss_);
      say("Sell signal set at - ", Num{stopLoss_});
    }
    box_ += 1;
  }
  if (box_ < boxCount && day < bl_[box_].topDay) box_ += 1;
}

// Shares still held are valued at the latest close.
void TradePass::settle() {
  if (r_.totalSold <= 0) {
    const double worth = s_.rowCount > 0 ? r_.sharesHeld * s_.closes[0] : 0;
    say("Holding shares worth ", Money{worth});
    r_.totalSold = worth;
    if (in_.trades && s_.rowCount > 0) in_.trades->holdingEnded(0, s_.dates[0], s_.closes[0], TradeEnd::EndOfData);
  }
  say("Profit/Loss = ", Money{r_.totalSold - r_.totalBought});
}

// The levels the pass ended with; a live pass draws its stop-buy line. Returns the day of the
// sale (or of the end), 0 when the days ran out.
int TradePass::finish(int day) {
  if (live_) levelLine(lineStart_, lineEnd_, stopBuy_);
  r_.lastStopBuy = stopBuy_;
  r_.lastStopLoss = stopLoss_;
  return day >= 1 ? day : 0;
}

// A tranche of the start cash at price.
void TradePass::buy(int day, double price) {
  const int shares = sharesFor(price);
  say("Bought ", Whole{shares}, " at ", Num{price}, " on ", DayDate{s_.dates[day]});
  r_.sharesHeld += shares;
  cash_ -= kTranche;
  canBuy_ = false;
  r_.totalBought += shares * price;
  r_.tradeCount += 1;
  tradeMark(day, TradeMark::Buy);
  if (in_.trades) in_.trades->tradeBought(day, s_.dates[day], price, shares, mode_);
}

void TradePass::sell(int day, double price, TradeEnd end) {
  say("Sold ", Whole{r_.sharesHeld}, " at ", Num{price}, " on ", DayDate{s_.dates[day]});
  if (in_.trades) in_.trades->holdingEnded(day, s_.dates[day], price, end);
  r_.totalSold += r_.sharesHeld * price;
  r_.sharesHeld = 0;
  tradeMark(day, TradeMark::Sell);
  r_.tradeCount += 1;
}

void TradePass::turnSignalOn(int day) {
  r_.buySignalOn = true;
  r_.signalDate = s_.dates[day];
  say("Found a buy position, turning on buy on ", DayDate{s_.dates[day]});
}

void TradePass::switchOff(int day) {
  lineEnd_ = day;
  r_.buySignalOn = false;
  levelLine(lineStart_, lineEnd_, stopBuy_);
}

void TradePass::levelLine(int fromDay, int toDay, double price) {
  if (in_.overlays) in_.overlays->levelLine(fromDay, toDay, price);
}

void TradePass::tradeMark(int day, TradeMark kind) {
  if (in_.overlays) in_.overlays->tradeMark(day, kind, mode_);
}

}  // namespace

void appendLog(std::string& log, std::string_view text, bool quiet) {
  if (quiet) return;
  log += text;
  log += "\r\n";
}

BuyMode buyModeOf(int setting) {
  if (setting == 1) return BuyMode::BoxTops;
  if (setting == 2) return BuyMode::Bounce;
  return BuyMode::None;
}

bool rsConditionMet(const BackTestInput& in, int day, bool enabled, int rsDays) {
  if (!enabled || !in.index.indexAvailable) return true;
  const int later = day + rsDays;
  if (!(later < in.stock.series.rowCount)) return false;
  const auto days = static_cast<int>(in.stock.rs.rsValues.size());
  if (day < 0 || later < 0 || day >= days || later >= days) return false;  // a negative day count setting
  const double now = in.stock.rs.rsValues[static_cast<size_t>(day)];
  const double before = in.stock.rs.rsValues[static_cast<size_t>(later)];
  // A day the index does not reach has no RS: met, as without an index.
  if (!hasRS(now) || !hasRS(before)) return true;
  return now > before;
}

int simulateTrades(const BackTestInput& in, int startDay, PassMode mode, const BackTestOptions& options,
                   BackTestResults& results, std::string& log) {
  return TradePass(in, mode, options, results, log).run(startDay);
}

}  // namespace zv
