// Handing a run's parts to the algorithms.
#include "chart/stock_run.h"

#include <utility>

namespace zv {

void analyseBoxes(StockRun& ctx, bool draw) {
  const PriceSeries& s = ctx.stock.series;
  // The search span comes from the view, so the view window must be set for this series before the
  // call.
  analyseBoxes(s, searchSpan(ctx.view.viewLength, s), ctx.found, draw ? ctx.overlays : nullptr);
}

BackTestInput backTestInput(const StockRun& ctx, const BackTestSinks& sinks) {
  return {*ctx.config, *ctx.index, ctx.stock, ctx.found, ctx.view.dayCount, ctx.overlays, sinks.trades, sinks.memo};
}

void backTest(StockRun& ctx, const BackTestOptions& options, const BackTestSinks& sinks) {
  // Comes before the input is gathered, so the back-test reads the updated relative strength.
  if (options.positiveRS) ensureRelativeStrength(ctx);
  backTest(backTestInput(ctx, sinks), options, ctx.results, ctx.log, ctx.report);
}

void writeResultRow(StockRun& ctx, Catalyst catalyst) {
  writeResultRow(ctx.report, ctx.stock.series.stockSymbol, resultRowOf(ctx.results, catalyst));
}

void showPrepared(StockRun& ctx, PreparedStock prepared) {
  // Stock and boxes move in first, because the view window is computed from the run's own series.
  ctx.stock = std::move(prepared.stock);
  ctx.found = std::move(prepared.found);
  setViewWindow(ctx.view, ctx.stock.series, ctx.config->currentView);
  // Appended last: setViewWindow rewrites bottomText from the start.
  ctx.view.bottomText += ctx.found.lastBoxText;
}

}  // namespace zv
