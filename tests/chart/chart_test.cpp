// The chart's drawing, recorded call by call on a 610 x 215 surface: the price pane is
// (5, 5) 600 x 140, the volume pane (5, 150) 600 x 60, so the expected coordinates stay readable.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "chart/chart.h"
#include "chart/recording_surface.h"
#include "chart/stock_run.h"
#include "common/rounding.h"
#include "common/text_forms.h"

namespace zv {
namespace {

using Op = RecordedCall::Op;

constexpr const char* kGreyHex = "#7d7d7d";

class ChartTest : public ::testing::Test {
 protected:
  ChartTest() : ctx(config, index), surface(610, 215), chart(ctx, &surface) {
    config.fitChartToView = false;  // the chart as the stored setting "False" draws it
    initChart(chart);
    layoutChart(chart, 610, 215);
    // Six days loaded, newest first: open, high, low, close, volume.
    const double rows[6][4] = {{24.5, 25.5, 24.0, 25.0}, {22.5, 24.0, 22.0, 23.5}, {21.5, 23.0, 21.0, 22.0},
                               {20.5, 22.0, 20.0, 21.5}, {12.0, 21.0, 9.9, 20.0},  {15.0, 16.0, 14.0, 15.0}};
    const int32_t volumes[6] = {100, 50, 40, 30, 20, 10};
    PriceSeries& s = ctx.stock.series;
    s.resize(6);
    for (int d = 0; d < 6; ++d) {
      s.opens[d] = rows[d][0];
      s.highs[d] = rows[d][1];
      s.lows[d] = rows[d][2];
      s.closes[d] = rows[d][3];
      s.volumes[d] = volumes[d];
    }
    s.stockSymbol = "ABC";
    s.highestHigh = 25.5;
    s.lowestLow = 9.9;
    s.highestVolume = 100;
    s.averageVolume = 42;
    ctx.view.dayCount = 5;
    ctx.view.centringOffset = 0;
    for (int i = 0; i < 11; ++i) ctx.view.dateLabels[i] = "L" + std::to_string(i);
  }

  // The chart base of a view as ShowView draws it, with the view window's view length.
  void drawBase(int view) {
    config.currentView = view;
    if (const ViewInfo* info = viewInfo(view)) ctx.view.viewLength = info->days + 1;
    drawChartBase(chart, view);
  }

  // The bars as the stock display draws them: oldest shown day first.
  void drawBars() {
    for (int d = ctx.view.dayCount - 1; d >= 0; --d) {
      int p = dayPosition(ctx.view, d);
      drawRangeLine(chart, ctx.stock.series.lows[d], ctx.stock.series.highs[d], p);
      drawTick(chart, ctx.stock.series.closes[d], p, Tick::Close);
      drawTick(chart, ctx.stock.series.opens[d], p, Tick::Open);
      drawVolumeBar(chart, ctx.stock.series.volumes[d], p);
    }
  }

  std::vector<std::string> linesFrom(size_t first) const {
    auto all = surface.lines();
    return {all.begin() + static_cast<long>(std::min(first, all.size())), all.end()};
  }

