// The view window over a stock: the days the chart shows, where it puts them, their labels and
// the status text.
#pragma once
#include <array>
#include <string>

namespace zv {

struct PriceSeries;
struct StockData;

// The days the chart shows and where it puts them, and the status text under it.
struct ViewWindow {
  int dayCount = 0;        // days shown
  int centringOffset = 0;  // Difference: the shift of a series shorter than the view
  int viewLength = 0;      // the chart's width in days, and the days the box searches cover
  std::array<std::string, 11> dateLabels;
  std::string bottomText;
};

// The column of day (day 0 the latest) on the chart's day axis.
inline int dayPosition(const ViewWindow& view, int day) { return view.dayCount - day + view.centringOffset; }

// dayCount and the date labels of series for the setting currentView (1..5; other values change
// nothing).
void computeViewWindow(ViewWindow& view, const PriceSeries& series, int currentView);
// What ShowView computes before drawing: computeViewWindow, viewLength, centringOffset and dayCount
// for short series, bottomText up to " Last Box : ".
void setViewWindow(ViewWindow& view, const PriceSeries& series, int currentView);

// What the status bar says of the stock read when its RS (shown: showRS) paired days with index
// rows of other dates; empty when it did not.
std::string rsPairingStatusText(const StockData& stock, bool showRS);

}  // namespace zv
