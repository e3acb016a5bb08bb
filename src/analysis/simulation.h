// One trade simulation pass over the loaded stock, and its shared results.
#pragma once
#include <string_view>

#include "common/date.h"

namespace zv {

struct AnalysisContext;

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

// mode 1 pyramiding boxes, 2 Zorvane. Returns the day of the sale, or 0.
int simulateTrades(AnalysisContext& ctx, int startDay, int mode, bool quiet, bool live, bool rsCheck);
bool rsConditionMet(const AnalysisContext& ctx, int day, bool enabled);
// Unless quiet, appends text and CR LF to the back-test log.
void appendLog(AnalysisContext& ctx, std::string_view text, bool quiet);

}  // namespace zv
