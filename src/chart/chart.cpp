#include "chart/chart.h"

#include <algorithm>

#include <cmath>
#include <limits>

#include "analysis/analysis_context.h"
#include "common/rounding.h"
#include "common/text_forms.h"

namespace zv {

namespace {

constexpr ViewInfo kViews[5] = {
    {"Five Day View - ", 5, 6, 2},
    {"Thirty Day View - ", 23, 6, 2},
    {"Ninety Day View - ", 69, 4, 2},
    {"Six Month View - ", 138, 4, 1},
    {"One Year View - ", 276, 6, 1},
};

bool validDay(int day) { return day >= 0 && day < kMaxDays; }

// floor() as an int that cannot overflow on absurd prices.
int floorToInt(double v) {
  if (!(v == v)) return 0;
  double f = std::floor(v);
  if (f >= 2147483647.0) return std::numeric_limits<int>::max();
  if (f <= -2147483648.0) return std::numeric_limits<int>::min();
  return static_cast<int>(f);
}

// a + b without overflow: absurd prices or positions must not wrap around the chart.
int addClamped(int a, long long b) {
  long long s = a + b;
  if (s > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (s < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(s);
}

// p / viewLength, 0 when no view is set yet.
double viewFraction(const AnalysisContext& ctx, int p) {
  if (ctx.viewLength == 0) return 0;
  return static_cast<double>(p) / ctx.viewLength;
}

// The left and right edges of a box side at a day (the box's own rounding, one unit outside
// the bar so the bar stays visible).
int leftEdgeX(const AnalysisContext& ctx, int day) {
  return N(viewFraction(ctx, dayPosition(ctx, day)) * (ctx.chart.priceFrame.width - 2) +
           ctx.chart.priceLeft - 1);
}
int rightEdgeX(const AnalysisContext& ctx, int day) {
  return N(viewFraction(ctx, dayPosition(ctx, day)) * (ctx.chart.priceFrame.width - 2) +
           ctx.chart.priceLeft + 1);
}

// Draws with pen width 1 and puts the previous width back.
class ThinPen {
 public:
  explicit ThinPen(Surface& s) : surface_(s), saved_(s.penWidth()) { surface_.setPenWidth(1); }
  ~ThinPen() { surface_.setPenWidth(saved_); }
  ThinPen(const ThinPen&) = delete;
  ThinPen& operator=(const ThinPen&) = delete;

 private:
  Surface& surface_;
  int saved_;
};

}  // namespace

const ViewInfo* viewInfo(int view) {
  if (view < 1 || view > 5) return nullptr;
  return &kViews[view - 1];
}

void initChart(AnalysisContext& ctx) {
  int h = ctx.surface ? ctx.surface->scaleHeight() : 0;
  ChartState& c = ctx.chart;
  c.priceLeft = 10;
  c.priceBottom = N(h * 0.7);
  c.volumeLeft = 10;
  c.volumeBottom = h - 5;
  c.volumeColour = rgb(0, 255, 0);
  c.openColour = rgb(255, 0, 255);
  c.closeColour = rgb(255, 255, 255);
  c.rangeColour = rgb(0, 255, 255);
  c.boxColour = rgb(255, 0, 0);
  c.rsColour = rgb(255, 255, 0);
}

void layoutChart(AnalysisContext& ctx, int width, int height) {
  ChartState& c = ctx.chart;
  c.priceFrame.left = 5;
  c.priceFrame.top = 5;
  c.priceFrame.width = width - 10;
  c.priceFrame.height = (height - 15) * 0.7;
  c.volumeFrame.left = 5;
  c.volumeFrame.top = c.priceFrame.height + 10;
  c.volumeFrame.width = width - 10;
  c.volumeFrame.height = (height - 15) * 0.3;
  c.volumeLeft = 5;
  c.volumeBottom = N(height - 5);
  c.priceLeft = 5;
  c.priceBottom = N(c.priceFrame.top + c.priceFrame.height);
}

void setView(AnalysisContext& ctx, int view) {
  if (ctx.config) ctx.config->currentView = view;
  const ViewInfo* info = viewInfo(view);
  if (!info) return;
  ctx.chart.gridColumns = info->gridColumns;
  ctx.chart.statusPanel1 = std::string(info->statusPrefix) + ctx.series.stockSymbol;
  ctx.viewLength = info->days + 1;
  ctx.chart.penWidth = info->penWidth;
  if (ctx.surface) ctx.surface->setPenWidth(info->penWidth);
}

// The scales and the view are set even without a surface: the box pass reads viewLength.
void drawChartBase(AnalysisContext& ctx, int view) {
  if (ctx.surface) {
    ctx.surface->clear();
    drawPaneBorder(ctx, ctx.chart.priceFrame);
    drawPaneBorder(ctx, ctx.chart.volumeFrame);
  }
  setView(ctx, view);
  const PriceSeries& s = ctx.series;
  ctx.chart.priceMin = addClamped(floorToInt(s.lowestLow), -1);
  ctx.chart.priceMax = addClamped(N(s.highestHigh), 1);
  ctx.chart.volumeMax = N(s.highestVolume + s.highestVolume / 20.0);
  drawGrid(ctx);
}

void drawPaneBorder(AnalysisContext& ctx, const Frame& pane) {
  if (!ctx.surface) return;
  ctx.surface->setPenWidth(2);
  ctx.surface->rectangle(N(pane.left), N(pane.top), N(pane.left + pane.width), N(pane.top + pane.height),
                         kWhite);
}

void drawGrid(AnalysisContext& ctx) {
  if (!ctx.surface) return;
  Surface& surface = *ctx.surface;
  ThinPen thin(surface);
  const ChartState& c = ctx.chart;
  const Frame& pf = c.priceFrame;
  const Frame& vf = c.volumeFrame;
  int pLeft = N(pf.left), pRight = N(pf.left + pf.width);
  int vLeft = N(vf.left), vRight = N(vf.left + vf.width);

  for (int k = 1; k <= 3; ++k) {
    int y = N(pf.top + N(k / 4.0 * pf.height));
    surface.line(pLeft, y, pRight, y, kGrey);
    double label = c.priceMin + (4 - k) / 4.0 * (static_cast<double>(c.priceMax) - c.priceMin);
    printAt(ctx, formatFixed(label, 2, true, false), pLeft + 2, y);
  }
  for (int k = 1; k <= 2; ++k) {
    int y = N(vf.top + N(k / 3.0 * vf.height));
    surface.line(vLeft, y, vRight, y, kGrey);
    double label = std::trunc((3 - k) / 3.0 * c.volumeMax);
    printAt(ctx, formatGeneral(static_cast<long long>(label)), vLeft + 2, y);
  }
  if (c.gridColumns > 0) {
    int top = N(pf.top), bottom = N(vf.top + vf.height), labelY = N(vf.top + 2);
    for (int col = 1; col < c.gridColumns; ++col) {
      int x = N(vf.left + N(static_cast<double>(col) / c.gridColumns * vf.width));
      surface.line(x, top, x, bottom, kGrey);
      size_t slot = static_cast<size_t>(col) + 1;
      if (slot < ctx.view.dateLabels.size()) printAt(ctx, ctx.view.dateLabels[slot], x + 2, labelY);
    }
  }
}

void drawRangeLine(AnalysisContext& ctx, double low, double high, int p) {
  if (!ctx.surface) return;
  ThinPen thin(*ctx.surface);
  // The x of this line is scaled by the volume pane's width, as the bars below it are.
  int x = addClamped(ctx.chart.priceLeft, N(viewFraction(ctx, p) * (ctx.chart.volumeFrame.width - 2)));
  ctx.surface->line(x, priceY(ctx, low), x, priceY(ctx, high), ctx.chart.rangeColour);
}

void drawTick(AnalysisContext& ctx, double price, int p, int kind) {
  if (!ctx.surface) return;
  int x = priceX(ctx, p), y = priceY(ctx, price);
  if (kind == 1)
    ctx.surface->line(x - 3, y, x, y, ctx.chart.openColour);
  else if (kind == 2)
    ctx.surface->line(x, y, x + 3, y, ctx.chart.closeColour);
}

void drawVolumeBar(AnalysisContext& ctx, int32_t volume, int p) {
  if (!ctx.surface || ctx.chart.volumeMax <= 0) return;
  int h = N(static_cast<double>(volume) / ctx.chart.volumeMax * (ctx.chart.volumeFrame.height - 2));
  int x = volumeX(ctx, p);
  ctx.surface->line(x, ctx.chart.volumeBottom, x, ctx.chart.volumeBottom - h, ctx.chart.volumeColour);
}

void drawAverageVolumeLine(AnalysisContext& ctx) {
  if (!ctx.surface || ctx.chart.volumeMax <= 0) return;
  const ChartState& c = ctx.chart;
  int y = c.volumeBottom - N(ctx.series.averageVolume / c.volumeMax * (c.volumeFrame.height - 2));
  ctx.surface->line(c.volumeLeft, y, N(c.volumeLeft + c.volumeFrame.width - 2), y, kWhite);
}

void drawRSLine(AnalysisContext& ctx) {
  if (!ctx.surface || !ctx.index || !ctx.index->indexAvailable) return;
  const RSSeries& rs = ctx.rs;
  // rsMax below rsMin: no relative strength was computed for this stock.
  if (!(rs.rsMax >= rs.rsMin)) return;
  double range = rs.rsMax - rs.rsMin;
  const ChartState& c = ctx.chart;
  // The line reaches one day past the oldest bar, but never past the days read: a slot
  // beyond them holds an earlier stock's value.
  int last = std::min(ctx.view.dayCount, ctx.series.rowCount - 1);
  if (last > kMaxDays - 1) last = kMaxDays - 1;
  int prevX = 0, prevY = 0;
  for (int k = 0; k <= last; ++k) {
    double share = range > 0 ? (rs.rsValues[k] - rs.rsMin) / range : 0;  // flat when constant
    int x = priceX(ctx, dayPosition(ctx, k));
    int y = c.priceBottom - N(share * (c.priceFrame.height - 2));
    if (k > 0) ctx.surface->line(prevX, prevY, x, y, c.rsColour);
    prevX = x;
    prevY = y;
  }
}

void drawBox(AnalysisContext& ctx, int b, bool open) {
  if (!ctx.surface || b < 0 || b >= kMaxBoxes) return;
  const BoxList& boxes = ctx.boxes;
  int topDay = boxes.boxTopDay[b], bottomDay = boxes.boxBottomDay[b];
  if (!validDay(topDay) || !validDay(bottomDay)) return;
  int x1 = leftEdgeX(ctx, topDay), x2 = rightEdgeX(ctx, boxes.boxEndDay[b]);
  int top = priceY(ctx, ctx.series.highs[topDay]);
  int bottom = priceY(ctx, ctx.series.lows[bottomDay]);
  Colour colour = ctx.chart.boxColour;
  ctx.surface->line(x1, top, x2, top, colour);
  ctx.surface->line(x1, bottom, x2, bottom, colour);
  ctx.surface->line(x1, top, x1, bottom, colour);
  if (!open) ctx.surface->line(x2, top, x2, bottom, colour);
}

void drawZorvane(AnalysisContext& ctx, int z) {
  if (!ctx.surface || z < 0 || z >= kMaxZorvanes) return;
  const ZorvaneList& zl = ctx.zorvanes;
  int startDay = zl.zorvaneStartDay[z], lowDay = zl.zorvaneLowDay[z];
  if (!validDay(startDay) || !validDay(lowDay)) return;
  ctx.surface->rectangle(leftEdgeX(ctx, startDay), priceY(ctx, ctx.series.highs[startDay]),
                         rightEdgeX(ctx, zl.zorvaneBreakoutDay[z]), priceY(ctx, ctx.series.lows[lowDay]),
                         ctx.chart.boxColour);
}

void highlightBox(AnalysisContext& ctx, int b) {
  if (!ctx.surface || b < 0 || b >= kMaxBoxes) return;
  const BoxList& boxes = ctx.boxes;
  int topDay = boxes.boxTopDay[b], bottomDay = boxes.boxBottomDay[b];
  if (!validDay(topDay) || !validDay(bottomDay)) return;
  int endDay = boxes.boxEndDay[b] == -1 ? 0 : boxes.boxEndDay[b];
  int y = priceY(ctx, ctx.series.lows[bottomDay]);
  ctx.surface->line(leftEdgeX(ctx, topDay), y, rightEdgeX(ctx, endDay), y, kWhite);
}

void drawLevelLine(AnalysisContext& ctx, int fromDay, int toDay, double price, Colour colour) {
  if (!ctx.surface) return;
  int y = priceY(ctx, price);
  ctx.surface->line(leftEdgeX(ctx, fromDay), y, rightEdgeX(ctx, toDay), y, colour);
}

void drawTradeMark(AnalysisContext& ctx, int p, int kind, int height) {
  if (!ctx.surface) return;
  Colour colour;
  if (kind == 1)
    colour = ctx.chart.openColour;
  else if (kind == 2)
    colour = ctx.chart.closeColour;
  else
    return;
  int x = priceX(ctx, p);
  ctx.surface->line(x, ctx.chart.priceBottom, x, ctx.chart.priceBottom - height, colour);
}

void printAt(AnalysisContext& ctx, const std::string& text, int x, int y) {
  if (!ctx.surface) return;
  ctx.surface->text(x, y, text, ctx.chart.textColour);
}

int dayPosition(const AnalysisContext& ctx, int day) { return ctx.view.dayCount - day + ctx.view.Difference; }

int priceX(const AnalysisContext& ctx, int p) {
  return addClamped(ctx.chart.priceLeft, N(viewFraction(ctx, p) * (ctx.chart.priceFrame.width - 2)));
}

int volumeX(const AnalysisContext& ctx, int p) {
  return addClamped(ctx.chart.volumeLeft, N(viewFraction(ctx, p) * (ctx.chart.volumeFrame.width - 2)));
}

int priceY(const AnalysisContext& ctx, double v) {
  const ChartState& c = ctx.chart;
  double range = static_cast<double>(c.priceMax) - c.priceMin;
  if (range == 0) return c.priceBottom;  // before the first chart base
  return addClamped(c.priceBottom, -static_cast<long long>(N((v - c.priceMin) / range * (c.priceFrame.height - 2))));
}

}  // namespace zv
