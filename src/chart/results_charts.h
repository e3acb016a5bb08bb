// The pictures of a back-test's results on the chart surface: the sweep's heat map and the equity
// curve. Both fit the surface's size and draw in the colours they are given.
#pragma once
#include <string>
#include <vector>

#include "analysis/result_figures.h"
#include "chart/surface.h"

namespace zv {

struct ResultsColours {
  Colour background = rgb(255, 255, 255);
  Colour text = rgb(0, 0, 0);
  Colour axis = rgb(128, 128, 128);
};

// Where the grid lies on a surface of the size given.
struct HeatMapLayout {
  int left = 0, top = 0, cellWidth = 0, cellHeight = 0;
  int legendLeft = 0;
};
HeatMapLayout layoutHeatMap(const HeatMap& map, int width, int height);
// The step whose cell holds (x, y), or -1.
int heatMapCellAt(const HeatMap& map, const HeatMapLayout& layout, int x, int y);
// What a cell's tool tip says: "Step 3: stop loss 0.5, RS days 10: (987.97)".
std::string heatMapCellText(const HeatMap& map, int step);
// Red below 0, green above, fading to a neutral grey at 0; scale is the largest magnitude.
Colour divergingColour(double value, double scale);
void drawHeatMap(Surface& surface, const HeatMap& map, const ResultsColours& colours);

void drawEquityCurve(Surface& surface, const std::vector<EquityPoint>& points, const ResultsColours& colours);

// Money as the pictures label it: whole dollars with a sign and digit groups ("-1,234").
std::string moneyLabel(double v);

}  // namespace zv
