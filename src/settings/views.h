// The five views the setting currentView chooses: what the status bar calls each, the days it
// shows and how the chart grids and labels them.
#pragma once

namespace zv {

// View table: status prefix, days (viewLength - 1), grid columns, pen width, days between date
// labels, date label slots filled (from slot `labels` down to 1). view 1..5.
struct ViewInfo {
  const char* statusPrefix;
  int days;
  int gridColumns;
  int penWidth;
  int labelStep;
  int labels;
};
const ViewInfo* viewInfo(int view);  // nullptr outside 1..5

}  // namespace zv
