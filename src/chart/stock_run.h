// One stock's run: its series and relative strength, what the box pass and the back-test found,
// the view window the chart shows it in, the report's rows, the log and the read buffer. The main
// window owns one; every scan, batch and live run works on runs of its own. The algorithms take
// the parts they read; the functions here hand them over.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "analysis/backtest.h"
#include "analysis/boxes.h"
#include "analysis/overlay_sink.h"
#include "analysis/price_series.h"
#include "analysis/relative_strength.h"
#include "analysis/simulation.h"
#include "analysis/stock_data.h"
#include "analysis/trade_sink.h"
#include "chart/view_window.h"
#include "settings/config.h"

namespace zv {

// One stock's run (was AnalysisContext).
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

// Where a back-test's trades go as they happen, and the unusual-volume answers it may keep for
// the series (a sweep runs its steps on one series); null: none recorded, none kept.
struct BackTestSinks {
  TradeSink* trades = nullptr;
  UnusualVolumeMemo* memo = nullptr;
};

// What a back-test of the stock in ctx reads: the days its view shows.
BackTestInput backTestInput(const StockRun& ctx, const BackTestSinks& sinks = {});

// backTest of the stock in ctx (read, view set, analyseBoxes run) into its results and log, its
// relative strength computed first when options.positiveRS; a result row goes to its report.
void backTest(StockRun& ctx, const BackTestOptions& options, const BackTestSinks& sinks = {});

// writeResultRow of the row of the run's results into its report.
void writeResultRow(StockRun& ctx, Catalyst catalyst);

// Reads symbol into ctx the way every list walk does: openSymbol; then the view window (nothing
// is drawn), the box pass (reported to ctx.overlays when the setting enableGraphUpdate is on)
// and bottomText with lastBoxText appended.
// False when the file could not be read (nothing else was done).
bool prepareStock(StockRun& ctx, const std::string& symbol);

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

// Watches the stocks a walk over a list reads (the desktop shows some of them), on the walk's
// threads. The walk computes every stock alike, watched or not.
class StockWatch {
 public:
  virtual ~StockWatch() = default;
  // Before a walk, on its calling thread: one watch may see several walks in turn.
  virtual void walkStarted() = 0;
  // Stock i (list position) was just read into ctx and its job runs next: where the job's
  // overlays go until jobDone (null: nowhere, and no jobDone).
  virtual OverlaySink* stockRead(StockRun& ctx, int i) = 0;
  // The job of stock i, given a sink by stockRead, returned (ended) or threw.
  virtual void jobDone(StockRun& ctx, int i, bool ended) = 0;
  // After the walk over symbols, on the walk's calling thread.
  virtual void walkEnded(const std::vector<std::string>& symbols, const Config& config, const IndexSeries& index) = 0;
};

}  // namespace zv
