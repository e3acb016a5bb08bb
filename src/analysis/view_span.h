// The days a view of a stock covers: what the box pass searches and a back-test runs over. The
// chart's view window adds its labels and status text.
#pragma once

namespace zv {

struct PriceSeries;

struct ViewSpan {
  int dayCount = 0;        // days shown
  int centringOffset = 0;  // Difference: the shift of a series shorter than the view
  int viewLength = 0;      // the chart's width in days, and the days the box searches cover
};

// The span of series under the setting currentView: dayCount and viewLength from the view table
// (1..5; other values leave them), then centringOffset and dayCount for a series shorter than
// the view.
void setViewSpan(ViewSpan& span, const PriceSeries& series, int currentView);

}  // namespace zv