  Config config;
  IndexSeries index;
  StockRun ctx;
  RecordingSurface surface;
  StockChart chart;
};

TEST_F(ChartTest, LayoutFollowsTheSurfaceSize) {
  RecordingSurface big(1600, 900);
  StockChart c(ctx, &big);
  initChart(c);
  EXPECT_EQ(c.state.priceLeft, 10);
  EXPECT_EQ(c.state.volumeLeft, 10);
  EXPECT_EQ(c.state.priceBottom, 630);
  EXPECT_EQ(c.state.volumeBottom, 895);
  layoutChart(c, 1600, 900);
  EXPECT_EQ(c.state.priceLeft, 5);
  EXPECT_EQ(c.state.volumeLeft, 5);
  EXPECT_DOUBLE_EQ(c.state.priceFrame.height, 619.5);
  EXPECT_DOUBLE_EQ(c.state.volumeFrame.top, 629.5);
  EXPECT_DOUBLE_EQ(c.state.volumeFrame.height, 265.5);
  EXPECT_EQ(c.state.priceBottom, 624);  // 624.5 to the even neighbour
  EXPECT_EQ(c.state.volumeBottom, 895);
}

TEST_F(ChartTest, ChartBaseClearsDrawsBordersThenGridWithLabels) {
  drawBase(1);
  std::vector<std::string> expected = {
      "clear",
      "pen 2",
      "rect 5,5 605,145 #ffffff w2",
      "pen 2",
      "rect 5,150 605,210 #ffffff w2",
      "pen 2",
      "pen 1",
      std::string("line 5,40 605,40 ") + kGreyHex + " w1",
      "text 7,40 #ffffff \"22.25\"",
      std::string("line 5,75 605,75 ") + kGreyHex + " w1",
      "text 7,75 #ffffff \"17.50\"",
      std::string("line 5,110 605,110 ") + kGreyHex + " w1",
      "text 7,110 #ffffff \"12.75\"",
      std::string("line 5,170 605,170 ") + kGreyHex + " w1",
      "text 7,170 #ffffff \"70\"",
      std::string("line 5,190 605,190 ") + kGreyHex + " w1",
      "text 7,190 #ffffff \"35\"",
      std::string("line 105,5 105,210 ") + kGreyHex + " w1",
      "text 107,152 #ffffff \"L2\"",
      std::string("line 205,5 205,210 ") + kGreyHex + " w1",
      "text 207,152 #ffffff \"L3\"",
      std::string("line 305,5 305,210 ") + kGreyHex + " w1",
      "text 307,152 #ffffff \"L4\"",
      std::string("line 405,5 405,210 ") + kGreyHex + " w1",
      "text 407,152 #ffffff \"L5\"",
      std::string("line 505,5 505,210 ") + kGreyHex + " w1",
      "text 507,152 #ffffff \"L6\"",
      "pen 2",
  };
  EXPECT_EQ(surface.lines(), expected);
  EXPECT_EQ(chart.state.statusPanel1, "Five Day View - ABC");
  EXPECT_EQ(ctx.view.viewLength, 6);
}

TEST_F(ChartTest, ScalesFromTheSeriesExtremes) {
  struct Case {
    double highestHigh, lowestLow;
    int64_t highestVolume;
    int priceMax, priceMin;
    int64_t volumeMax;
  };
  const Case cases[] = {
      {25.5, 9.9, 100, 27, 8, 105},                     // N(25.5) is 26
      {24.5, 10.0, 1, 25, 9, 1},                        // N(24.5) is 24; 1.05 is brought to 1
      {24.4, -5.5, 0, 25, -7, 0},                       // floor of a negative low goes down
      {1e12, 0.5, INT32_MAX, INT_MAX, -1, 2254857829},  // absurd prices clamp, never overflow
      {30, 10, 6000000001, 31, 9, 6300000001},          // volumes beyond 32 bits keep their 5%
  };
  for (const Case& c : cases) {
    ctx.stock.series.highestHigh = c.highestHigh;
    ctx.stock.series.lowestLow = c.lowestLow;
    ctx.stock.series.highestVolume = c.highestVolume;
    drawBase(3);
    EXPECT_EQ(chart.state.priceMax, c.priceMax) << c.highestHigh;
    EXPECT_EQ(chart.state.priceMin, c.priceMin) << c.lowestLow;
    EXPECT_EQ(chart.state.volumeMax, c.volumeMax) << c.highestVolume;
  }
  // Price labels are grouped: 999 + 3 / 4 * (5001 - 999).
  ctx.stock.series.highestHigh = 4999.6;
  ctx.stock.series.lowestLow = 1000;
  surface.reset();
  drawBase(3);
  EXPECT_EQ(surface.only(Op::Text).front().text, "4,000.50");
}

TEST_F(ChartTest, EachViewSetsItsSpanColumnsAndPenWidth) {
  struct Case {
    int view;
    const char* status;
    int viewLength, columns, pen;
  };
  const Case cases[] = {
      {1, "Five Day View - ABC", 6, 6, 2},    {2, "Thirty Day View - ABC", 24, 6, 2},
      {3, "Ninety Day View - ABC", 70, 4, 2}, {4, "Six Month View - ABC", 139, 4, 1},
      {5, "One Year View - ABC", 277, 6, 1},
  };
  for (const Case& c : cases) {
    surface.reset();
    drawBase(c.view);
    drawBars();
    EXPECT_EQ(config.currentView, c.view);
    EXPECT_EQ(chart.state.statusPanel1, c.status);
    EXPECT_EQ(ctx.view.viewLength, c.viewLength) << c.view;
    EXPECT_EQ(chart.state.gridColumns, c.columns) << c.view;
    int verticalGridLines = 0;
    for (const auto& call : surface.only(Op::Line, kGrey))
      if (call.x1 == call.x2) ++verticalGridLines;
    EXPECT_EQ(verticalGridLines, c.columns - 1) << c.view;
    // Ticks and volume bars in the view's width; grid and high-low lines always thin.
    for (const auto& call : surface.only(Op::Line, chart.state.closeColour)) EXPECT_EQ(call.penWidth, c.pen);
    for (const auto& call : surface.only(Op::Line, chart.state.volumeColour)) EXPECT_EQ(call.penWidth, c.pen);
    for (const auto& call : surface.only(Op::Line, chart.state.rangeColour)) EXPECT_EQ(call.penWidth, 1);
    EXPECT_EQ(surface.penWidth(), c.pen) << c.view;
  }
}

TEST_F(ChartTest, ViewOutsideTheTableChangesNothing) {
  drawBase(4);
  for (int bad : {0, 6, -1}) {
    setView(chart, bad);
    EXPECT_EQ(config.currentView, 4);  // the chart writes no setting
    EXPECT_EQ(ctx.view.viewLength, 139);
    EXPECT_EQ(chart.state.gridColumns, 4);
    EXPECT_EQ(chart.state.statusPanel1, "Six Month View - ABC");
    EXPECT_EQ(chart.state.penWidth, 1);
  }
}

TEST_F(ChartTest, BarsOfADayInOrderAtTheirPositions) {
  drawBase(1);
  size_t first = surface.calls().size();
  drawBars();
  auto drawn = linesFrom(first);
  ASSERT_EQ(drawn.size(), 30u);
  // The oldest shown day (day 4) comes first at position 1, day 0 last at position 5.
  std::vector<std::string> oldest(drawn.begin(), drawn.begin() + 6);
  std::vector<std::string> newest(drawn.end() - 6, drawn.end());
  EXPECT_EQ(oldest, (std::vector<std::string>{"pen 1", "line 105,131 105,51 #00ffff w1", "pen 2",
                                              "line 105,58 108,58 #ffffff w2", "line 102,116 105,116 #ff00ff w2",
                                              "line 105,210 105,199 #00ff00 w2"}));
  EXPECT_EQ(newest, (std::vector<std::string>{"pen 1", "line 503,29 503,18 #00ffff w1", "pen 2",
                                              "line 503,22 506,22 #ffffff w2", "line 500,25 503,25 #ff00ff w2",
                                              "line 503,210 503,155 #00ff00 w2"}));

  surface.reset();
  drawAverageVolumeLine(chart);
  EXPECT_EQ(surface.lines(), std::vector<std::string>{"line 5,187 603,187 #ffffff w2"});
}

TEST_F(ChartTest, HighLowLineTakesItsXFromTheVolumePaneWidth) {
  drawBase(1);
  chart.state.volumeFrame.width = 300;
  surface.reset();
  drawRangeLine(chart, 20, 21, 3);      // 5 + N(3 / 6 * 298)
  drawTick(chart, 20, 3, Tick::Close);  // 5 + N(3 / 6 * 598)
  ASSERT_EQ(surface.only(Op::Line).size(), 2u);
  EXPECT_EQ(surface.only(Op::Line)[0].x1, 154);
  EXPECT_EQ(surface.only(Op::Line)[1].x1, 304);
}

TEST_F(ChartTest, NoVolumeDrawsAnEmptyVolumePane) {
  ctx.stock.series.highestVolume = 0;
  drawBase(1);
  surface.reset();
  drawBars();
  drawAverageVolumeLine(chart);
  EXPECT_TRUE(surface.only(Op::Line, chart.state.volumeColour).empty());
  EXPECT_EQ(surface.only(Op::Line, kWhite).size(), 5u);  // the close ticks only
}

TEST_F(ChartTest, BoxesZorvanesLevelsAndMarks) {
  drawBase(1);
  BoxList& b = ctx.found.boxes;
  b.push_back({3, 2, 1, 1});   // closed
  b.push_back({3, 2, -1, 1});  // open
  chart.state.boxColour = kYellow;

  surface.reset();
  drawBox(chart, 0, false);
  EXPECT_EQ(surface.lines(),
            (std::vector<std::string>{"line 203,43 405,43 #ffff00 w2", "line 203,51 405,51 #ffff00 w2",
                                      "line 203,43 203,51 #ffff00 w2", "line 405,43 405,51 #ffff00 w2"}));

  // An open box has no right side and reaches one position beyond day 0 (x 504).
  surface.reset();
  drawBox(chart, 1, true);
  EXPECT_EQ(surface.lines(), (std::vector<std::string>{"line 203,43 604,43 #ffff00 w2", "line 203,51 604,51 #ffff00 w2",
                                                       "line 203,43 203,51 #ffff00 w2"}));

  // Its highlight stops at day 0.
  surface.reset();
  highlightBox(chart, 1);
  EXPECT_EQ(surface.lines(), std::vector<std::string>{"line 203,51 504,51 #ffffff w2"});

  ZorvaneList& z = ctx.found.zorvanes;
  z.push_back({3, 2, 1});
  chart.state.boxColour = kGreen;
  surface.reset();
  drawZorvane(chart, 0);
  drawLevelLine(chart, 3, -1, 21.0, kWhite);
  drawTradeMark(chart, 5, TradeMark::Buy, 5);
  drawTradeMark(chart, 4, TradeMark::Sell, 5);
  // The marks: a stem with an arrow head, up at the top for a buy, down at the foot for a sale.
  EXPECT_EQ(surface.lines(),
            (std::vector<std::string>{"rect 203,43 405,51 #00ff00 w2", "line 203,51 604,51 #ffffff w2",
                                      "line 503,145 503,129 #ff00ff w2", "line 499,133 503,129 #ff00ff w2",
                                      "line 507,133 503,129 #ff00ff w2", "line 404,145 404,129 #ffffff w2",
                                      "line 400,141 404,145 #ffffff w2", "line 408,141 404,145 #ffffff w2"}));
  // Never thinner than two pixels, whatever the view's pen.
  surface.setPenWidth(1);
  surface.reset();
  drawTradeMark(chart, 5, TradeMark::Buy, 5);
  const auto lines = surface.lines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines.front(), "pen 2");
  EXPECT_EQ(lines[1], "line 503,145 503,129 #ff00ff w2");
  EXPECT_EQ(lines.back(), "pen 1");
}

TEST_F(ChartTest, RelativeStrengthLineOnlyWithTheIndex) {
  drawBase(1);
  ctx.stock.rs.rsValues.resize(6);
  for (int k = 0; k <= 5; ++k) ctx.stock.rs.rsValues[k] = 1.0 + 0.1 * k;
  ctx.stock.rs.rsMin = 1.0;
  ctx.stock.rs.rsMax = 1.5;

  surface.reset();
  index.indexAvailable = false;
  drawRSLine(chart);
  EXPECT_TRUE(surface.calls().empty());

  index.indexAvailable = true;
  drawRSLine(chart);
  auto rsLines = surface.only(Op::Line, kYellow);
  ASSERT_EQ(rsLines.size(), 5u);  // days 0..dayCount joined
  EXPECT_EQ(rsLines.front().str(), "line 503,145 404,117 #ffff00 w2");
  EXPECT_EQ(rsLines.back().x2, 5);          // day 5 at position 0
  EXPECT_EQ(rsLines.back().y2, 145 - 138);  // rsMax at the top of the pane

  // A constant relative strength lies flat on the pane's bottom.
  ctx.stock.rs.rsMin = ctx.stock.rs.rsMax = 1.2;
  surface.reset();
  drawRSLine(chart);
  for (const auto& call : surface.only(Op::Line, kYellow)) {
    EXPECT_EQ(call.y1, 145);
    EXPECT_EQ(call.y2, 145);
  }
  EXPECT_EQ(surface.only(Op::Line, kYellow).size(), 5u);

  // Days beyond the index's dates have no RS: no line to or from them, not a drop to 0.
  ctx.stock.rs.rsMin = 1.0;
  ctx.stock.rs.rsMax = 1.5;
  ctx.stock.rs.rsValues[0] = ctx.stock.rs.rsValues[1] = ctx.stock.rs.rsValues[3] = kNoRS;
  surface.reset();
  drawRSLine(chart);
  rsLines = surface.only(Op::Line, kYellow);
  ASSERT_EQ(rsLines.size(), 1u);  // days 4 and 5 only
  EXPECT_EQ(rsLines[0].x2, 5);
  for (int k = 0; k <= 5; ++k) ctx.stock.rs.rsValues[k] = 1.0 + 0.1 * k;

  // A stock of exactly dayCount days: there is no point past the oldest bar, so the line stops
  // at the oldest day read.
  ctx.stock.series.resize(5);
  ctx.stock.rs.rsValues.resize(5);
  ctx.stock.rs.rsMin = 1.0;
  ctx.stock.rs.rsMax = 1.5;
  surface.reset();
  drawRSLine(chart);
  EXPECT_EQ(surface.only(Op::Line, kYellow).size(), 4u);
}

TEST_F(ChartTest, WithoutASurfaceNothingIsDrawnButTheViewIsSet) {
  chart.surface = nullptr;
  drawBase(2);
  EXPECT_EQ(ctx.view.viewLength, 24);
  EXPECT_EQ(chart.state.priceMax, 27);
  EXPECT_EQ(chart.state.volumeMax, 105);
  index.indexAvailable = true;
  drawBars();
  drawAverageVolumeLine(chart);
  drawRSLine(chart);
  drawBox(chart, 0, true);
  drawZorvane(chart, 0);
  highlightBox(chart, 0);
  drawLevelLine(chart, 3, -1, 21.0, kWhite);
  drawTradeMark(chart, 5, TradeMark::Buy, 5);
  printAt(chart, "x", 1, 1);
  EXPECT_TRUE(surface.calls().empty());
}

TEST_F(ChartTest, BadIndexesAndAnUnsetViewDrawNothingWrong) {
  // Before any chart base: no view and no scales; the maps fall back to the pane origin.
  EXPECT_EQ(ctx.view.viewLength, 0);
  EXPECT_EQ(priceX(chart, 5), 5);
  EXPECT_EQ(priceY(chart, 20), 145);
  drawBars();
  drawRSLine(chart);

  drawBase(5);
  // Absurd values stay on their side of the chart instead of wrapping around.
  EXPECT_LT(priceY(chart, 1e300), -2000000000);
  EXPECT_GT(priceY(chart, -1e300), 2000000000);
  EXPECT_GT(priceX(chart, INT_MAX), 2000000000);
  surface.reset();
  ctx.found.boxes.push_back({5000, 0, 0, 0});
  ctx.found.zorvanes.push_back({0, -3, 0});
  drawBox(chart, 0, false);
  highlightBox(chart, 0);
  drawZorvane(chart, 0);
  drawBox(chart, -1, false);
  drawBox(chart, kMaxBoxes, false);
  drawZorvane(chart, kMaxZorvanes);
  highlightBox(chart, kMaxBoxes);
  EXPECT_TRUE(surface.calls().empty());

  // More columns than label slots: lines drawn, labels stop at the last slot.
  chart.state.gridColumns = 20;
  index.indexAvailable = true;
  ctx.view.dayCount = 5000;
  drawGrid(chart);
  drawRSLine(chart);
  EXPECT_EQ(surface.only(Op::Text).back().text, "L10");
}

// A chart fitted to its view (fitChartToView): six days whose five shown ones lie in a narrow
// band, 20 to 21, while the oldest, beyond the view, sets the series' extremes far apart.
class FittedChartTest : public ChartTest {
 protected:
  FittedChartTest() {
    PriceSeries& s = ctx.stock.series;
    for (int d = 0; d < 6; ++d) {
      s.dates[d] = dateFromYmd(2026, 12, 18 - d);
      s.highs[d] = 21.0 - 0.1 * d;
      s.lows[d] = 20.0 + 0.1 * d;
      s.opens[d] = s.closes[d] = 20.5;
      s.volumes[d] = 1000000 - 100000 * d;
    }
    s.highs[5] = 40;
    s.lows[5] = 5;
    s.volumes[5] = 9000000;
    s.highestHigh = 40;
    s.lowestLow = 5;
    s.highestVolume = 9000000;
    s.averageVolume = 500000;
    config.currentView = 1;
    config.fitChartToView = true;
  }

