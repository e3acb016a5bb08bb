// The pieces of the live-trading scan's report: for every stock of a watch list, whether the box
// method gives a buy signal today, with the signal date and the stop-buy and stop-loss levels.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "backtest/sweep.h"
#include "common/date.h"

namespace zv {

struct BackTestResults;
struct Config;

// A stock at a buy signal at one step of the scan: the "Buy" line as data.
struct BuySignal {
  std::string symbol;
  int step = 0;  // the sweep step, from 0
  Date signalDate{};
  double stopBuy = 0;
  double stopLoss = 0;
};

inline constexpr const char* kLiveColumnHeader = "SYMBOL   ACTION      DATE    STOPBUY     STOPLOSS             ";

std::string liveHeading(const SweepRanges& ranges, const std::string& incFile);
// The stock's line of a pass after its back-test in signal mode, from its signal: Buy with the date and
// levels, or Skip (null).
void appendLiveSignalLine(std::string& out, const std::string& symbol, const BuySignal* signal);
// That line's signal, when the stock's results give one.
std::optional<BuySignal> liveSignalOf(const std::string& symbol, const BackTestResults& results, int step);
std::string livePassHeading(const Config& config, bool bPositiveRSEnabled, const std::string& incFile, DateTime now);

}  // namespace zv
