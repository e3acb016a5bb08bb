// One trade simulation pass over the loaded stock, and its shared results.
#pragma once
#include <string>
#include <string_view>

#include "analysis/backtest.h"
#include "analysis/boxes.h"
#include "analysis/overlay_sink.h"
#include "analysis/price_series.h"
#include "analysis/relative_strength.h"
#include "analysis/stock_data.h"
#include "analysis/trade_sink.h"
#include "common/date.h"
#include "settings/config.h"

namespace zv {

// The cash each stock's passes start with (two tranches of half of it).
inline constexpr int kStartCash = 10000;

// Results of the passes and of the back-test entry.
struct BackTestResults {
  double totalBought = 0;
  double totalSold = 0;
  int sharesHeld = 0;
  int tradeCount = 0;
  bool buySignalOn = false;
  Date signalDate{};
  bool belowStopLoss = false;
  double lastStopBuy = 0;
  double lastStopLoss = 0;
  double profitLoss = 0;
  int tradedCycles = 0;
};

// The setting buyMode: 1 buys when a box top is crossed, 2 on a bounce off the previous low; any
// other value buys nothing.
enum class BuyMode { BoxTops = 1, Bounce = 2, None = 0 };
BuyMode buyModeOf(int setting);
// The name the logs and reports give the setting: "BoxTops" for 1, else "Bounce".
inline const char* buyModeName(int setting) { return setting == 1 ? "BoxTops" : "Bounce"; }

// What a pass trades: the boxes from a surge or a given day on, or the first box of a Zorvane.
enum class PassMode { Pyramiding = 1, Zorvane = 2 };

// What a back-test of one stock reads, and where it reports what happens as it runs.
struct BackTestInput {
  const Config& config;
  const IndexSeries& index;
  const StockData& stock;  // its RS computed when the RS check is on
  const BoxAnalysis& found;
  int dayCount;  // the days simulated, day dayCount the oldest (a chart's: the days it shows)
  OverlaySink* overlays = nullptr;
  TradeSink* trades = nullptr;
  UnusualVolumeMemo* memo = nullptr;  // findUnusualVolume's answers kept for stock.series; null: none
};

// Where a back-test's trades go as they happen, and the unusual-volume answers it may keep for
// the series (a sweep runs its steps on one series); null: none recorded, none kept.
struct BackTestSinks {
  TradeSink* trades = nullptr;
  UnusualVolumeMemo* memo = nullptr;
};

// One pass with options.batch as quiet, options.live, options.positiveRS as the RS check; its
// commentary goes to log unless quiet. Returns the day of the sale, or 0.
int simulateTrades(const BackTestInput& in, int startDay, PassMode mode, const BackTestOptions& options,
                   BackTestResults& results, std::string& log);
// Whether the relative strength of day is above that of rsDays days before it (always when the
// check is off or no index was read).
bool rsConditionMet(const BackTestInput& in, int day, bool enabled, int rsDays);
// Unless quiet, appends text and CR LF to log.
void appendLog(std::string& log, std::string_view text, bool quiet);

}  // namespace zv
