/*
 * Turns one stock's back-test result into a signal and builds the live scan's text. liveSignalOf
 * reads the results, and its signal, or null when there is none, goes to appendLiveSignalLine for
 * the line under livePassHeading's columns.
 */
#include "backtest/live_trading.h"

#include "analysis/simulation.h"
#include "common/text_forms.h"
#include "settings/config.h"

namespace zv {

void appendLiveSignalLine(std::string& out, const std::string& symbol, const BuySignal* signal) {
  out += symbol;
  if (!signal) {
    out += "\tSkip\r\n";
    return;
  }
  out += "\tBuy\t" + formatShortDate(signal->signalDate) + "\t" + formatGeneral(signal->stopBuy) + "\t" +
         formatGeneral(signal->stopLoss) + kCrLf;
}

std::optional<BuySignal> liveSignalOf(const std::string& symbol, const BackTestResults& r, int step) {
  // The date and levels are read only while the signal is on; without it the stock gets a Skip
  // line.
  if (!r.buySignalOn) return std::nullopt;
  return BuySignal{symbol, step, r.signalDate, r.lastStopBuy, r.lastStopLoss};
}

std::string liveHeading(const SweepRanges& ranges, const std::string& incFile) {
  // No blank follows "starting", because the range text begins with one.
  return "Live Testing " + incFile + " for stoploss settings starting" + stopLossRangeText(ranges) + kCrLf +
         " for RS settings starting" + rsDaysRangeText(ranges) + kCrLf + separatorLine();
}

std::string livePassHeading(const Config& config, bool bPositiveRSEnabled, const std::string& incFile, DateTime now) {
  std::string line62 = repeatChar('-', 62) + kCrLf;
  return "Starting Live Trading on " + formatDateTime(now) + " for " + incFile + kCrLf + separatorLine() +
         rsCheckLine(bPositiveRSEnabled) + unusualVolumeLine(config) + buyModeLine(config) + separatorLine() + line62 +
         kLiveColumnHeader + kCrLf + line62;
}

}  // namespace zv
