// Handing a context's parts to the algorithms.
#include "analysis/analysis_context.h"

namespace zv {

// With draw false the sink passed on is null, so the boxes are still searched for but nothing is
// shown.
void analyseBoxes(AnalysisContext& ctx, bool draw) {
  analyseBoxes(ctx.stock.series, searchSpan(ctx.view.viewLength, ctx.stock.series), ctx.found,
               draw ? ctx.overlays : nullptr);
}

BackTestInput backTestInput(const AnalysisContext& ctx) {
  return {*ctx.config,       *ctx.index,   ctx.stock,  ctx.found,
          ctx.view.dayCount, ctx.overlays, ctx.trades, ctx.unusualVolumeMemo};
}

// Relative strength is brought up to date before the run that filters on it; a run that returns no
// row writes none.
void backTest(AnalysisContext& ctx, const BackTestOptions& options) {
  if (options.positiveRS) ensureRelativeStrength(ctx);
  if (auto row = backTest(backTestInput(ctx), options, ctx.results, ctx.log)) writeResultRow(ctx, *row);
}

// Call once per row: a second call would append the text and count the row in the totals again.
void writeResultRow(AnalysisContext& ctx, const ResultRow& row) {
  appendResultRow(ctx.batchResults, ctx.stock.series.stockSymbol, row);
  addResultRow(ctx.totals, row);
  ctx.lastRow = row;
}

// Builds the row from ctx.results, so these must be filled first.
void writeResultRow(AnalysisContext& ctx, Catalyst catalyst) {
  writeResultRow(ctx, resultRowOf(ctx.results, catalyst));
}

}  // namespace zv
