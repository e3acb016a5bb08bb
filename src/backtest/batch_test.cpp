/*
 * Words the batch report's heading, step summaries and closing block, and saves finished text. The
 * string builders depend on their arguments alone and share no state, so a sweep can make the
 * summaries of different steps on several threads. Report lines end in CR LF here; a sweep whose
 * sink takes LF converts the pieces afterwards.
 */
#include "backtest/batch_test.h"

#include "common/text_forms.h"
#include "platform/file_system.h"
#include "settings/config.h"

namespace zv {

namespace {

std::string line51(char c) { return repeatChar(c, 51) + kCrLf; }

}  // namespace

std::string errorRow(const std::string& symbol) { return symbol + "\tError opening stock file " + kCrLf; }

// The range texts bring their own leading blank, so a line reads "Stoploss settings starting from
// 1 to 2 with a step of 0.5".
std::string batchHeading(const Config& config, const SweepRanges& ranges, const std::string& incFile) {
  return "Batch Testing " + incFile + kCrLf + "Stoploss settings starting" + stopLossRangeText(ranges) + kCrLf +
         "RS settings starting" + rsDaysRangeText(ranges) + kCrLf + separatorLine() + buyModeLine(config) +
         separatorLine();
}

// The stop loss and RS days are read from config, so the caller must pass a copy that already
// holds the step's values, not the settings the sweep began with.
std::string batchSummary(const Config& config, bool bPositiveRSEnabled, const std::string& incFile,
                         const BatchTotals& t) {
  auto amount = [](double v) { return formatFixed(v, 2, true, true); };
  std::string s;
  s += line51('-');
  s += "Stop loss is " + formatFixed(config.stopLossLimit, 3, true, true) + "$ below bottom" + kCrLf;
  s += "RS Day Comparison is for " + std::to_string(config.rsDayCurr) + " before today" + kCrLf;
  s += rsCheckLine(bPositiveRSEnabled);
  s += unusualVolumeLine(config);
  s += line51('-');
  s += "Filter = " + incFile + kCrLf;
  s += line51('-');
  s += "Profit Making Stocks = " + std::to_string(t.winningStocks) + kCrLf;
  s += "Loss Making Stocks = " + std::to_string(t.losingStocks) + kCrLf;
  s += "Total Trades = " + std::to_string(t.totalTrades) + kCrLf;
  s += "Profitable Trades = " + amount(t.totalGains) + kCrLf;
  s += "Losing Trades = " + amount(t.totalLosses) + kCrLf;
  // The losses are added, not subtracted, so they must arrive as negative amounts: gains of 500
  // and losses of -200 give 300.
  s += "Total Profit/Loss = " + amount(t.totalGains + t.totalLosses) + kCrLf;
  s += line51('-');
  s += line51('=');
  return s;
}

std::string maximumProfitBlock(double best, double bestStopLoss, int bestDays) {
  // Both in the plain number form (a loss with a minus), not the money form of the rows.
  return std::string(kCrLf) + kCrLf + kCrLf + line51('*') + "Maximum profit = " + formatFixed(best, 2, true, false) +
         " with a stoploss setting " + formatFixed(bestStopLoss, 2, true, false) +
         "$ below box bottom and RS comparison at " + std::to_string(bestDays) + " days." + kCrLf + line51('*');
}

std::string stepCountCaption(int k, int n) { return "Step " + std::to_string(k) + " of " + std::to_string(n); }
std::string stockCountCaption(int i, int n) { return std::to_string(i) + "/" + std::to_string(n); }

std::string saveIncText(const std::string& collectedSymbols) { return collectedSymbols; }
std::string saveResultsText(const std::string& results) { return results + kCrLf; }

bool saveReportFile(const std::filesystem::path& file, const std::string& text, std::string* error) {
  return writeFileAtomic(file, text, error);
}

}  // namespace zv
