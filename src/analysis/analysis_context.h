// One analysis context: a stock's series, its derived lists, the view window, the chart
// state and the back-test results. The main window owns one; every scan, batch and live run
// works on contexts of its own.
#pragma once
#include <array>
#include <string>

#include "analysis/backtest.h"
#include "analysis/boxes.h"
#include "analysis/price_series.h"
#include "analysis/relative_strength.h"
#include "analysis/simulation.h"
#include "chart/chart.h"
#include "settings/config.h"

namespace zv {

// The days the chart shows and where it puts them.
struct ViewWindow {
  int dayCount = 0;    // days shown
  int Difference = 0;  // centring offset for a series shorter than the view
  std::array<std::string, 11> dateLabels;
};

struct AnalysisContext {
  AnalysisContext(Config& config, const IndexSeries& index) : config(&config), index(&index) {}

  Config* config;             // the settings this context reads (and, for sweeps, writes)
  const IndexSeries* index;   // read once at start-up, shared read-only
  Surface* surface = nullptr; // null: nothing is drawn, every result is the same
  bool showOpen = true;       // draw the opening ticks

  PriceSeries series;
  RSSeries rs;
  BoxList boxes;
  ZorvaneList zorvanes;
  int viewLength = 0;
  bool unusualVolumeFound = false;

  ViewWindow view;
  std::string bottomText;
  ChartState chart;

  BackTestResults results;
  BatchTotals totals;
  std::string log;           // the back-test window's text (CR LF line ends)
  std::string batchResults;  // result rows appended by writeResultRow (CR LF line ends)

  std::string readBuffer;    // reused by every file read of this context
};

}  // namespace zv
