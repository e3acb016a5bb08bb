// One stock on a chart: its series and relative strength, what the box pass and the back-test
// found, the view window the chart shows it in, the report's rows, the log and the read buffer.
// The main window and the command line own one; list walks work on prepared stocks of their own
// and fill one only to draw a stock. The algorithms take the parts they read; the functions here
// hand them over.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "analysis/backtest.h"
#include "analysis/boxes.h"
#include "analysis/overlay_sink.h"
#include "analysis/prepared_stock.h"
#include "analysis/price_series.h"
#include "analysis/relative_strength.h"
#include "analysis/simulation.h"
#include "analysis/stock_data.h"
#include "analysis/trade_sink.h"
#include "chart/view_window.h"
#include "settings/config.h"

namespace zv {

// One stock on a chart (was AnalysisContext).
struct StockRun {
  StockRun(const Config& config, const IndexSeries& index) : config(&config), index(&index) {}

  const Config* config;             // the settings this run reads
  const IndexSeries* index;         // read once at start-up, shared read-only
  OverlaySink* overlays = nullptr;  // where the overlays go (a chart); null: nothing is shown

  StockData stock;    // series, rs
  BoxAnalysis found;  // boxes, zorvanes, lastBoxText

  ViewWindow view;  // with viewLength and bottomText

  BackTestResults results;
  std::string log;    // the back-test window's text (CR LF line ends)
  ResultRows report;  // batchResults, totals, lastRow

  std::string readBuffer;  // reused by every file read of this run
};

// The run's relative strength for its series, paired as its settings say; computed again
// only when the series, the index or the pairing changed.
inline void ensureRelativeStrength(StockRun& ctx) { ensureRelativeStrength(ctx.stock, *ctx.index, *ctx.config); }

// openSymbol into the run's stock, with its read buffer.
inline bool openSymbol(StockRun& ctx, const std::string& symbol) {
  return openSymbol(ctx.stock, *ctx.config, *ctx.index, symbol, ctx.readBuffer);
}

// The box pass over the days the view shows; when draw, reported to the run's overlays.
void analyseBoxes(StockRun& ctx, bool draw);

// What a back-test of the stock in ctx reads: the days its view shows.
BackTestInput backTestInput(const StockRun& ctx, const BackTestSinks& sinks = {});

// backTest of the stock in ctx (read, view set, analyseBoxes run) into its results and log, its
// relative strength computed first when options.positiveRS; a result row goes to its report.
void backTest(StockRun& ctx, const BackTestOptions& options, const BackTestSinks& sinks = {});

// writeResultRow of the row of the run's results into its report.
void writeResultRow(StockRun& ctx, Catalyst catalyst);

// ctx showing what prepareStock read: its stock and boxes, the view window (nothing is drawn)
// and bottomText with lastBoxText appended.
void showPrepared(StockRun& ctx, PreparedStock prepared);

// The run's overlays go to sink while this lives, whatever is thrown.
class OverlaysOn {
 public:
  OverlaysOn(StockRun& ctx, OverlaySink* sink) : ctx_(ctx), old_(ctx.overlays) { ctx.overlays = sink; }
  ~OverlaysOn() { ctx_.overlays = old_; }
  OverlaysOn(const OverlaysOn&) = delete;
  OverlaysOn& operator=(const OverlaysOn&) = delete;

 private:
  StockRun& ctx_;
  OverlaySink* old_;
};

}  // namespace zv
