// One trade simulation pass over the loaded stock, and its shared results.
#pragma once
#include <string_view>

#include "analysis/backtest.h"
#include "common/date.h"

namespace zv {

struct AnalysisContext;

// The cash each stock's passes start with (two tranches of half of it).
inline constexpr int kStartCash = 10000;

// Results of the passes and of the back-test entry (one set per context).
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

// What a pass trades: the boxes from a surge or a given day on, or the first box of a Zorvane.
enum class PassMode { Pyramiding = 1, Zorvane = 2 };

// One pass with options.batch as quiet, options.live, options.positiveRS as the RS check.
// Returns the day of the sale, or 0.
int simulateTrades(AnalysisContext& ctx, int startDay, PassMode mode, const BackTestOptions& options);
// Whether the relative strength of day is above that of rsDays days before it (always when the
// check is off or no index was read).
bool rsConditionMet(const AnalysisContext& ctx, int day, bool enabled, int rsDays);
// Unless quiet, appends text and CR LF to the back-test log.
void appendLog(AnalysisContext& ctx, std::string_view text, bool quiet);

}  // namespace zv
