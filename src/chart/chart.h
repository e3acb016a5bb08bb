// The chart: view selection, scales, day/value mapping and every drawing operation.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "chart/surface.h"

namespace zv {

struct AnalysisContext;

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
  int priceMin = 0;
  int priceMax = 0;
  int32_t volumeMax = 0;
  int gridColumns = 0;
  int penWidth = 1;            // the view's pen width
  std::string statusPanel1;    // prefix + stockSymbol, set by setView
};

inline constexpr Colour kWhite = rgb(255, 255, 255);
inline constexpr Colour kGrey = rgb(125, 125, 125);
inline constexpr Colour kRed = rgb(255, 0, 0);
inline constexpr Colour kYellow = rgb(255, 255, 0);
inline constexpr Colour kGreen = rgb(0, 255, 0);

// View table: status prefix, days (viewLength - 1), grid columns, pen width. view 1..5.
struct ViewInfo {
  const char* statusPrefix;
  int days;
  int gridColumns;
  int penWidth;
};
const ViewInfo* viewInfo(int view);  // nullptr outside 1..5

// Layout from the surface size (chart initialisation): priceLeft/volumeLeft 10,
// priceBottom N(h * 0.7), volumeBottom h - 5; colours; clears indexAvailable is the caller's.
void initChart(AnalysisContext& ctx);
// Resize of the chart surface: the two frames and priceLeft/volumeLeft 5, the two bottoms.
void layoutChart(AnalysisContext& ctx, int width, int height);

void setView(AnalysisContext& ctx, int view);
void drawChartBase(AnalysisContext& ctx, int view);  // date labels from ctx.view.dateLabels
void drawPaneBorder(AnalysisContext& ctx, const Frame& pane);
void drawGrid(AnalysisContext& ctx);
void drawRangeLine(AnalysisContext& ctx, double low, double high, int p);
void drawTick(AnalysisContext& ctx, double price, int p, int kind);  // 1 open, 2 close
void drawVolumeBar(AnalysisContext& ctx, int32_t volume, int p);
void drawAverageVolumeLine(AnalysisContext& ctx);
void drawRSLine(AnalysisContext& ctx);
void drawBox(AnalysisContext& ctx, int b, bool open);
void drawZorvane(AnalysisContext& ctx, int z);
void highlightBox(AnalysisContext& ctx, int b);
void drawLevelLine(AnalysisContext& ctx, int fromDay, int toDay, double price, Colour colour);
void drawTradeMark(AnalysisContext& ctx, int p, int kind, int height);  // 1 buy, 2 sell
void printAt(AnalysisContext& ctx, const std::string& text, int x, int y);

// Coordinates (no drawing): position of day i, x in the price / volume pane, y of a price.
int dayPosition(const AnalysisContext& ctx, int day);
int priceX(const AnalysisContext& ctx, int p);
int volumeX(const AnalysisContext& ctx, int p);
int priceY(const AnalysisContext& ctx, double v);

}  // namespace zv