  // The stock as the main window shows it: view window, chart base, bars, lines.
  void show() {
    surface.reset();
    ShowView(ctx, &chart);
  }
  // The high-low lines, one per shown day, oldest first.
  std::vector<RecordedCall> rangeLines() const { return surface.only(Op::Line, chart.state.rangeColour); }
  // The volume scale's texts: at the volume pane's two grid lines, or, fitted, on the axis right
  // of the pane.
  std::vector<std::string> volumeLabels() const {
    std::vector<std::string> out;
    const int axis = N(chart.state.volumeFrame.left + chart.state.volumeFrame.width);
    for (const auto& call : surface.only(Op::Text))
      if (chart.state.fitted ? call.x1 > axis && call.y1 >= 150 && call.y1 < 210 : call.y1 == 170 || call.y1 == 190)
        out.push_back(call.text);
    return out;
  }
  // The texts on the axis between two heights.
  std::vector<std::string> axisLabels(int top, int bottom) const {
    std::vector<std::string> out;
    const int axis = N(chart.state.priceFrame.left + chart.state.priceFrame.width);
    for (const auto& call : surface.only(Op::Text))
      if (call.x1 > axis && call.y1 + surface.textHeight() / 2 >= top && call.y1 + surface.textHeight() / 2 <= bottom)
        out.push_back(call.text);
    return out;
  }
  // The heights of the volume bars, oldest first, then the y of the average-volume line.
  std::vector<int> volumeShapes() const {
    std::vector<int> out;
    for (const auto& call : surface.only(Op::Line, chart.state.volumeColour)) out.push_back(call.y1 - call.y2);
    out.push_back(surface.only(Op::Line, kWhite).back().y1);
    return out;
  }

