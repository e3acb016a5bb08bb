// Drawing the chart of a context's stock.
#include "chart/chart.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/trade_sink.h"
#include "chart/stock_run.h"
#include "common/rounding.h"
#include "common/text.h"
#include "common/text_forms.h"

namespace zv {

namespace {

constexpr ViewInfo kViews[5] = {
    {"Five Day View - ", 5, 6, 2, 1},     {"Thirty Day View - ", 23, 6, 2, 6}, {"Ninety Day View - ", 69, 4, 2, 18},
    {"Six Month View - ", 138, 4, 1, 35}, {"One Year View - ", 276, 6, 1, 46},
};

// A fitted scale leaves this share of the visible range free above and below.
constexpr double kFitMargin = 0.05;
// Blank units between two date labels of a fitted chart.
constexpr int kLabelGap = 8;
// A fitted chart's RS pane: its share of the price frame, the smallest frame that gets one, and
// the gap between it and the prices above.
constexpr double kRSPaneShare = 0.25;
constexpr double kSmallestFrameForRSPane = 80;
constexpr int kPaneGap = 3;
constexpr Colour kLabelBackground = rgb(0, 0, 0);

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
double viewFraction(const StockChart& chart, int p) {
  if (chart.ctx.view.viewLength == 0) return 0;
  return static_cast<double>(p) / chart.ctx.view.viewLength;
}

// The left and right edges of a box side at a day (the box's own rounding, one unit outside
// the bar so the bar stays visible).
int leftEdgeX(const StockChart& chart, int day) {
  return N(viewFraction(chart, dayPosition(chart.ctx.view, day)) * (chart.state.priceFrame.width - 2) +
           chart.state.priceLeft - 1);
}
int rightEdgeX(const StockChart& chart, int day) {
  return N(viewFraction(chart, dayPosition(chart.ctx.view, day)) * (chart.state.priceFrame.width - 2) +
           chart.state.priceLeft + 1);
}

// low..high widened by the fitted margin; a single value gets a band of 5% of itself (or 1 at 0).
// False when the band is not finite.
bool fitBand(double& low, double& high) {
  if (!(low <= high)) return false;
  double margin = (high - low) * kFitMargin;
  if (margin == 0) margin = low != 0 ? std::abs(low) * kFitMargin : 1;
  const double l = low - margin, h = high + margin;
  if (!std::isfinite(l) || !std::isfinite(h) || !std::isfinite(h - l) || !(h > l)) return false;
  low = l;
  high = h;
  return true;
}

// The price and volume scales of the days drawn as bars; the average-volume line counts as
// volume so that it stays in its pane. With no visible days the series' scales stay.
void fitScalesToView(StockChart& chart) {
  const PriceSeries& s = chart.ctx.stock.series;
  const int shown = shownDays(chart);
  if (shown <= 0) return;
  double low = std::numeric_limits<double>::infinity(), high = -low;
  double volume = 0;
  for (int d = 0; d < shown; ++d) {
    if (std::isfinite(s.lows[d])) low = std::min(low, s.lows[d]);
    if (std::isfinite(s.highs[d])) high = std::max(high, s.highs[d]);
    volume = std::max(volume, static_cast<double>(s.volumes[d]));
  }
  if (fitBand(low, high)) {
    chart.state.priceLow = low;
    chart.state.priceHigh = high;
  }
  if (std::isfinite(s.averageVolume)) volume = std::max(volume, s.averageVolume);
  chart.state.volumeMax = N64(volume + volume / 20.0);
}

// Whether the RS line is drawn: the setting, an index, and an RS computed for the stock.
bool showsRS(const StockChart& chart) {
  const RSSeries& rs = chart.ctx.stock.rs;
  return chart.ctx.config->showRS && chart.ctx.index && chart.ctx.index->indexAvailable && rs.rsMax >= rs.rsMin;
}

// The price pane: the whole price frame, or the part above the RS pane.
double pricePaneHeight(const ChartState& c) {
  return c.rsFrame.height > 0 ? c.priceBottom - c.priceFrame.top : c.priceFrame.height;
}

// A fitted chart with the RS line shown gives the line the foot of the price frame; any other
// chart gives the prices the whole frame.
void placeRSPane(StockChart& chart) {
  ChartState& c = chart.state;
  if (c.rsFrame.height > 0) c.priceBottom = N(c.priceFrame.top + c.priceFrame.height);
  c.rsFrame = {};
  const Frame& pf = c.priceFrame;
  if (!c.fitted || !showsRS(chart) || pf.height < kSmallestFrameForRSPane) return;
  const double height = std::floor(pf.height * kRSPaneShare);
  c.rsFrame = {pf.left, pf.top + pf.height - height, pf.width, height};
  c.priceBottom = N(c.rsFrame.top) - kPaneGap;
}

// The height volumes are scaled to: a fitted chart keeps the date strip at the top of its
// volume pane free of bars.
double volumeScaleHeight(const StockChart& chart) {
  const ChartState& c = chart.state;
  const double whole = c.volumeFrame.height - 2;
  if (!c.fitted || !chart.surface) return whole;
  const int stripBottom = N(c.volumeFrame.top) + 2 + chart.surface->textHeight() + 2;
  return std::max(1.0, std::min(whole, static_cast<double>(c.volumeBottom - stripBottom)));
}

// The RS band drawn: the stock's whole range, or, fitted, that of the days the line joins.
void rsBand(const StockChart& chart, double& low, double& high) {
  const RSSeries& rs = chart.ctx.stock.rs;
  low = rs.rsMin;
  high = rs.rsMax;
  if (!chart.state.fitted) return;
  const int last = std::min(chart.ctx.view.dayCount, static_cast<int>(rs.rsValues.size()) - 1);
  double l = std::numeric_limits<double>::infinity(), h = -l;
  for (int k = 0; k <= last; ++k) {
    const double v = rs.rsValues[static_cast<size_t>(k)];
    if (std::isfinite(v)) l = std::min(l, v), h = std::max(h, v);
  }
  if (fitBand(l, h)) low = l, high = h;
}

// A label that bars and lines drawn before it cannot make unreadable.
void printOnBackground(StockChart& chart, const std::string& text, int x, int y) {
  Surface& surface = *chart.surface;
  surface.fillRectangle(x - 1, y, x + surface.textWidth(text) + 1, y + surface.textHeight() - 1, kLabelBackground);
  printAt(chart, text, x, y);
}

// A fitted chart's day axis: at each label step back from the latest day shown, a line through
// both panes at the day's bar and the day's date centred under it at the top of the volume pane
// (the line stops around the label). A label that cannot span its day inside the pane, or would
// run into its right neighbour, is left out with its line.
void drawDayColumns(StockChart& chart) {
  Surface& surface = *chart.surface;
  const ChartState& c = chart.state;
  if (c.labelStep <= 0) return;
  const Frame& pf = c.priceFrame;
  const Frame& vf = c.volumeFrame;
  const int top = N(pf.top), bottom = N(vf.top + vf.height), labelY = N(vf.top + 2);
  const int left = N(vf.left) + 2, right = N(vf.left + vf.width) - 2;
  const int labelBottom = labelY + surface.textHeight();
  int taken = std::numeric_limits<int>::max();  // left edge of the label drawn last, to the right
  const int shown = shownDays(chart);
  for (int day = 0; day < shown; day += c.labelStep) {
    const std::string label = formatShortDate(chart.ctx.stock.series.dates[static_cast<size_t>(day)]);
    const int x = priceX(chart, dayPosition(chart.ctx.view, day));
    const int width = surface.textWidth(label);
    // Near the pane's edges the label moves inwards as long as it still spans its day.
    const int labelLeft = std::max(left, std::min(x - width / 2, right - width));
    if (x < labelLeft || x > labelLeft + width || labelLeft + width + kLabelGap > taken) continue;
    surface.line(x, top, x, labelY - 2, kGrey);
    if (labelBottom + 1 < bottom) surface.line(x, labelBottom + 1, x, bottom, kGrey);
    printAt(chart, label, labelLeft, labelY);
    taken = labelLeft;
  }
}

// An overlay's line. A fitted chart cuts horizontal and vertical lines at the price pane's edges:
// boxes and levels of days or prices beyond the visible ones would spill into the volume pane.
void overlayLine(StockChart& chart, int x1, int y1, int x2, int y2, Colour colour) {
  if (!chart.state.fitted) {
    chart.surface->line(x1, y1, x2, y2, colour);
    return;
  }
  const Frame& pf = chart.state.priceFrame;
  const int left = N(pf.left), right = N(pf.left + pf.width), top = N(pf.top), bottom = chart.state.priceBottom;
  // Cuts a..b (either order) to lo..hi; false when nothing is left.
  auto cut = [](int& a, int& b, int lo, int hi) {
    const bool forward = a <= b;
    int from = std::max(std::min(a, b), lo), to = std::min(std::max(a, b), hi);
    if (from > to) return false;
    a = forward ? from : to;
    b = forward ? to : from;
    return true;
  };
  if (y1 == y2) {
    if (y1 < top || y1 > bottom || !cut(x1, x2, left, right)) return;
  } else if (x1 == x2) {
    if (x1 < left || x1 > right || !cut(y1, y2, top, bottom)) return;
  }
  chart.surface->line(x1, y1, x2, y2, colour);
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

void initChart(StockChart& chart) {
  int h = chart.surface ? chart.surface->scaleHeight() : 0;
  ChartState& c = chart.state;
  c.rsFrame = {};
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

void layoutChart(StockChart& chart, int width, int height) {
  ChartState& c = chart.state;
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
  c.rsFrame = {};
}

void setView(StockChart& chart, int view) {
  const ViewInfo* info = viewInfo(view);
  if (!info) return;
  chart.state.gridColumns = info->gridColumns;
  chart.state.labelStep = info->labelStep;
  chart.state.statusPanel1 = std::string(info->statusPrefix) + chart.ctx.stock.series.stockSymbol;
  chart.state.penWidth = info->penWidth;
  if (chart.surface) chart.surface->setPenWidth(info->penWidth);
}

void drawChartBase(StockChart& chart, int view) {
  ChartState& c = chart.state;
  c.fitted = chart.ctx.config->fitChartToView;
  placeRSPane(chart);
  if (chart.surface) {
    chart.surface->clear();
    if (c.rsFrame.height > 0) {
      drawPaneBorder(chart, {c.priceFrame.left, c.priceFrame.top, c.priceFrame.width, pricePaneHeight(c)});
      drawPaneBorder(chart, c.rsFrame);
    } else {
      drawPaneBorder(chart, c.priceFrame);
    }
    drawPaneBorder(chart, c.volumeFrame);
  }
  setView(chart, view);
  const PriceSeries& s = chart.ctx.stock.series;
  chart.state.priceMin = addClamped(floorToInt(s.lowestLow), -1);
  chart.state.priceMax = addClamped(N(s.highestHigh), 1);
  chart.state.volumeMax = N64(static_cast<double>(s.highestVolume) + static_cast<double>(s.highestVolume) / 20.0);
  chart.state.priceLow = chart.state.priceMin;
  chart.state.priceHigh = chart.state.priceMax;
  if (chart.state.fitted) fitScalesToView(chart);
  drawGrid(chart);
}

void drawPaneBorder(StockChart& chart, const Frame& pane) {
  if (!chart.surface) return;
  chart.surface->setPenWidth(2);
  chart.surface->rectangle(N(pane.left), N(pane.top), N(pane.left + pane.width), N(pane.top + pane.height), kWhite);
}

void drawGrid(StockChart& chart) {
  if (!chart.surface) return;
  Surface& surface = *chart.surface;
  ThinPen thin(surface);
  const ChartState& c = chart.state;
  const Frame& pf = c.priceFrame;
  const Frame& vf = c.volumeFrame;
  int pLeft = N(pf.left), pRight = N(pf.left + pf.width);
  int vLeft = N(vf.left), vRight = N(vf.left + vf.width);

  // (A fitted chart prints its scale labels over the bars, drawScaleLabels.)
  const double priceHeight = pricePaneHeight(c);
  for (int k = 1; k <= 3; ++k) {
    int y = N(pf.top + N(k / 4.0 * priceHeight));
    surface.line(pLeft, y, pRight, y, kGrey);
    double label = c.priceLow + (4 - k) / 4.0 * (c.priceHigh - c.priceLow);
    if (!c.fitted) printAt(chart, formatFixed(label, 2, true, false), pLeft + 2, y);
  }
  for (int k = 1; k <= 2; ++k) {
    int y = N(vf.top + N(k / 3.0 * vf.height));
    surface.line(vLeft, y, vRight, y, kGrey);
    double label = std::trunc((3 - k) / 3.0 * static_cast<double>(c.volumeMax));
    if (!c.fitted) printAt(chart, formatGeneral(static_cast<long long>(label)), vLeft + 2, y);
  }
  if (c.fitted) {
    drawDayColumns(chart);
  } else if (c.gridColumns > 0) {
    int top = N(pf.top), bottom = N(vf.top + vf.height), labelY = N(vf.top + 2);
    for (int col = 1; col < c.gridColumns; ++col) {
      int x = N(vf.left + N(static_cast<double>(col) / c.gridColumns * vf.width));
      surface.line(x, top, x, bottom, kGrey);
      size_t slot = static_cast<size_t>(col) + 1;
      if (slot < chart.ctx.view.dateLabels.size()) printAt(chart, chart.ctx.view.dateLabels[slot], x + 2, labelY);
    }
  }
}

void drawScaleLabels(StockChart& chart) {
  if (!chart.surface || !chart.state.fitted) return;
  const ChartState& c = chart.state;
  const Frame& pf = c.priceFrame;
  const Frame& vf = c.volumeFrame;
  const double priceHeight = pricePaneHeight(c);
  for (int k = 1; k <= 3; ++k) {
    const int y = N(pf.top + N(k / 4.0 * priceHeight));
    const double label = c.priceLow + (4 - k) / 4.0 * (c.priceHigh - c.priceLow);
    printOnBackground(chart, formatFixed(label, 2, true, false), N(pf.left) + 2, y);
  }
  // The volumes at the grid lines on the scale the bars are drawn to, digits grouped
  // ("1,234,567"); a line within the date strip gets none.
  const double scale = volumeScaleHeight(chart);
  for (int k = 1; k <= 2; ++k) {
    const int y = N(vf.top + N(k / 3.0 * vf.height));
    const double share = (c.volumeBottom - y) / scale;
    if (share > 1) continue;
    printOnBackground(chart, formatFixed(std::trunc(share * static_cast<double>(c.volumeMax)), 0, true, false),
                      N(vf.left) + 2, y);
  }
}

void drawRangeLine(StockChart& chart, double low, double high, int p) {
  if (!chart.surface) return;
  ThinPen thin(*chart.surface);
  // The x of this line is scaled by the volume pane's width, as the bars below it are.
  int x = addClamped(chart.state.priceLeft, N(viewFraction(chart, p) * (chart.state.volumeFrame.width - 2)));
  chart.surface->line(x, priceY(chart, low), x, priceY(chart, high), chart.state.rangeColour);
}

void drawTick(StockChart& chart, double price, int p, Tick kind) {
  if (!chart.surface) return;
  int x = priceX(chart, p), y = priceY(chart, price);
  if (kind == Tick::Open)
    chart.surface->line(x - 3, y, x, y, chart.state.openColour);
  else
    chart.surface->line(x, y, x + 3, y, chart.state.closeColour);
}

void drawVolumeBar(StockChart& chart, int64_t volume, int p) {
  if (!chart.surface || chart.state.volumeMax <= 0) return;
  const double scale = volumeScaleHeight(chart);
  int h = N(static_cast<double>(volume) / static_cast<double>(chart.state.volumeMax) * scale);
  int x = volumeX(chart, p);
  if (chart.state.fitted) {  // days beyond the visible ones stay out of the pane and the date strip
    const Frame& vf = chart.state.volumeFrame;
    if (x < N(vf.left) || x > N(vf.left + vf.width)) return;
    h = std::clamp(h, 0, N(scale));
  }
  chart.surface->line(x, chart.state.volumeBottom, x, chart.state.volumeBottom - h, chart.state.volumeColour);
}

void drawAverageVolumeLine(StockChart& chart) {
  if (!chart.surface || chart.state.volumeMax <= 0) return;
  const ChartState& c = chart.state;
  int y = c.volumeBottom -
          N(chart.ctx.stock.series.averageVolume / static_cast<double>(c.volumeMax) * volumeScaleHeight(chart));
  chart.surface->line(c.volumeLeft, y, N(c.volumeLeft + c.volumeFrame.width - 2), y, kWhite);
}

void drawRSLine(StockChart& chart) {
  if (!chart.surface || !chart.ctx.index || !chart.ctx.index->indexAvailable) return;
  const RSSeries& rs = chart.ctx.stock.rs;
  // rsMax below rsMin: no relative strength was computed for this stock.
  if (!(rs.rsMax >= rs.rsMin)) return;
  const ChartState& c = chart.state;
  // The line reaches one day past the oldest bar, but never past the days read.
  const int last = std::min(chart.ctx.view.dayCount, static_cast<int>(rs.rsValues.size()) - 1);
  double low = 0, high = 0;
  rsBand(chart, low, high);
  double range = high - low;
  // In its own pane when it has one, else over the prices.
  const bool pane = c.rsFrame.height > 0;
  // The pane's scale labels go first, so that the line runs over them rather than under.
  if (pane && c.fitted) {
    const Frame& rf = c.rsFrame;
    printOnBackground(chart, "RS " + formatSignificant(high, 4), N(rf.left) + 2, N(rf.top) + 2);
    printOnBackground(chart, formatSignificant(low, 4), N(rf.left) + 2,
                      N(rf.top + rf.height) - 2 - chart.surface->textHeight());
  }
  const int bottom = pane ? N(c.rsFrame.top + c.rsFrame.height) - 2 : c.priceBottom;
  const double height = pane ? c.rsFrame.height - 4 : c.priceFrame.height - 2;
  int prevX = 0, prevY = 0;
  for (int k = 0; k <= last; ++k) {
    double share = range > 0 ? (rs.rsValues[static_cast<size_t>(k)] - low) / range : 0;  // flat when constant
    int x = priceX(chart, dayPosition(chart.ctx.view, k));
    int y = bottom - N(share * height);
    if (k > 0) chart.surface->line(prevX, prevY, x, y, c.rsColour);
    prevX = x;
    prevY = y;
  }
}

void drawBox(StockChart& chart, int b, bool open) {
  if (!chart.surface || b < 0 || b >= countOf(chart.ctx.found.boxes)) return;
  const BoxList& boxes = chart.ctx.found.boxes;
  int topDay = boxes[b].topDay, bottomDay = boxes[b].bottomDay;
  if (!validDay(topDay) || !validDay(bottomDay)) return;
  int x1 = leftEdgeX(chart, topDay), x2 = rightEdgeX(chart, boxes[b].endDay);
  int top = priceY(chart, chart.ctx.stock.series.highs[topDay]);
  int bottom = priceY(chart, chart.ctx.stock.series.lows[bottomDay]);
  Colour colour = chart.state.boxColour;
  overlayLine(chart, x1, top, x2, top, colour);
  overlayLine(chart, x1, bottom, x2, bottom, colour);
  overlayLine(chart, x1, top, x1, bottom, colour);
  if (!open) overlayLine(chart, x2, top, x2, bottom, colour);
}

void drawZorvane(StockChart& chart, int z) {
  if (!chart.surface || z < 0 || z >= countOf(chart.ctx.found.zorvanes)) return;
  const ZorvaneList& zl = chart.ctx.found.zorvanes;
  int startDay = zl[z].startDay, lowDay = zl[z].lowDay;
  if (!validDay(startDay) || !validDay(lowDay)) return;
  const int x1 = leftEdgeX(chart, startDay), y1 = priceY(chart, chart.ctx.stock.series.highs[startDay]);
  const int x2 = rightEdgeX(chart, zl[z].breakoutDay), y2 = priceY(chart, chart.ctx.stock.series.lows[lowDay]);
  const Colour colour = chart.state.boxColour;
  const Frame& pf = chart.state.priceFrame;
  const bool inside = std::min(x1, x2) >= N(pf.left) && std::max(x1, x2) <= N(pf.left + pf.width) &&
                      std::min(y1, y2) >= N(pf.top) && std::max(y1, y2) <= chart.state.priceBottom;
  if (!chart.state.fitted || inside) {
    chart.surface->rectangle(x1, y1, x2, y2, colour);
    return;
  }
  overlayLine(chart, x1, y1, x2, y1, colour);
  overlayLine(chart, x1, y2, x2, y2, colour);
  overlayLine(chart, x1, y1, x1, y2, colour);
  overlayLine(chart, x2, y1, x2, y2, colour);
}

void highlightBox(StockChart& chart, int b) {
  if (!chart.surface || b < 0 || b >= countOf(chart.ctx.found.boxes)) return;
  const BoxList& boxes = chart.ctx.found.boxes;
  int topDay = boxes[b].topDay, bottomDay = boxes[b].bottomDay;
  if (!validDay(topDay) || !validDay(bottomDay)) return;
  int endDay = boxes[b].endDay == -1 ? 0 : boxes[b].endDay;
  int y = priceY(chart, chart.ctx.stock.series.lows[bottomDay]);
  overlayLine(chart, leftEdgeX(chart, topDay), y, rightEdgeX(chart, endDay), y, kWhite);
}

void drawLevelLine(StockChart& chart, int fromDay, int toDay, double price, Colour colour) {
  if (!chart.surface) return;
  int y = priceY(chart, price);
  overlayLine(chart, leftEdgeX(chart, fromDay), y, rightEdgeX(chart, toDay), y, colour);
}

// A stem up from the foot of the price pane, at least two pixels wide, with an arrow head: up at
// its top for a buy, down at its foot for a sale.
void drawTradeMark(StockChart& chart, int p, TradeMark kind, int height) {
  if (!chart.surface) return;
  Surface& surface = *chart.surface;
  const int saved = surface.penWidth();
  if (saved < 2) surface.setPenWidth(2);
  const Colour colour = kind == TradeMark::Buy ? chart.state.openColour : chart.state.closeColour;
  const int x = priceX(chart, p), bottom = chart.state.priceBottom, top = bottom - (2 * height + 6);
  overlayLine(chart, x, bottom, x, top, colour);
  const int tip = kind == TradeMark::Buy ? top : bottom, back = kind == TradeMark::Buy ? tip + 4 : tip - 4;
  overlayLine(chart, x - 4, back, x, tip, colour);
  overlayLine(chart, x + 4, back, x, tip, colour);
  if (saved < 2) surface.setPenWidth(saved);
}

void printAt(StockChart& chart, const std::string& text, int x, int y) {
  if (!chart.surface) return;
  chart.surface->text(x, y, text, chart.state.textColour);
}

int priceX(const StockChart& chart, int p) {
  return addClamped(chart.state.priceLeft, N(viewFraction(chart, p) * (chart.state.priceFrame.width - 2)));
}

int volumeX(const StockChart& chart, int p) {
  return addClamped(chart.state.volumeLeft, N(viewFraction(chart, p) * (chart.state.volumeFrame.width - 2)));
}

int shownDays(const StockChart& chart) {
  return std::max(0, std::min(chart.ctx.view.dayCount, std::clamp(chart.ctx.stock.series.rowCount, 0, kMaxDays)));
}

int priceY(const StockChart& chart, double v) {
  const ChartState& c = chart.state;
  double range = c.priceHigh - c.priceLow;
  if (range == 0) return c.priceBottom;  // before the first chart base
  return addClamped(c.priceBottom, -static_cast<long long>(N((v - c.priceLow) / range * (pricePaneHeight(c) - 2))));
}

// The box pass colours a box red when it was left upwards or is still open, yellow when it was
// left downwards, and every Zorvane green.
void StockChart::boxOutline(int box) {
  if (box < 0 || box >= countOf(ctx.found.boxes)) return;
  const bool open = ctx.found.boxes[box].endDay == -1;
  state.boxColour = open || ctx.found.boxes[box].brokenUp == 1 ? kRed : kYellow;
  drawBox(*this, box, open);
}

void StockChart::zorvaneOutline(int zorvane) {
  state.boxColour = kGreen;
  drawZorvane(*this, zorvane);
}

// The surge days stand out in white over the day's own bar.
void StockChart::unusualVolumeBar(int day) {
  if (!surface || day < 0 || day >= kMaxDays) return;
  const Colour saved = state.volumeColour;
  state.volumeColour = kWhite;
  drawVolumeBar(*this, ctx.stock.series.volumes[day], dayPosition(ctx.view, day));
  state.volumeColour = saved;
}

void StockChart::boxHighlight(int box) { highlightBox(*this, box); }

void StockChart::levelLine(int fromDay, int toDay, double price) {
  drawLevelLine(*this, fromDay, toDay, price, kWhite);
}

// A pyramiding pass marks its trades taller than a Zorvane pass.
void StockChart::tradeMark(int day, TradeMark kind, PassMode pass) {
  drawTradeMark(*this, dayPosition(ctx.view, day), kind, pass == PassMode::Pyramiding ? 10 : 5);
}

void drawView(StockChart& chart) {
  const StockRun& ctx = chart.ctx;
  const PriceSeries& s = ctx.stock.series;
  drawChartBase(chart, ctx.config->currentView);
  for (int d = shownDays(chart) - 1; d >= 0; --d) {
    const int x = dayPosition(ctx.view, d);
    drawRangeLine(chart, s.lows[d], s.highs[d], x);
    drawTick(chart, s.closes[d], x, Tick::Close);
    if (chart.showOpen) drawTick(chart, s.opens[d], x, Tick::Open);
    drawVolumeBar(chart, s.volumes[d], x);
  }
  drawAverageVolumeLine(chart);
  if (ctx.config->showRS) drawRSLine(chart);
  drawScaleLabels(chart);
}

std::string dayValuesText(const StockRun& ctx, int day) {
  const PriceSeries& s = ctx.stock.series;
  if (day < 0 || day >= s.rowCount || day >= static_cast<int>(s.dates.size())) return {};
  const auto at = static_cast<size_t>(day);
  const auto price = [](double v) { return formatFixed(v, 2, false, false); };
  std::string text = formatShortDate(s.dates[at]) + "  Open " + price(s.opens[at]) + "  High " + price(s.highs[at]) +
                     "  Low " + price(s.lows[at]) + "  Close " + price(s.closes[at]) + "  Volume " +
                     formatFixed(static_cast<double>(s.volumes[at]), 0, true, false);
  if (at < ctx.stock.rs.rsValues.size()) text += "  RS " + formatSignificant(ctx.stock.rs.rsValues[at], 4);
  return text;
}

void ShowView(StockRun& ctx, StockChart* chart) {
  setViewWindow(ctx.view, ctx.stock.series, ctx.config->currentView);
  if (chart && chart->surface) drawView(*chart);
}

void showStock(StockRun& ctx, StockChart* chart, bool draw) {
  ShowView(ctx, chart);
  analyseBoxes(ctx, draw);
  ctx.view.bottomText += ctx.found.lastBoxText;
}

namespace {

// The day of date in the series (0 = the latest), or -1.
int dayOfDate(const PriceSeries& s, Date date) {
  const int n = std::min(s.rowCount, static_cast<int>(s.dates.size()));
  for (int d = 0; d < n; ++d)
    if (s.dates[static_cast<size_t>(d)] == date) return d;
  return -1;
}

}  // namespace

void markTrade(StockChart& chart, const Trade& trade) {
  const StockRun& ctx = chart.ctx;
  if (!chart.surface || !equalsIgnoringCase(ctx.stock.series.stockSymbol, trade.symbol)) return;
  const int shown = std::min(ctx.view.dayCount, ctx.stock.series.rowCount);
  const int bought = dayOfDate(ctx.stock.series, trade.buyDate);
  if (bought < 0 || bought >= shown) return;
  const int sold = trade.open() ? 0 : dayOfDate(ctx.stock.series, trade.sellDate);
  if (sold >= 0) drawLevelLine(chart, bought, sold, trade.buyPrice, chart.state.openColour);
  chart.tradeMark(bought, TradeMark::Buy, trade.pass);
  if (!trade.open() && sold >= 0) chart.tradeMark(sold, TradeMark::Sell, trade.pass);
}

}  // namespace zv
