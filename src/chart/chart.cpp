// Drawing the chart of a context's stock.
#include "chart/chart.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <vector>

#include "analysis/trade_sink.h"
#include "chart/stock_run.h"
#include "common/rounding.h"
#include "common/text.h"
#include "common/text_forms.h"

namespace zv {

namespace {

// A fitted scale leaves this share of the visible range free above and below.
constexpr double kFitMargin = 0.05;
// Blank units between two date labels of a fitted chart.
constexpr int kLabelGap = 8;
// A fitted chart's RS pane: its share of the price frame, the smallest frame that gets one, and
// the gap between it and the prices above.
constexpr double kRSPaneShare = 0.25;
constexpr double kSmallestFrameForRSPane = 80;
constexpr int kPaneGap = 3;
constexpr int kVolumeAverageDays = 50;

bool validDay(int day) { return day >= 0 && day < kMaxDays; }

int rowsLoaded(const StockChart& chart) { return std::clamp(chart.ctx.stock.series.rowCount, 0, kMaxDays); }

// The span as it stands on the stock drawn: the view's days from the latest while it is off,
// kept within the days loaded; a span scrolled on another stock starts at the latest day.
ChartSpan currentSpan(const StockChart& chart) {
  if (chart.span.days <= 0) return {std::min(chart.ctx.view.dayCount, rowsLoaded(chart)), 0};
  const ChartSpan span =
      chart.spanStamp == chart.ctx.stock.series.readStamp ? chart.span : ChartSpan{chart.span.days, 0};
  return scrolledSpan(span, span.days, rowsLoaded(chart), 0);
}

// The span's window: day newest at the right edge, the oldest shown day at position 1.
void setSpanWindow(StockChart& chart) {
  if (chart.span.days <= 0) return;
  const ChartSpan span = currentSpan(chart);
  chart.span.newest = span.newest;
  chart.spanStamp = chart.ctx.stock.series.readStamp;
  chart.window.dayCount = span.days;
  chart.window.centringOffset = span.newest;
  chart.window.viewLength = span.days + 1;
}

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
  const ViewWindow& window = chartWindow(chart);
  if (window.viewLength == 0) return 0;
  return static_cast<double>(p) / window.viewLength;
}

// The left and right edges of a box side at a day (the box's own rounding, one unit outside
// the bar so the bar stays visible).
int leftEdgeX(const StockChart& chart, int day) {
  return N(viewFraction(chart, dayPosition(chartWindow(chart), day)) * (chart.state.priceFrame.width - 2) +
           chart.state.priceLeft - 1);
}
int rightEdgeX(const StockChart& chart, int day) {
  return N(viewFraction(chart, dayPosition(chartWindow(chart), day)) * (chart.state.priceFrame.width - 2) +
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

// A line of the chart drawn from a value per day.
struct DayLine {
  std::vector<double> values;
  Colour colour;
};

// The moving averages of the close a fitted chart draws, in the order of the settings.
std::vector<DayLine> shownAverages(const StockChart& chart) {
  std::vector<DayLine> out;
  if (!chart.state.fitted) return out;
  const Config& config = *chart.ctx.config;
  const PriceSeries& s = chart.ctx.stock.series;
  if (config.showAverage1) out.push_back({movingAverage(s.closes, s.rowCount, config.averageDays1), kAverage1Colour});
  if (config.showAverage2) out.push_back({movingAverage(s.closes, s.rowCount, config.averageDays2), kAverage2Colour});
  return out;
}

// The price and volume scales of the days drawn as bars; the average-volume line counts as
// volume so that it stays in its pane. With no visible days the series' scales stay.
void fitScalesToView(StockChart& chart) {
  const PriceSeries& s = chart.ctx.stock.series;
  const int first = firstShownDay(chart), shown = shownDays(chart);
  if (shown <= first) return;
  double low = std::numeric_limits<double>::infinity(), high = -low;
  double volume = 0;
  for (int d = first; d < shown; ++d) {
    if (std::isfinite(s.lows[d])) low = std::min(low, s.lows[d]);
    if (std::isfinite(s.highs[d])) high = std::max(high, s.highs[d]);
    volume = std::max(volume, static_cast<double>(s.volumes[d]));
  }
  // The averages drawn over the prices stay inside the pane.
  for (const DayLine& average : shownAverages(chart))
    for (int d = first; d < shown && d < static_cast<int>(average.values.size()); ++d)
      if (const double v = average.values[static_cast<size_t>(d)]; std::isfinite(v))
        low = std::min(low, v), high = std::max(high, v);
  // A log scale leaves its margins in proportion; a band reaching 0 or below stays linear.
  double logLow = std::log(low), logHigh = std::log(high);
  if (chart.ctx.config->logScale && low > 0 && fitBand(logLow, logHigh)) {
    chart.state.logScale = true;
    chart.state.priceLow = std::exp(logLow);
    chart.state.priceHigh = std::exp(logHigh);
  } else if (fitBand(low, high)) {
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
  const int first = firstShownDay(chart);
  const int last = std::min(first + chartWindow(chart).dayCount, static_cast<int>(rs.rsValues.size()) - 1);
  double l = std::numeric_limits<double>::infinity(), h = -l;
  for (int k = first; k <= last; ++k) {
    const double v = rs.rsValues[static_cast<size_t>(k)];
    if (std::isfinite(v)) l = std::min(l, v), h = std::max(h, v);
  }
  if (fitBand(l, h)) low = l, high = h;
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
  for (int day = firstShownDay(chart); day < shown; day += c.labelStep) {
    const std::string label = formatShortDate(chart.ctx.stock.series.dates[static_cast<size_t>(day)]);
    const int x = priceX(chart, dayPosition(chartWindow(chart), day));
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

// A fitted chart's axis right of the panes: the gap before its labels and the tick mark.
constexpr int kAxisPad = 4;
constexpr int kAxisTick = 3;
// Round ticks stand at least this many units apart in the price, volume and RS panes.
constexpr int kPriceTickSpacing = 45;
constexpr int kVolumeTickSpacing = 30;
constexpr int kRSTickSpacing = 30;
// The spans' date labels stand a whole number of these days apart: a day, a week, a month, ...
constexpr int kDayLabelSteps[] = {1, 2, 5, 10, 21, 42, 63, 126, 252, 504};

struct AxisTick {
  int y;
  std::string label;
};

// The decimals that write every multiple of step exactly.
int priceDecimals(double step) {
  for (int d = 0; d < 8; ++d) {
    const double scaled = step * std::pow(10.0, d);
    if (std::abs(scaled - std::round(scaled)) < 1e-6 * std::max(1.0, scaled)) return d;
  }
  return 8;
}

// A volume in few characters: 750, 250K, 2.5M, 1B.
std::string volumeLabel(double v) {
  if (v >= 1e9) return formatGeneral(v / 1e9) + "B";
  if (v >= 1e6) return formatGeneral(v / 1e6) + "M";
  if (v >= 1e3) return formatGeneral(v / 1e3) + "K";
  return formatGeneral(static_cast<long long>(v));
}

double priceTickStep(const StockChart& chart) {
  const ChartState& c = chart.state;
  return roundStep(c.priceLow, c.priceHigh, std::max(2, static_cast<int>(pricePaneHeight(c) / kPriceTickSpacing)));
}

// The price pane's round values with their y, lowest first; on a log scale those too close to
// the one below are left out.
std::vector<AxisTick> priceTicks(const StockChart& chart) {
  const ChartState& c = chart.state;
  const int textHeight = chart.surface ? chart.surface->textHeight() : 13;
  const double step = priceTickStep(chart);
  const int decimals = priceDecimals(step);
  std::vector<AxisTick> out;
  const int top = N(c.priceFrame.top), bottom = c.priceBottom;
  for (const double v :
       roundTicks(c.priceLow, c.priceHigh, std::max(2, static_cast<int>(pricePaneHeight(c) / kPriceTickSpacing)))) {
    const int y = priceY(chart, v);
    if (y - textHeight / 2 < top || y + textHeight / 2 > bottom) continue;
    if (!out.empty() && out.back().y - y < textHeight + 2) continue;
    out.push_back({y, formatFixed(v, decimals, true, false)});
  }
  return out;
}

std::vector<AxisTick> volumeTicks(const StockChart& chart) {
  const ChartState& c = chart.state;
  std::vector<AxisTick> out;
  if (c.volumeMax <= 0) return out;
  const double scale = volumeScaleHeight(chart);
  const auto most = static_cast<double>(c.volumeMax);
  // A low pane still gets one round value: the step halves until one lies under the top.
  for (int maxTicks = std::max(1, static_cast<int>(scale / kVolumeTickSpacing)); out.empty() && maxTicks <= 8;
       maxTicks *= 2)
    for (const double v : roundTicks(0, most, maxTicks))
      if (v > 0) out.push_back({c.volumeBottom - N(v / most * scale), volumeLabel(v)});
  return out;
}

std::vector<AxisTick> rsTicks(const StockChart& chart) {
  const ChartState& c = chart.state;
  std::vector<AxisTick> out;
  if (c.rsFrame.height <= 0) return out;
  double low = 0, high = 0;
  rsBand(chart, low, high);
  const int bottom = N(c.rsFrame.top + c.rsFrame.height) - 2;
  const double height = c.rsFrame.height - 4;
  const int maxTicks = std::max(1, static_cast<int>(c.rsFrame.height / kRSTickSpacing));
  const int decimals = priceDecimals(roundStep(low, high, maxTicks));
  for (const double v : roundTicks(low, high, maxTicks))
    out.push_back({bottom - N((v - low) / (high - low) * height), formatFixed(v, decimals, false, false)});
  return out;
}

// The label of the latest close on the axis, with the decimals of the price ticks.
std::string lastCloseLabel(const StockChart& chart) {
  const PriceSeries& s = chart.ctx.stock.series;
  if (s.rowCount <= 0 || s.closes.empty()) return {};
  return formatFixed(s.closes[0], std::max(2, priceDecimals(priceTickStep(chart))), true, false);
}

// A fitted chart takes its axis out of the right of both panes, as wide as its widest label.
void placeAxis(StockChart& chart) {
  ChartState& c = chart.state;
  if (!chart.surface) return;
  const Surface& surface = *chart.surface;
  int widest = surface.textWidth(lastCloseLabel(chart));
  for (const auto& ticks : {priceTicks(chart), volumeTicks(chart), rsTicks(chart)})
    for (const AxisTick& tick : ticks) widest = std::max(widest, surface.textWidth(tick.label));
  c.axisWidth = std::clamp(widest + kAxisTick + 2 * kAxisPad, 0, std::max(0, N(c.priceFrame.width / 3)));
  c.priceFrame.width -= c.axisWidth;
  c.volumeFrame.width -= c.axisWidth;
  if (c.rsFrame.height > 0) c.rsFrame.width = c.priceFrame.width;
}

// The frames as the layout set them, before a fitted chart's axis is taken out.
void restoreLayoutFrames(ChartState& c) {
  c.axisWidth = 0;
  if (c.layoutPriceFrame.width <= 0 && c.layoutPriceFrame.height <= 0) return;
  c.priceFrame = c.layoutPriceFrame;
  c.volumeFrame = c.layoutVolumeFrame;
}

// A span's days between date labels: the first step whose labels do not run into each other.
int spanLabelStep(const StockChart& chart) {
  const ViewWindow& window = chartWindow(chart);
  if (window.viewLength <= 0 || !chart.surface) return 1;
  const double perDay = (chart.state.priceFrame.width - 2) / window.viewLength;
  const double needed = chart.surface->textWidth("12/31/2026") + 2 * kLabelGap;
  for (const int step : kDayLabelSteps)
    if (step * perDay >= needed) return step;
  return kDayLabelSteps[std::size(kDayLabelSteps) - 1];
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
  c.layoutPriceFrame = c.priceFrame;
  c.layoutVolumeFrame = c.volumeFrame;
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
  c.logScale = false;
  setSpanWindow(chart);
  restoreLayoutFrames(c);
  const PriceSeries& s = chart.ctx.stock.series;
  c.priceMin = addClamped(floorToInt(s.lowestLow), -1);
  c.priceMax = addClamped(N(s.highestHigh), 1);
  c.volumeMax = N64(static_cast<double>(s.highestVolume) + static_cast<double>(s.highestVolume) / 20.0);
  c.priceLow = c.priceMin;
  c.priceHigh = c.priceMax;
  if (c.fitted) fitScalesToView(chart);
  placeRSPane(chart);
  if (c.fitted) placeAxis(chart);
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
  if (chart.span.days > 0) c.labelStep = spanLabelStep(chart);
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

  if (c.fitted) {
    // Lines at round values; their labels stand on the axis (drawScaleLabels).
    for (const AxisTick& tick : priceTicks(chart)) surface.line(pLeft, tick.y, pRight, tick.y, kGrey);
    for (const AxisTick& tick : volumeTicks(chart))
      if (tick.y > N(vf.top)) surface.line(vLeft, tick.y, vRight, tick.y, kGrey);
    for (const AxisTick& tick : rsTicks(chart)) surface.line(pLeft, tick.y, pRight, tick.y, kGrey);
    drawDayColumns(chart);
    return;
  }
  const double priceHeight = pricePaneHeight(c);
  for (int k = 1; k <= 3; ++k) {
    int y = N(pf.top + N(k / 4.0 * priceHeight));
    surface.line(pLeft, y, pRight, y, kGrey);
    double label = c.priceLow + (4 - k) / 4.0 * (c.priceHigh - c.priceLow);
    printAt(chart, formatFixed(label, 2, true, false), pLeft + 2, y);
  }
  for (int k = 1; k <= 2; ++k) {
    int y = N(vf.top + N(k / 3.0 * vf.height));
    surface.line(vLeft, y, vRight, y, kGrey);
    double label = std::trunc((3 - k) / 3.0 * static_cast<double>(c.volumeMax));
    printAt(chart, formatGeneral(static_cast<long long>(label)), vLeft + 2, y);
  }
  if (chart.span.days > 0) {
    drawDayColumns(chart);  // a span's days have no label slots: each date under its day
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
  Surface& surface = *chart.surface;
  const ChartState& c = chart.state;
  const int right = N(c.priceFrame.left + c.priceFrame.width);
  const int textX = right + kAxisTick + kAxisPad;
  const int half = surface.textHeight() / 2;
  // The latest close as a tag on the axis at its price, when the price pane shows it; the
  // price labels it would cover give way.
  const std::string close = lastCloseLabel(chart);
  const int closeY = close.empty() ? 0 : priceY(chart, chart.ctx.stock.series.closes[0]);
  const bool tagged = !close.empty() && closeY >= N(c.priceFrame.top) && closeY <= c.priceBottom;
  {
    ThinPen thin(surface);
    const std::vector<AxisTick> panes[] = {priceTicks(chart), volumeTicks(chart), rsTicks(chart)};
    for (size_t pane = 0; pane < std::size(panes); ++pane)
      for (const AxisTick& tick : panes[pane]) {
        surface.line(right, tick.y, right + kAxisTick, tick.y, kGrey);
        if (tagged && pane == 0 && std::abs(tick.y - closeY) <= 2 * half) continue;
        printAt(chart, tick.label, textX, tick.y - half);
      }
  }
  if (!tagged) return;
  surface.fillRectangle(right + 1, closeY - half - 1, right + c.axisWidth - 1, closeY + half, kLastCloseColour);
  printAt(chart, close, textX, closeY - half);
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
  const int first = firstShownDay(chart);
  const int last = std::min(first + chartWindow(chart).dayCount, static_cast<int>(rs.rsValues.size()) - 1);
  double low = 0, high = 0;
  rsBand(chart, low, high);
  double range = high - low;
  // In its own pane when it has one, else over the prices.
  const bool pane = c.rsFrame.height > 0;
  const int bottom = pane ? N(c.rsFrame.top + c.rsFrame.height) - 2 : c.priceBottom;
  const double height = pane ? c.rsFrame.height - 4 : c.priceFrame.height - 2;
  int prevX = 0, prevY = 0;
  bool prevDrawn = false;
  for (int k = first; k <= last; ++k) {
    const double v = rs.rsValues[static_cast<size_t>(k)];
    if (!hasRS(v)) {  // beyond the index's days: a gap, not a line at 0
      prevDrawn = false;
      continue;
    }
    double share = range > 0 ? (v - low) / range : 0;  // flat when constant
    int x = priceX(chart, dayPosition(chartWindow(chart), k));
    int y = bottom - N(share * height);
    if (prevDrawn) chart.surface->line(prevX, prevY, x, y, c.rsColour);
    prevX = x;
    prevY = y;
    prevDrawn = true;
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
  const ViewWindow& window = chartWindow(chart);
  return std::max(
      0, std::min(firstShownDay(chart) + window.dayCount, std::clamp(chart.ctx.stock.series.rowCount, 0, kMaxDays)));
}

int firstShownDay(const StockChart& chart) { return chart.span.days > 0 ? chart.window.centringOffset : 0; }

const ViewWindow& chartWindow(const StockChart& chart) { return chart.span.days > 0 ? chart.window : chart.ctx.view; }

int spanDaysShown(const StockChart& chart) { return currentSpan(chart).days; }

void zoomChart(StockChart& chart, double factor, int anchorDay) {
  const ChartSpan now = currentSpan(chart);
  if (now.days <= 0) return;
  chart.span = zoomedSpan(now, now.days, rowsLoaded(chart), factor, anchorDay < 0 ? now.newest : anchorDay);
  chart.spanStamp = chart.ctx.stock.series.readStamp;
}

std::string spanStatusText(const StockChart& chart) {
  if (chart.span.days <= 0) return {};
  const ChartSpan span = currentSpan(chart);
  std::string text = " (" + std::to_string(span.days) + " days shown";
  if (span.newest > 0) text += ", the latest " + std::to_string(span.newest) + " after them";
  return text + ")";
}

void scrollChart(StockChart& chart, int days) {
  const ChartSpan now = currentSpan(chart);
  if (now.days <= 0) return;
  chart.span = scrolledSpan(now, now.days, rowsLoaded(chart), days);
  chart.spanStamp = chart.ctx.stock.series.readStamp;
}

int priceY(const StockChart& chart, double v) {
  const ChartState& c = chart.state;
  double range = c.priceHigh - c.priceLow;
  if (range == 0) return c.priceBottom;  // before the first chart base
  if (c.logScale) {
    const double share = v > 0 ? std::log(v / c.priceLow) / std::log(c.priceHigh / c.priceLow) : -1e6;
    return addClamped(c.priceBottom,
                      -static_cast<long long>(N(std::clamp(share, -1e6, 1e6) * (pricePaneHeight(c) - 2))));
  }
  return addClamped(c.priceBottom, -static_cast<long long>(N((v - c.priceLow) / range * (pricePaneHeight(c) - 2))));
}

double priceAtY(const StockChart& chart, int y) {
  const ChartState& c = chart.state;
  const double height = pricePaneHeight(c) - 2;
  if (c.priceHigh == c.priceLow || height <= 0) return std::numeric_limits<double>::quiet_NaN();
  const double share = (c.priceBottom - y) / height;
  if (c.logScale) return c.priceLow * std::exp(share * std::log(c.priceHigh / c.priceLow));
  return c.priceLow + share * (c.priceHigh - c.priceLow);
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
  drawVolumeBar(*this, ctx.stock.series.volumes[day], dayPosition(chartWindow(*this), day));
  state.volumeColour = saved;
}

void StockChart::boxHighlight(int box) { highlightBox(*this, box); }

void StockChart::levelLine(int fromDay, int toDay, double price) {
  drawLevelLine(*this, fromDay, toDay, price, kWhite);
}

// A pyramiding pass marks its trades taller than a Zorvane pass.
void StockChart::tradeMark(int day, TradeMark kind, PassMode pass) {
  drawTradeMark(*this, dayPosition(chartWindow(*this), day), kind, pass == PassMode::Pyramiding ? 10 : 5);
}

namespace {

// A day as a candle: its high-low wick and, wide enough, the open-close body filled, green when
// the day closed at or above its open and red below.
void drawCandle(StockChart& chart, int day, int p) {
  if (!chart.surface) return;
  Surface& surface = *chart.surface;
  ThinPen thin(surface);
  const PriceSeries& s = chart.ctx.stock.series;
  const auto d = static_cast<size_t>(day);
  const Colour colour = s.closes[d] >= s.opens[d] ? kCandleUpColour : kCandleDownColour;
  const int x = priceX(chart, p);
  surface.line(x, priceY(chart, s.lows[d]), x, priceY(chart, s.highs[d]), colour);
  const double perDay = viewFraction(chart, 1) * (chart.state.priceFrame.width - 2);
  const int half = static_cast<int>(std::floor(perDay * 0.35));
  if (half < 1) return;
  const int yOpen = priceY(chart, s.opens[d]), yClose = priceY(chart, s.closes[d]);
  if (yOpen == yClose)
    surface.line(x - half, yOpen, x + half, yOpen, colour);
  else
    surface.fillRectangle(x - half, std::min(yOpen, yClose), x + half, std::max(yOpen, yClose), colour);
}

// A value per day joined from the oldest shown day to the newest, over the days it has.
void drawDayLine(StockChart& chart, const std::vector<double>& values, Colour colour,
                 const std::function<int(double)>& yOf) {
  Surface& surface = *chart.surface;
  const int first = firstShownDay(chart), end = std::min(shownDays(chart), static_cast<int>(values.size()));
  bool have = false;
  int prevX = 0, prevY = 0;
  for (int d = end - 1; d >= first; --d) {
    const double v = values[static_cast<size_t>(d)];
    if (!std::isfinite(v)) {
      have = false;
      continue;
    }
    const int x = priceX(chart, dayPosition(chartWindow(chart), d)), y = yOf(v);
    if (have) surface.line(prevX, prevY, x, y, colour);
    have = true;
    prevX = x;
    prevY = y;
  }
}

// The moving averages over the prices and the volumes' 50-day average over the volume bars.
void drawAverages(StockChart& chart) {
  if (!chart.surface || !chart.state.fitted) return;
  for (const DayLine& average : shownAverages(chart))
    drawDayLine(chart, average.values, average.colour, [&](double v) { return priceY(chart, v); });
  const ChartState& c = chart.state;
  if (!chart.ctx.config->showVolumeAverage || c.volumeMax <= 0) return;
  const PriceSeries& s = chart.ctx.stock.series;
  const double scale = volumeScaleHeight(chart);
  drawDayLine(chart, movingAverage(s.volumes, s.rowCount, kVolumeAverageDays), kVolumeAverageColour, [&](double v) {
    return c.volumeBottom - std::clamp(N(v / static_cast<double>(c.volumeMax) * scale), 0, N(scale));
  });
}

}  // namespace

void drawCrossHair(const StockChart& chart, Surface& surface, int x, int y, int day) {
  const ChartState& c = chart.state;
  const Frame& pf = c.priceFrame;
  const Frame& vf = c.volumeFrame;
  const int left = N(pf.left), right = N(pf.left + pf.width);
  const int top = N(pf.top), bottom = N(vf.top + vf.height);
  if (x < left || x > right) return;
  surface.setPenWidth(1);
  surface.line(x, top, x, bottom, kCrossHairColour);
  const int half = surface.textHeight() / 2;
  const Colour ink = rgb(0, 0, 0);
  if (y >= top && y <= bottom) {
    surface.line(left, y, right, y, kCrossHairColour);
    const double price = y <= c.priceBottom ? priceAtY(chart, y) : std::numeric_limits<double>::quiet_NaN();
    if (c.fitted && std::isfinite(price)) {
      const std::string label = formatFixed(price, std::max(2, priceDecimals(priceTickStep(chart))), true, false);
      surface.fillRectangle(right + 1, y - half - 1, right + std::max(c.axisWidth, surface.textWidth(label) + 8) - 1,
                            y + half, kCrossHairColour);
      surface.text(right + kAxisTick + kAxisPad, y - half, label, ink);
    }
  }
  const PriceSeries& s = chart.ctx.stock.series;
  if (day < 0 || day >= std::min(s.rowCount, static_cast<int>(s.dates.size()))) return;
  // The date on the time axis, the strip at the top of the volume pane, centred on the line.
  const std::string date = formatShortDate(s.dates[static_cast<size_t>(day)]);
  const int width = surface.textWidth(date);
  const int labelLeft = std::clamp(x - width / 2, left + 2, std::max(left + 2, right - 2 - width));
  const int labelY = N(vf.top + 2);
  surface.fillRectangle(labelLeft - 2, labelY, labelLeft + width + 2, labelY + surface.textHeight() - 1,
                        kCrossHairColour);
  surface.text(labelLeft, labelY, date, ink);
}

void drawView(StockChart& chart) {
  const StockRun& ctx = chart.ctx;
  const PriceSeries& s = ctx.stock.series;
  drawChartBase(chart, ctx.config->currentView);
  const bool candles = chart.state.fitted && ctx.config->candlesticks;
  const int first = firstShownDay(chart);
  for (int d = shownDays(chart) - 1; d >= first; --d) {
    const int x = dayPosition(chartWindow(chart), d);
    if (candles) {
      drawCandle(chart, d, x);
    } else {
      drawRangeLine(chart, s.lows[d], s.highs[d], x);
      drawTick(chart, s.closes[d], x, Tick::Close);
      if (chart.showOpen) drawTick(chart, s.opens[d], x, Tick::Open);
    }
    drawVolumeBar(chart, s.volumes[d], x);
  }
  drawAverageVolumeLine(chart);
  drawAverages(chart);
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
  if (at < ctx.stock.rs.rsValues.size() && hasRS(ctx.stock.rs.rsValues[at]))
    text += "  RS " + formatSignificant(ctx.stock.rs.rsValues[at], 4);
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
  const int shown = std::min(chartWindow(chart).dayCount + firstShownDay(chart), ctx.stock.series.rowCount);
  const int bought = dayOfDate(ctx.stock.series, trade.buyDate);
  if (bought < firstShownDay(chart) || bought >= shown) return;
  const int sold = trade.open() ? 0 : dayOfDate(ctx.stock.series, trade.sellDate);
  if (sold >= 0) drawLevelLine(chart, bought, sold, trade.buyPrice, chart.state.openColour);
  chart.tradeMark(bought, TradeMark::Buy, trade.pass);
  if (!trade.open() && sold >= 0) chart.tradeMark(sold, TradeMark::Sell, trade.pass);
}

}  // namespace zv