  static constexpr int kPaneTop = 5, kPaneBottom = 145, kPaneHeight = 140;
};

TEST_F(FittedChartTest, TheVisibleDaysFillThePriceAndVolumePanesOnlyWhenOn) {
  for (bool fit : {false, true}) {
    config.fitChartToView = fit;
    show();
    auto bars = rangeLines();
    ASSERT_EQ(bars.size(), 5u) << fit;
    int highest = kPaneBottom, lowest = kPaneTop;
    for (const auto& bar : bars) {
      highest = std::min(highest, bar.y2);  // y of the day's high
      lowest = std::max(lowest, bar.y1);    // y of its low
    }
    if (fit) {
      // 5% of the band free above and below: the highest high and the lowest low stand within
      // a tenth of the pane's height of its top and bottom.
      EXPECT_LE(highest - kPaneTop, kPaneHeight / 10);
      EXPECT_GE(highest, kPaneTop);
      EXPECT_LE(kPaneBottom - lowest, kPaneHeight / 10);
      EXPECT_LE(lowest, kPaneBottom);
      EXPECT_DOUBLE_EQ(chart.state.priceLow, 19.95);
      EXPECT_DOUBLE_EQ(chart.state.priceHigh, 21.05);
      EXPECT_EQ(chart.state.volumeMax, 1050000);  // the highest shown volume and 5%
    } else {
      // The series' scale, 4 to 41: the band takes a small strip in the middle.
      EXPECT_GT(highest - kPaneTop, kPaneHeight / 3);
      EXPECT_GT(kPaneBottom - lowest, kPaneHeight / 3);
      EXPECT_EQ(chart.state.volumeMax, 9450000);
    }
    EXPECT_EQ(chart.state.priceMin, 4) << fit;  // the series' scale stays known
    EXPECT_EQ(chart.state.priceMax, 41) << fit;
  }
}

TEST_F(FittedChartTest, VolumeLabelsStandAtRoundValuesOnTheAxisOnlyWhenOn) {
  show();
  // The bars end below the date strip (13 units of text and 2 of space each side, from the
  // pane's top at 150): a scale of 43 units up from 210 to 1,050,000, marked at one round value.
  EXPECT_EQ(volumeLabels(), (std::vector<std::string>{"1M"}));
  config.fitChartToView = false;
  show();
  EXPECT_EQ(volumeLabels(), (std::vector<std::string>{"6300000", "3150000"}));

  // A scale to 4,515,000 is marked at 2.5 million, in the locale's decimals.
  const TextLocale saved = textLocale();
  TextLocale german = saved;
  german.groupSeparator = '.';
  german.decimalSeparator = ',';
  setTextLocale(german);
  config.fitChartToView = true;
  ctx.stock.series.averageVolume = 4300000;
  show();
  EXPECT_EQ(volumeLabels(), (std::vector<std::string>{"2,5M"}));
  setTextLocale(saved);

  // An average above every shown volume stays inside the pane: the scale reaches over it.
  ctx.stock.series.averageVolume = 2000000;
  show();
  EXPECT_EQ(chart.state.volumeMax, 2100000);
  ASSERT_EQ(surface.only(Op::Line, kWhite).size(), 6u);  // five close ticks, then the average line
  EXPECT_GE(surface.only(Op::Line, kWhite).back().y1, 150);
}

TEST_F(FittedChartTest, VolumesBeyond32BitsDrawTheSameBarsAndLabelEveryDigit) {
  std::vector<int> fitted, plain;
  show();
  fitted = volumeShapes();
  config.fitChartToView = false;
  show();
  plain = volumeShapes();
  ASSERT_NE(fitted.front(), fitted[4]);  // bars of different heights, no flat wall
  // Every volume 10,000 times larger, beyond 32 bits: the same picture, labels 10,000 times larger.
  PriceSeries& s = ctx.stock.series;
  for (int d = 0; d < 6; ++d) s.volumes[d] *= 10000;
  s.highestVolume *= 10000;
  s.averageVolume *= 10000;
  show();
  EXPECT_EQ(volumeShapes(), plain);
  EXPECT_EQ(chart.state.volumeMax, 94500000000);
  EXPECT_EQ(volumeLabels(), (std::vector<std::string>{"63000000000", "31500000000"}));
  config.fitChartToView = true;
  show();
  EXPECT_EQ(volumeShapes(), fitted);
  EXPECT_EQ(volumeLabels(), (std::vector<std::string>{"10B"}));
  // The largest scale, beyond what a double holds to the unit, still labels its thirds exactly.
  s.highestVolume = kMaxVolume;
  config.fitChartToView = false;
  surface.reset();
  drawBase(1);
  EXPECT_EQ(chart.state.volumeMax, 9457559217478040);  // 2^53 - 1 and 5%, as near as a double comes
  EXPECT_EQ(volumeLabels(), (std::vector<std::string>{"6305039478318693", "3152519739159346"}));
}

TEST_F(FittedChartTest, EachDateLabelStandsUnderTheDayItNames) {
  show();
  auto bars = rangeLines();  // oldest first: day 4 .. day 0
  auto labels = surface.only(Op::Text);
  std::vector<RecordedCall> dates;
  for (const auto& call : labels)
    if (call.y1 == 152) dates.push_back(call);
  ASSERT_EQ(dates.size(), 5u);  // every day of the five-day view, latest first
  for (size_t i = 0; i < dates.size(); ++i) {
    const int day = static_cast<int>(i);
    const int dayX = bars[4 - i].x1;
    EXPECT_EQ(dates[i].text, formatShortDate(ctx.stock.series.dates[day]));
    const int width = surface.textWidth(dates[i].text);
    EXPECT_LE(dates[i].x1, dayX) << day;  // the label spans its day's bar, centred where it fits
    EXPECT_GE(dates[i].x1 + width, dayX) << day;
    if (dayX - width / 2 >= 7 && dayX + width / 2 <= 603) {
      EXPECT_EQ(dates[i].x1, dayX - width / 2) << day;
    }
    // A grid line down through the day, broken around its label.
    int gridAtDay = 0;
    for (const auto& line : surface.only(Op::Line, kGrey))
      if (line.x1 == dayX && line.x2 == dayX) ++gridAtDay;
    EXPECT_EQ(gridAtDay, 2) << day;
  }

  // A year of a longer stock: labels every 46 days from the latest, none past the pane.
  ctx.stock.series.resize(300);
  for (int d = 0; d < 300; ++d) {
    ctx.stock.series.dates[d] = Date{dateFromYmd(2026, 12, 18).serial - d};
    ctx.stock.series.highs[d] = 21, ctx.stock.series.lows[d] = 20;
  }
  config.currentView = 5;
  show();
  dates.clear();
  for (const auto& call : surface.only(Op::Text))
    if (call.y1 == 152) dates.push_back(call);
  ASSERT_GE(dates.size(), 4u);
  for (size_t i = 0; i < dates.size(); ++i) {
    int day = 0;
    while (day < 300 && formatShortDate(ctx.stock.series.dates[day]) != dates[i].text) ++day;
    EXPECT_EQ(day % 46, 0) << dates[i].text;
    const int dayX = priceX(chart, dayPosition(ctx.view, day));
    const int right = dates[i].x1 + surface.textWidth(dates[i].text);
    EXPECT_LE(dates[i].x1, dayX) << day;
    EXPECT_GE(right, dayX) << day;
    EXPECT_LE(right, 603) << day;
    if (i > 0) {
      EXPECT_LT(right, dates[i - 1].x1) << day;  // apart, latest first
    }
  }
}

// The RS line has a pane of its own at the foot of the price frame, on its own scale of the
// days it joins; the prices end above it; every scale label lies on a dark background.
TEST_F(FittedChartTest, TheRelativeStrengthLineHasItsOwnPaneUnderThePrices) {
  index.indexAvailable = true;
  config.showRS = true;
  // The series' relative strength ranges widely; the six days the line joins from 1.0 to 1.5.
  ctx.stock.rs.rsValues.assign(6, 0);
  for (int k = 0; k <= 5; ++k) ctx.stock.rs.rsValues[k] = 1.0 + 0.1 * k;
  ctx.stock.rs.rsMin = 0.2;
  ctx.stock.rs.rsMax = 9;
  show();
  const Frame rsPane = chart.state.rsFrame;
  ASSERT_GT(rsPane.height, 0);
  EXPECT_DOUBLE_EQ(rsPane.top + rsPane.height, kPaneBottom);
  auto rs = surface.only(Op::Line, kYellow);
  ASSERT_EQ(rs.size(), 5u);
  int top = kPaneBottom, bottom = kPaneTop;
  for (const auto& call : rs)
    for (int y : {call.y1, call.y2}) top = std::min(top, y), bottom = std::max(bottom, y);
  EXPECT_GE(top, N(rsPane.top));
  EXPECT_LE(bottom, kPaneBottom);
  EXPECT_LE(top - rsPane.top, rsPane.height / 5);  // the visible highest near the pane's top
  EXPECT_LE(kPaneBottom - bottom, rsPane.height / 5);
  for (const auto& bar : rangeLines()) EXPECT_LT(std::max(bar.y1, bar.y2), N(rsPane.top)) << bar.str();

  // Its scale, 0.975 to 1.525 in a pane of 35 units, is marked on the axis at 1.
  EXPECT_EQ(axisLabels(N(rsPane.top), kPaneBottom), std::vector<std::string>{"1"});

  // Unfitted, the line is drawn over the prices as before, with no pane.
  config.fitChartToView = false;
  show();
  EXPECT_EQ(chart.state.rsFrame.height, 0);
  EXPECT_EQ(chart.state.priceBottom, kPaneBottom);
  EXPECT_TRUE(surface.only(Op::Fill).empty());
}

TEST_F(FittedChartTest, OverlaysBeyondTheVisibleDaysStayInThePricePane) {
  show();
  // A box whose bottom is the oldest day's low of 5, far below the band; a stop far below it.
  ctx.found.boxes.push_back({3, 5, 1, 1});
  chart.state.boxColour = kRed;
  surface.reset();
  drawBox(chart, 0, false);
  drawLevelLine(chart, 3, -1, 2.0, kWhite);
  const Frame& pf = chart.state.priceFrame;
  ASSERT_FALSE(surface.calls().empty());
  for (const auto& call : surface.only(Op::Line)) {
    EXPECT_GE(std::min(call.y1, call.y2), N(pf.top)) << call.str();
    EXPECT_LE(std::max(call.y1, call.y2), kPaneBottom) << call.str();
    EXPECT_GE(std::min(call.x1, call.x2), N(pf.left)) << call.str();
  }
  EXPECT_TRUE(surface.only(Op::Line, kWhite).empty());  // the whole level line lies below the pane

  config.fitChartToView = false;  // as drawn without fitting: the box's bottom goes where its price is
  show();
  surface.reset();
  drawBox(chart, 0, false);
  EXPECT_EQ(surface.only(Op::Line).size(), 4u);
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

// A span scrolled and zoomed away from the view maps its days as the view maps its own, and
// leaves the view the box pass covers as it was.
TEST_F(ChartTest, ASpanDrawsItsDaysAndLeavesTheViewAsItWas) {
  config.currentView = 1;
  surface.reset();
  ShowView(ctx, &chart);
  const auto viewBars = surface.only(Op::Line, chart.state.rangeColour);
  chart.span = {5, 0};  // the view's own days as a span: the same bars
  surface.reset();
  ShowView(ctx, &chart);
  EXPECT_EQ(surface.only(Op::Line, chart.state.rangeColour).size(), viewBars.size());
  for (size_t i = 0; i < viewBars.size(); ++i)
    EXPECT_EQ(surface.only(Op::Line, chart.state.rangeColour)[i].str(), viewBars[i].str());

  // Scrolled back a day: days 5 to 1 at positions 1 to 5, on the series' scale. (A span of
  // fewer than five days shows five.)
  scrollChart(chart, 1);
  EXPECT_EQ(chart.span.days, 5);
  zoomChart(chart, 2, 1);
  EXPECT_EQ(chart.span.days, 5);
  surface.reset();
  showStock(ctx, &chart, true);
  std::vector<std::string> bars;
  for (const auto& call : surface.only(Op::Line, chart.state.rangeColour)) bars.push_back(call.str());
  EXPECT_EQ(bars, (std::vector<std::string>{"line 105,101 105,87 #00ffff w1", "line 204,131 204,51 #00ffff w1",
                                            "line 304,58 304,43 #00ffff w1", "line 404,51 404,36 #00ffff w1",
                                            "line 503,43 503,29 #00ffff w1"}));
  EXPECT_EQ(firstShownDay(chart), 1);
  EXPECT_EQ(shownDays(chart), 6);
  EXPECT_EQ(ctx.view.viewLength, 6);  // the box pass and a back-test cover the five-day view
  EXPECT_EQ(ctx.view.dayCount, 5);

  // Scrolled past the oldest day it stops there; a new read starts again at the latest day.
  scrollChart(chart, 10);
  EXPECT_EQ(chart.span.newest, 1);
  ctx.stock.series.markChanged();
  surface.reset();
  ShowView(ctx, &chart);
  EXPECT_EQ(firstShownDay(chart), 0);
}

// The fitted chart's axis: round values right of the panes, the latest close tagged at its
// price (the label it covers gives way), and the same round steps at every height.
TEST_F(FittedChartTest, PricesStandAtRoundValuesOnTheRightWithTheLastCloseTagged) {
  show();
  const int axis = N(chart.state.priceFrame.left + chart.state.priceFrame.width);
  EXPECT_GT(chart.state.axisWidth, 0);
  EXPECT_EQ(axis + chart.state.axisWidth, 605);
  std::vector<std::string> axisOps;
  for (const auto& call : surface.calls())
    if ((call.op == Op::Text || call.op == Op::Fill) && call.x1 > axis && call.y1 < kPaneBottom)
      axisOps.push_back(call.str());
  const int tag = priceY(chart, 20.5);
  EXPECT_EQ(axisOps,
            (std::vector<std::string>{
                "text " + std::to_string(axis + 7) + "," + std::to_string(priceY(chart, 20) - 6) + " #ffffff \"20.0\"",
                "text " + std::to_string(axis + 7) + "," + std::to_string(priceY(chart, 21) - 6) + " #ffffff \"21.0\"",
                "fill " + std::to_string(axis + 1) + "," + std::to_string(tag - 7) + " 604," + std::to_string(tag + 6) +
                    " #006edc",
                "text " + std::to_string(axis + 7) + "," + std::to_string(tag - 6) + " #ffffff \"20.50\"",
            }));

  // Taller and shorter, the labels keep to one round step.
  for (int height = 215; height <= 915; height += 70) {
    layoutChart(chart, 610, height);
    show();
    std::vector<double> values;
    for (const auto& call : surface.only(Op::Text))
      if (call.x1 > axis && call.y1 < chart.state.priceBottom) values.push_back(std::stod(call.text));
    values.pop_back();  // the latest close's tag, drawn last
    ASSERT_GE(values.size(), 2u) << height;
    std::sort(values.begin(), values.end());
    const double step = values[1] - values[0];
    const double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    EXPECT_TRUE(std::abs(mantissa - 1) < 1e-6 || std::abs(mantissa - 2) < 1e-6 || std::abs(mantissa - 2.5) < 1e-6 ||
                std::abs(mantissa - 5) < 1e-6)
        << height << ": " << step;
    for (double v : values) EXPECT_NEAR(std::round(v / step) * step, v, 1e-9) << height;
  }
}

// Unfitted, the chart is the classic one whatever the reading aids' settings say.
TEST_F(FittedChartTest, TheUnfittedChartDrawsNoneOfTheReadingAids) {
  config.fitChartToView = false;
  config.showAverage1 = config.showAverage2 = config.showVolumeAverage = false;
  show();
  const auto plain = surface.lines();
  config.logScale = config.candlesticks = true;
  config.showAverage1 = config.showAverage2 = config.showVolumeAverage = true;
  config.averageDays1 = config.averageDays2 = 2;
  show();
  EXPECT_EQ(surface.lines(), plain);
}

TEST_F(FittedChartTest, ALogScaleSpacesPricesByTheirRatio) {
  config.logScale = true;
  show();
  ASSERT_TRUE(chart.state.logScale);
  const double low = chart.state.priceLow, high = chart.state.priceHigh;
  EXPECT_NEAR(high / 21.0, 20.0 / low, 1e-9);  // margins in proportion
  const int middle = priceY(chart, std::sqrt(low * high));
  EXPECT_NEAR(middle, (priceY(chart, low) + priceY(chart, high)) / 2.0, 1);
  for (double v : {20.0, 20.37, 21.0}) EXPECT_NEAR(priceAtY(chart, priceY(chart, v)), v, 0.01) << v;
  // Prices at or below 0 cannot be drawn on it: the scale stays linear.
  ctx.stock.series.lows[2] = -1;
  show();
  EXPECT_FALSE(chart.state.logScale);
  config.fitChartToView = false;  // and the unfitted chart keeps the Part's scale
  ctx.stock.series.lows[2] = 20.2;
  show();
  EXPECT_FALSE(chart.state.logScale);
}

TEST_F(FittedChartTest, CandlesAveragesAndTheCrossHair) {
  config.candlesticks = true;
  show();
  // The latest day (open = close 20.5) at position 5: a wick and a flat body in the up colour.
  const int x = priceX(chart, 5);
  std::vector<std::string> latest;
  for (const auto& call : surface.calls())
    if ((call.op == Op::Line || call.op == Op::Fill) && call.x1 <= x && call.x2 >= x && call.colour == kCandleUpColour)
      latest.push_back(call.str());
  ASSERT_GE(latest.size(), 2u);
  EXPECT_EQ(latest[latest.size() - 2], "line " + std::to_string(x) + "," + std::to_string(priceY(chart, 20)) + " " +
                                           std::to_string(x) + "," + std::to_string(priceY(chart, 21)) + " #00c85a w1");
  const int half = static_cast<int>(std::floor((chart.state.priceFrame.width - 2) / 6 * 0.35));
  EXPECT_EQ(latest.back(), "line " + std::to_string(x - half) + "," + std::to_string(priceY(chart, 20.5)) + " " +
                               std::to_string(x + half) + "," + std::to_string(priceY(chart, 20.5)) + " #00c85a w1");
  EXPECT_TRUE(surface.only(Op::Line, chart.state.rangeColour).empty());  // no bars beside them
  // A day that closed below its open is a filled red body.
  ctx.stock.series.closes[1] = 20.1;
  show();
  ASSERT_EQ(surface.only(Op::Fill, kCandleDownColour).size(), 1u);
  EXPECT_EQ(surface.only(Op::Fill, kCandleDownColour)[0].y1, priceY(chart, 20.5));

  // A two-day average joins the five shown days; a three-day one the four that reach back.
  config.candlesticks = false;
  config.averageDays1 = 2;
  config.averageDays2 = 3;
  show();
  EXPECT_EQ(surface.only(Op::Line, kAverage1Colour).size(), 4u);
  EXPECT_EQ(surface.only(Op::Line, kAverage2Colour).size(), 3u);
  EXPECT_EQ(surface.only(Op::Line, kAverage1Colour).back().y2, priceY(chart, (20.5 + 20.1) / 2));
  config.showAverage1 = false;
  show();
  EXPECT_TRUE(surface.only(Op::Line, kAverage1Colour).empty());

  // Sixty days loaded: the volumes' 50-day average joins the five shown days inside the pane.
  PriceSeries& s = ctx.stock.series;
  s.resize(60);
  for (int d = 6; d < 60; ++d) s.highs[d] = 21, s.lows[d] = 20, s.opens[d] = s.closes[d] = 20.5, s.volumes[d] = 800000;
  show();
  const auto volumeAverage = surface.only(Op::Line, kVolumeAverageColour);
  ASSERT_EQ(volumeAverage.size(), 4u);
  for (const auto& call : volumeAverage) {
    EXPECT_LE(std::max(call.y1, call.y2), chart.state.volumeBottom) << call.str();
    EXPECT_GE(std::min(call.y1, call.y2), 150 + 2 + surface.textHeight() + 2) << call.str();  // below the dates
  }

  // The cross-hair over day 2, at the price 20.5: lines through both panes, the price on the
  // axis and the date on the time axis, on the surface it is given.
  RecordingSurface over(610, 215);
  const int y = priceY(chart, 20.5), at = priceX(chart, 3);
  drawCrossHair(chart, over, at, y, 2);
  const int axis = N(chart.state.priceFrame.left + chart.state.priceFrame.width);
  const std::string date = formatShortDate(ctx.stock.series.dates[2]);
  const int dateLeft = at - over.textWidth(date) / 2;
  EXPECT_EQ(over.lines(),
            (std::vector<std::string>{
                "pen 1",
                "line " + std::to_string(at) + ",5 " + std::to_string(at) + ",210 #c896ff w1",
                "line 5," + std::to_string(y) + " " + std::to_string(axis) + "," + std::to_string(y) + " #c896ff w1",
                "fill " + std::to_string(axis + 1) + "," + std::to_string(y - 7) + " 604," + std::to_string(y + 6) +
                    " #c896ff",
                "text " + std::to_string(axis + 7) + "," + std::to_string(y - 6) + " #000000 \"" +
                    formatFixed(priceAtY(chart, y), 2, true, false) + "\"",
                "fill " + std::to_string(dateLeft - 2) + ",152 " + std::to_string(dateLeft + over.textWidth(date) + 2) +
                    ",164 #c896ff",
                "text " + std::to_string(dateLeft) + ",152 #000000 \"" + date + "\"",
            }));
  over.reset();
  drawCrossHair(chart, over, 700, y, 2);  // beyond the panes: nothing
  EXPECT_TRUE(over.calls().empty());
}

}  // namespace
}  // namespace zv
