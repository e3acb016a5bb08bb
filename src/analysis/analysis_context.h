// One analysis context: a stock's series, its derived lists, the view window and the back-test
// results. The main window owns one; every scan, batch and live run works on contexts of its own.
#pragma once
#include <optional>
#include <string>

#include "analysis/backtest.h"
#include "analysis/boxes.h"
#include "analysis/overlay_sink.h"
#include "analysis/price_series.h"
#include "analysis/relative_strength.h"
#include "analysis/simulation.h"
#include "analysis/stock_view.h"
#include "analysis/trade_sink.h"
#include "settings/config.h"

namespace zv {

struct AnalysisContext {
  AnalysisContext(const Config& config, const IndexSeries& index) : config(&config), index(&index) {}

  const Config* config;             // the settings this context reads
  const IndexSeries* index;         // read once at start-up, shared read-only
  OverlaySink* overlays = nullptr;  // where the overlays go (a chart); null: nothing is shown
  TradeSink* trades = nullptr;      // where the trades go as they happen; null: none are recorded

  PriceSeries series;
  RSSeries rs;
  BoxList boxes;
  ZorvaneList zorvanes;
  std::string lastBoxText;  // "top,bottom" of the newest box; empty with no box
  int viewLength = 0;
  bool unusualVolumeFound = false;

  ViewWindow view;
  std::string bottomText;

  BackTestResults results;
  BatchTotals totals;
  std::string log;                   // the back-test window's text (CR LF line ends)
  std::string batchResults;          // result rows appended by writeResultRow (CR LF line ends)
  std::optional<ResultRow> lastRow;  // the row writeResultRow wrote last
  // findUnusualVolume's answers for this series, kept while a sweep runs its steps on it. Null: none kept.
  UnusualVolumeMemo* unusualVolumeMemo = nullptr;

  std::string readBuffer;  // reused by every file read of this context
};

// The context's relative strength for its series, paired as its settings say; computed again
// only when the series, the index or the pairing changed.
inline void ensureRelativeStrength(AnalysisContext& ctx) {
  ensureRelativeStrength(ctx.rs, ctx.series, *ctx.index, rsPairingOf(*ctx.config));
}

}  // namespace zv
