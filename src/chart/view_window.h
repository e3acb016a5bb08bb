// The view window over a stock: the days the chart shows, where it puts them, their labels and
// the status text.
#pragma once
#include <array>
#include <string>

#include "analysis/view_span.h"

namespace zv {

struct PriceSeries;
struct StockData;

// The days the chart shows and where it puts them, and the status text under it.
struct ViewWindow : ViewSpan {
  std::array<std::string, 11> dateLabels;
  std::string bottomText;
};

// The column of day (day 0 the latest) on the chart's day axis.
inline int dayPosition(const ViewWindow& view, int day) { return view.dayCount - day + view.centringOffset; }

// dayCount and the date labels of series for the setting currentView (1..5; other values change
// nothing).
void computeViewWindow(ViewWindow& view, const PriceSeries& series, int currentView);
// What ShowView computes before drawing: computeViewWindow, setViewSpan and bottomText up to
// " Last Box : ".
void setViewWindow(ViewWindow& view, const PriceSeries& series, int currentView);

// What the status bar says of the stock read when its RS (shown: showRS) paired days with index
// rows of other dates; empty when it did not.
std::string rsPairingStatusText(const StockData& stock, bool showRS);

}  // namespace zv
