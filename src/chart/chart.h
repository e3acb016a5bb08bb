// The chart: view selection, scales, day/value mapping and every drawing operation, drawn from
// a context's series, view window and box lists onto a surface.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "analysis/overlay_sink.h"
#include "chart/chart_span.h"
#include "chart/surface.h"
#include "chart/view_window.h"
#include "settings/views.h"

namespace zv {

struct StockRun;
struct Trade;

struct Frame {
  double left = 0, top = 0, width = 0, height = 0;
};

// Chart layout, style and the scales of the last chart base drawn.
struct ChartState {
  int priceLeft = 10;
  int priceBottom = 0;
  int volumeLeft = 10;
  int volumeBottom = 0;
  Colour volumeColour = rgb(0, 255, 0);
  Colour openColour = rgb(255, 0, 255);
  Colour closeColour = rgb(255, 255, 255);
  Colour rangeColour = rgb(0, 255, 255);
  Colour boxColour = rgb(255, 0, 0);
  Colour rsColour = rgb(255, 255, 0);
  Colour textColour = rgb(255, 255, 255);  // printed labels and status lines
  Frame priceFrame;
  Frame volumeFrame;
  // The frames layoutChart set; a fitted chart takes its right axis out of them at each drawing.
  Frame layoutPriceFrame;
  Frame layoutVolumeFrame;
  int axisWidth = 0;  // a fitted chart's axis right of the panes; 0 for none
  // A fitted chart with the RS line shown: the RS pane at the foot of the price frame (the prices
  // end above it, at priceBottom). Empty otherwise.
  Frame rsFrame;
  int priceMin = 0;  // the series' price scale
  int priceMax = 0;
  // The price scale in use: priceMin..priceMax, or the visible days' band when fitted.
  double priceLow = 0;
  double priceHigh = 0;
  int64_t volumeMax = 0;
  int gridColumns = 0;
  int labelStep = 0;         // days between the date labels of a fitted chart
  int penWidth = 1;          // the view's pen width
  bool fitted = false;       // the last chart base was fitted to the visible days (fitChartToView)
  bool logScale = false;     // fitted, logScale on and every price of the band above 0
  std::string statusPanel1;  // prefix + stockSymbol, set by setView
};

inline constexpr Colour kWhite = rgb(255, 255, 255);
inline constexpr Colour kGrey = rgb(125, 125, 125);
inline constexpr Colour kRed = rgb(255, 0, 0);
inline constexpr Colour kYellow = rgb(255, 255, 0);
inline constexpr Colour kGreen = rgb(0, 255, 0);
// The fitted chart's reading aids: the two moving averages, the volumes' average, candle bodies,
// the last close's tag on the axis and the cross-hair, each apart from the grid and the bars.
inline constexpr Colour kAverage1Colour = rgb(255, 140, 0);
inline constexpr Colour kAverage2Colour = rgb(64, 160, 255);
inline constexpr Colour kVolumeAverageColour = rgb(255, 140, 0);
inline constexpr Colour kCandleUpColour = rgb(0, 200, 90);
inline constexpr Colour kCandleDownColour = rgb(235, 60, 60);
inline constexpr Colour kLastCloseColour = rgb(0, 110, 220);
inline constexpr Colour kCrossHairColour = rgb(200, 150, 255);

// The chart of the stock in one context on one surface: the chart's own state, and the sink the
// analysis reports its overlays to. It reads the context and never changes it.
class StockChart final : public OverlaySink {
 public:
  explicit StockChart(const StockRun& ctx, Surface* surface = nullptr) : ctx(ctx), surface(surface) {}

  const StockRun& ctx;
  Surface* surface;  // null: nothing is drawn
  ChartState state;
  bool showOpen = true;  // draw the opening ticks
  // The days shown when scrolled or zoomed away from the view; the view itself while days is 0.
  ChartSpan span;
  ViewWindow window;       // the span's window, set by each chart base while the span is on
  uint64_t spanStamp = 0;  // the read the span was scrolled on: a new stock starts at its latest day

