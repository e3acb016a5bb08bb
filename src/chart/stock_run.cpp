// Handing a run's parts to the algorithms.
#include "chart/stock_run.h"

namespace zv {

void analyseBoxes(StockRun& ctx, bool draw) {
  const PriceSeries& s = ctx.stock.series;
  analyseBoxes(s, searchSpan(ctx.view.viewLength, s), ctx.found, draw ? ctx.overlays : nullptr);
}

BackTestInput backTestInput(const StockRun& ctx, const BackTestSinks& sinks) {
  return {*ctx.config, *ctx.index, ctx.stock, ctx.found, ctx.view.dayCount, ctx.overlays, sinks.trades, sinks.memo};
}

void backTest(StockRun& ctx, const BackTestOptions& options, const BackTestSinks& sinks) {
  if (options.positiveRS) ensureRelativeStrength(ctx);
  backTest(backTestInput(ctx, sinks), options, ctx.results, ctx.log, ctx.report);
}

void writeResultRow(StockRun& ctx, Catalyst catalyst) {
  writeResultRow(ctx.report, ctx.stock.series.stockSymbol, resultRowOf(ctx.results, catalyst));
}

bool prepareStock(StockRun& ctx, const std::string& symbol) {
  if (!openSymbol(ctx, symbol)) return false;
  setViewWindow(ctx.view, ctx.stock.series, ctx.config->currentView);
  analyseBoxes(ctx, ctx.config->enableGraphUpdate);
  ctx.view.bottomText += ctx.found.lastBoxText;
  return true;
}

}  // namespace zv
