// Drawing the heat map and the equity curve with lines, outlines and text only.
#include "chart/results_charts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/text_forms.h"

namespace zv {

namespace {

// Four values fix the frame around the grid: layoutHeatMap takes this margin off the width at the
// left and off the height at the bottom, and half of it at the top.
constexpr int kMargin = 60;       // room for the axis labels
constexpr int kLegendWidth = 90;  // the scale beside the grid
constexpr int kCharWidth = 7;     // the surfaces' default font, near enough to centre labels

// Fills row by row with one-wide lines. Both corners are included, so callers pass the last row
// and column: a cell 20 high at y 30 ends at 49. The pen is left at width 1, which later outlines
// count on.
void fillRect(Surface& s, int x1, int y1, int x2, int y2, Colour c) {
  s.setPenWidth(1);
  for (int y = y1; y <= y2; ++y) s.line(x1, y, x2, y, c);
}

// Centres by the estimate of 7 units a character, not by textWidth: "Stop loss" has 9 characters,
// so it starts 63 / 2 = 31 left of cx. y is the top of the text.
void centredText(Surface& s, int cx, int y, const std::string& text, Colour c) {
  s.text(cx - static_cast<int>(text.size()) * kCharWidth / 2, y, text, c);
}

// An empty map, or one whose totals are all 0, gives 1, so the legend still spans a real range and
// zero cells come out neutral.
double largestMagnitude(const HeatMap& map) {
  double scale = 0;
  for (const auto& cell : map.cells) scale = std::max(scale, std::fabs(cell.total));
  return scale > 0 ? scale : 1;
}

// Black or white, whichever reads on the cell.
Colour labelColourOn(Colour c) {
  // The weights add up to 1000, so the sum runs from 0 to 255000 and the threshold lies about
  // halfway. The neutral 235 grey gives 235000 and gets black; the full red (200, 30, 30) gives
  // 80830 and gets white.
  return redOf(c) * 299 + greenOf(c) * 587 + blueOf(c) * 114 > 128000 ? rgb(0, 0, 0) : rgb(255, 255, 255);
}

void drawLegend(Surface& s, const HeatMapLayout& l, int gridHeight, double scale, const ResultsColours& colours) {
  // At least 2 rows, because the gradient divides by h - 1; a map without rows passes a height of
  // 0.
  const int x = l.legendLeft, top = l.top, h = std::max(gridHeight, 2);
  // The top row stands for +scale and the last for -scale. With h = 101, row 50 gives 1 - 100 /
  // 100 = 0, the neutral grey beside the "0" label.
  for (int y = 0; y < h; ++y)
    s.line(x, top + y, x + 20, top + y, divergingColour(scale * (1 - 2.0 * y / (h - 1)), scale));
  s.rectangle(x, top, x + 20, top + h - 1, colours.axis);
  s.text(x + 26, top, moneyLabel(scale), colours.text);
  s.text(x + 26, top + h / 2 - 6, "0", colours.text);
  s.text(x + 26, top + h - 14, moneyLabel(-scale), colours.text);
}

}  // namespace

std::string moneyLabel(double v) { return formatFixed(v, 0, true, false); }

Colour divergingColour(double value, double scale) {
  // Values beyond the scale stop at full colour, and a scale of 0 or less gives the neutral grey
  // instead of a division by zero.
  const double t = std::clamp(scale > 0 ? value / scale : 0.0, -1.0, 1.0);
  const int neutral = 235;
  // Moves each channel from neutral towards its end colour by |t|. For -50 on a scale of 100, t is
  // -0.5: red is 217.5, rounded to 218, and green and blue are 132.5, rounded to 133.
  auto mix = [&](int to) { return static_cast<int>(std::lround(neutral + (to - neutral) * std::fabs(t))); };
  if (t < 0) return rgb(mix(200), mix(30), mix(30));
  return rgb(mix(30), mix(160), mix(60));
}

HeatMapLayout layoutHeatMap(const HeatMap& map, int width, int height) {
  HeatMapLayout l;
  // An empty axis counts as one column or row, so the divisions below hold.
  const int columns = std::max<int>(1, static_cast<int>(map.stopLosses.size()));
  const int rows = std::max<int>(1, static_cast<int>(map.rsDays.size()));
  l.left = kMargin;
  l.top = kMargin / 2;
  // Whole units only, so the remainder stays blank at the right: 800 wide with 10 columns gives
  // 640 / 10 = 64. The floor of 1 matters to heatMapCellAt, which divides by these sizes.
  l.cellWidth = std::max(1, (width - kMargin - kLegendWidth - 10) / columns);
  l.cellHeight = std::max(1, (height - kMargin - l.top) / rows);
  l.legendLeft = l.left + columns * l.cellWidth + 16;
  return l;
}

// The layout must come from layoutHeatMap for the size that was drawn, or points map to the wrong
// cells.
int heatMapCellAt(const HeatMap& map, const HeatMapLayout& l, int x, int y) {
  // Tested before dividing, because integer division rounds towards zero and a point just left of
  // the grid would land in column 0.
  if (x < l.left || y < l.top) return -1;
  // A point right of or below the grid gets a column or row that no cell has, so the search ends
  // in -1.
  const int column = (x - l.left) / l.cellWidth, row = (y - l.top) / l.cellHeight;
  for (size_t i = 0; i < map.cells.size(); ++i)
    if (map.cells[i].column == column && map.cells[i].row == row) return static_cast<int>(i);
  return -1;
}

std::string heatMapCellText(const HeatMap& map, int step) {
  if (step < 0 || step >= static_cast<int>(map.cells.size())) return {};
  const HeatMap::Cell& cell = map.cells[static_cast<size_t>(step)];
  // As size_t a negative column or row becomes huge, so the one upper-bound test below rejects it
  // too.
  const auto column = static_cast<size_t>(cell.column), row = static_cast<size_t>(cell.row);
  if (column >= map.stopLosses.size() || row >= map.rsDays.size()) return {};
  return "Step " + std::to_string(step + 1) + ": stop loss " + formatGeneral(map.stopLosses[column]) + ", RS days " +
         std::to_string(map.rsDays[row]) + ": " + formatFixed(cell.total, 2, true, true) +
         (step == map.best ? " (the best)" : "");
}

// Later drawing covers earlier: background, cells, the best outline, the selected outline, then
// labels and legend.
void drawHeatMap(Surface& s, const HeatMap& map, const ResultsColours& colours) {
  const int width = s.scaleWidth(), height = s.scaleHeight();
  fillRect(s, 0, 0, width - 1, height - 1, colours.background);
  const HeatMapLayout l = layoutHeatMap(map, width, height);
  const double scale = largestMagnitude(map);
  const int textHeight = s.textHeight();
  for (const auto& cell : map.cells) {
    const int x = l.left + cell.column * l.cellWidth, y = l.top + cell.row * l.cellHeight;
    const Colour fill = divergingColour(cell.total, scale);
    fillRect(s, x, y, x + l.cellWidth - 1, y + l.cellHeight - 1, fill);
    // A value only where it fits its cell; the others are in the tool tips.
    const std::string label = moneyLabel(cell.total);
    // The fit is tested with the surface's own measurements, with 4 units to spare in width and 2
    // in height.
    if (s.textWidth(label) + 4 <= l.cellWidth && textHeight + 2 <= l.cellHeight)
      centredText(s, x + l.cellWidth / 2, y + l.cellHeight / 2 - 6, label, labelColourOn(fill));
  }
  // An index outside the cells, such as -1, means no outline; the selected cell below follows the
  // same rule.
  if (map.best >= 0 && map.best < static_cast<int>(map.cells.size())) {
    const auto& cell = map.cells[static_cast<size_t>(map.best)];
    const int x = l.left + cell.column * l.cellWidth, y = l.top + cell.row * l.cellHeight;
    // Inside a cell with room for it, else around the cell, so that even a thin one stands out.
    if (l.cellWidth >= 12 && l.cellHeight >= 12) {
      s.setPenWidth(3);
      s.rectangle(x + 1, y + 1, x + l.cellWidth - 2, y + l.cellHeight - 2, colours.text);
    } else {
      s.setPenWidth(2);
      s.rectangle(x - 2, y - 2, x + l.cellWidth + 1, y + l.cellHeight + 1, colours.text);
    }
    // The selected outline below sets no pen width of its own, so it relies on this reset.
    s.setPenWidth(1);
  }
  if (map.selected >= 0 && map.selected < static_cast<int>(map.cells.size())) {
    const auto& cell = map.cells[static_cast<size_t>(map.selected)];
    const int x = l.left + cell.column * l.cellWidth, y = l.top + cell.row * l.cellHeight;
    s.rectangle(x + 6, y + 6, x + l.cellWidth - 7, y + l.cellHeight - 7, colours.text);
  }
  const int gridBottom = l.top + static_cast<int>(map.rsDays.size()) * l.cellHeight;
  // The axis labels thinned to every k-th, k the fewest columns (rows) the widest label needs.
  int widest = 0;
  for (double stopLoss : map.stopLosses) widest = std::max(widest, s.textWidth(formatGeneral(stopLoss)));
  // Division rounded up: a widest label of 30 needs 38 units, so cells 10 wide give 47 / 10 = 4
  // and every fourth column is labelled.
  const size_t columnStep = static_cast<size_t>(std::max(1, (widest + 8 + l.cellWidth - 1) / l.cellWidth));
  for (size_t c = 0; c < map.stopLosses.size(); c += columnStep)
    centredText(s, l.left + static_cast<int>(c) * l.cellWidth + l.cellWidth / 2, gridBottom + 6,
                formatGeneral(map.stopLosses[c]), colours.text);
  centredText(s, l.left + static_cast<int>(map.stopLosses.size()) * l.cellWidth / 2, gridBottom + 24, "Stop loss",
              colours.text);
  // The same rounding for height: text 13 high needs 15, so rows 6 high give 20 / 6 = 3, every
  // third row.
  const size_t rowStep = static_cast<size_t>(std::max(1, (textHeight + 2 + l.cellHeight - 1) / l.cellHeight));
  for (size_t r = 0; r < map.rsDays.size(); r += rowStep)
    s.text(8, l.top + static_cast<int>(r) * l.cellHeight + l.cellHeight / 2 - 6, std::to_string(map.rsDays[r]),
           colours.text);
  s.text(4, 4, "RS days", colours.text);
  drawLegend(s, l, gridBottom - l.top, scale, colours);
}

void drawEquityCurve(Surface& s, const std::vector<EquityPoint>& points, const ResultsColours& colours) {
  const int width = s.scaleWidth(), height = s.scaleHeight();
  fillRect(s, 0, 0, width - 1, height - 1, colours.background);
  const int left = kMargin + 20, right = width - 20, top = 20, bottom = height - kMargin;
  // Must come before front() and back() below, which need at least one point.
  if (points.empty() || right <= left || bottom <= top) {
    s.text(left, top, "No trades", colours.text);
    return;
  }
  // Starting both at 0 keeps the zero line inside the plot even when every total has the same
  // sign.
  double low = 0, high = 0;
  for (const EquityPoint& p : points) low = std::min(low, p.total), high = std::max(high, p.total);
  // Only when every total is 0; yOf divides by the difference.
  if (high == low) high = low + 1;
  // Takes the points to be in date order, the earliest first.
  const int first = points.front().date.serial, last = points.back().date.serial;
  // With a single date the span would be 0, and xOf divides by it.
  const int span = std::max(1, last - first);
  auto xOf = [&](Date d) {
    return left + static_cast<int>(std::lround(double(d.serial - first) * (right - left) / span));
  };
  // Subtracted from bottom because y grows downwards. With low -100, high 300, top 20 and bottom
  // 220, a value of 0 lies 50 above the bottom, at 170.
  auto yOf = [&](double v) {
    return bottom - static_cast<int>(std::lround((v - low) * (bottom - top) / (high - low)));
  };
  s.setPenWidth(1);
  s.line(left, top, left, bottom, colours.axis);
  s.line(left, bottom, right, bottom, colours.axis);
  s.line(left, yOf(0), right, yOf(0), colours.axis);
  s.text(4, top - 6, moneyLabel(high), colours.text);
  s.text(4, yOf(0) - 6, "0", colours.text);
  s.text(4, bottom - 6, moneyLabel(low), colours.text);
  s.text(left, bottom + 6, formatShortDate(points.front().date), colours.text);
  centredText(s, right - 40, bottom + 6, formatShortDate(points.back().date), colours.text);
  // The final total colours the whole curve; a final 0 counts as green.
  const Colour curve = points.back().total < 0 ? divergingColour(-1, 1) : divergingColour(1, 1);
  s.setPenWidth(2);
  // Starts on the zero line, so the first total shows as a step away from 0.
  int x0 = xOf(points.front().date), y0 = yOf(0);
  for (const EquityPoint& p : points) {  // steps: the total changes on the day a holding ends
    const int x = xOf(p.date), y = yOf(p.total);
    s.line(x0, y0, x, y0, curve);
    s.line(x, y0, x, y, curve);
    x0 = x, y0 = y;
  }
  // Matters when all points share one date: they lie at the left edge, and this carries the last
  // total across.
  s.line(x0, y0, right, y0, curve);
  s.setPenWidth(1);
}

}  // namespace zv