  void boxOutline(int box) override;
  void zorvaneOutline(int zorvane) override;
  void unusualVolumeBar(int day) override;
  void boxHighlight(int box) override;
  void levelLine(int fromDay, int toDay, double price) override;
  void tradeMark(int day, TradeMark kind, PassMode pass) override;
};

enum class Tick { Open, Close };

// Layout from the surface size (chart initialisation): priceLeft/volumeLeft 10,
// priceBottom N(h * 0.7), volumeBottom h - 5; colours.
void initChart(StockChart& chart);
// Resize of the chart surface: the two frames and priceLeft/volumeLeft 5, the two bottoms.
void layoutChart(StockChart& chart, int width, int height);

void setView(StockChart& chart, int view);  // the view table's grid, pen and status
// The scales, the panes and the grid with the date labels of the view window. With the setting
// fitChartToView the scales cover the visible days only and each date stands under its day.
void drawChartBase(StockChart& chart, int view);
void drawPaneBorder(StockChart& chart, const Frame& pane);
void drawGrid(StockChart& chart);
void drawRangeLine(StockChart& chart, double low, double high, int p);
void drawTick(StockChart& chart, double price, int p, Tick kind);
void drawVolumeBar(StockChart& chart, int64_t volume, int p);
void drawAverageVolumeLine(StockChart& chart);
void drawRSLine(
    StockChart& chart);  // fitted: in its own pane under its scale labels, on its own scale of the visible days
// A fitted chart's price and volume scale labels, each on a dark background, drawn over the bars.
void drawScaleLabels(StockChart& chart);
void drawBox(StockChart& chart, int b, bool open);
void drawZorvane(StockChart& chart, int z);
void highlightBox(StockChart& chart, int b);
void drawLevelLine(StockChart& chart, int fromDay, int toDay, double price, Colour colour);
void drawTradeMark(StockChart& chart, int p, TradeMark kind, int height);
void printAt(StockChart& chart, const std::string& text, int x, int y);

// The days drawn as bars: day 0 (or, scrolled, the span's newest day) up to this count less one.
int shownDays(const StockChart& chart);
int firstShownDay(const StockChart& chart);
// The window the chart maps its days by: the run's view, or the span's while it is on.
const ViewWindow& chartWindow(const StockChart& chart);
// The days shown now, and the span after a zoom (factor above 1: fewer days) around a day or
// a scroll by days (positive: older). The next chart base draws it.
int spanDaysShown(const StockChart& chart);
void zoomChart(StockChart& chart, double factor, int anchorDay);
// What the status bar adds to the view's text while a span is on (" (700 days shown)"); empty
// while the chart shows its view.
std::string spanStatusText(const StockChart& chart);
void scrollChart(StockChart& chart, int days);
// The price at a y of the price pane (the inverse of priceY); NaN before the first chart base.
double priceAtY(const StockChart& chart, int y);
// The cross-hair at (x, y) over day (or -1): lines through both panes in kCrossHairColour, the
// price at y on the right axis and the day's date on the time axis, drawn on surface (the
// picture under it stays as it is).
void drawCrossHair(const StockChart& chart, Surface& surface, int x, int y, int day);

// Coordinates (no drawing): x in the price / volume pane of position p (dayPosition), y of a price.
int priceX(const StockChart& chart, int p);
int volumeX(const StockChart& chart, int p);
int priceY(const StockChart& chart, double v);

// The prices, volume and RS of a day as the status bar shows them under the mouse: prices to
// the cent, RS to 4 significant digits. Empty for a day outside the series.
std::string dayValuesText(const StockRun& ctx, int day);

// The drawing half of ShowView: the chart base, one bar per shown day, the average-volume line
// and (showRS) the RS line.
void drawView(StockChart& chart);
// setViewWindow, then, with a chart on a surface, drawView.
void ShowView(StockRun& ctx, StockChart* chart);
// ShowView, then analyseBoxes(draw) (its overlays go to ctx.overlays, which a caller drawing
// the stock points at chart), then appends lastBoxText to bottomText.
void showStock(StockRun& ctx, StockChart* chart, bool draw);
// A trade of a run on the stock drawn: its buy and (when sold) its sell marked as the back-test
// marks them, joined by a line at the buy price; a day not in the view is left out.
void markTrade(StockChart& chart, const Trade& trade);

}  // namespace zv
