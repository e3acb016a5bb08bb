// The back-test entry and its two strategies.
#pragma once
#include <string>

namespace zv {

struct AnalysisContext;

// Batch totals, reset by the batch run before each RunBatch; writeResultRow adds to them.
struct BatchTotals {
  double totalGains = 0;
  double totalLosses = 0;
  int winningStocks = 0;
  int losingStocks = 0;
  int totalTrades = 0;
};

// Back-tests the stock in ctx (read, view set, analyseBoxes run). Not batch: ctx.log is
// replaced by the buy-mode line and the commentary. Batch and not live: one result row is
// appended to ctx.batchResults.
void backTest(AnalysisContext& ctx, bool batch, bool live, bool bZorvaneEnabled,
              bool bUnusualvolumeEnabled, bool bPositiveRSEnabled);
bool tryZorvane(AnalysisContext& ctx, bool quiet, bool live, bool rsCheck);
void tryPyramiding(AnalysisContext& ctx, bool quiet, bool live, bool rsCheck);
// catalyst 1 or 3 "Pyramiding Boxes", 2 "Zorvane".
void writeResultRow(AnalysisContext& ctx, int catalyst);

}  // namespace zv
