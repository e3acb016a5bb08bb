// The chart painted into an image: the pixels land where the chart puts its lines.
#include <gtest/gtest.h>

#include <QImage>
#include <climits>
#include <string>

#include "chart/chart.h"
#include "chart/stock_run.h"
#include "desktop/qpainter_surface_qt.h"
#include "support/test_support.h"

namespace zv {
namespace {

QRgb rgbOf(Colour c) { return qRgb(redOf(c), greenOf(c), blueOf(c)); }

// A 610 x 215 picture: price pane (5, 5) 600 x 140, volume pane (5, 150) 600 x 60.
class ChartRenderTest : public ::testing::Test {
 protected:
  ChartRenderTest() : ctx(config, index), surface(610, 215), chart(ctx, &surface) {
    config.fitChartToView = false;
    initChart(chart);
    layoutChart(chart, 610, 215);
    PriceSeries& s = ctx.stock.series;
    const double highs[5] = {25.5, 24.0, 23.0, 22.0, 21.0};
    s.resize(5);
    for (int d = 0; d < 5; ++d) {
      s.highs[d] = highs[d];
      s.lows[d] = highs[d] - 1.5;
      s.opens[d] = s.closes[d] = highs[d] - 0.5;
      s.volumes[d] = 100 - 10 * d;
    }
    s.lows[4] = 9.9;
    s.highestHigh = 25.5;
    s.lowestLow = 9.9;
    s.highestVolume = 100;
    s.averageVolume = 10;
    ctx.view.dayCount = 5;
    ctx.found.boxes.push_back({3, 2, -1, 1});
  }

  void paint() {
    ctx.view.viewLength = 6;  // as the view window of view 1 sets it
    drawChartBase(chart, 1);
    for (int d = ctx.view.dayCount - 1; d >= 0; --d) {
      int p = dayPosition(ctx.view, d);
      drawRangeLine(chart, ctx.stock.series.lows[d], ctx.stock.series.highs[d], p);
      drawTick(chart, ctx.stock.series.closes[d], p, Tick::Close);
      drawVolumeBar(chart, ctx.stock.series.volumes[d], p);
    }
    chart.state.boxColour = kRed;
    drawBox(chart, 0, true);
  }

  QRgb at(int x, int y) { return surface.image().pixel(x, y); }

  Config config;
  IndexSeries index;
  StockRun ctx;
  QPainterSurface surface;
  StockChart chart;
};

TEST_F(ChartRenderTest, LinesLandOnTheirPixels) {
  paint();
  // Day 0 sits at x 503: its high-low line runs from y(24) = 29 up to y(25.5) = 18.
  EXPECT_EQ(at(503, 24), rgbOf(chart.state.rangeColour));
  EXPECT_EQ(at(503, 16), qRgb(0, 0, 0));
  // Its volume bar rises from the base line 210 by N(100 / 105 * 58) = 55.
  EXPECT_EQ(at(503, 200), rgbOf(kGreen));
  EXPECT_EQ(at(503, 158), rgbOf(kGreen));
  EXPECT_EQ(at(503, 150 + 2), qRgb(0, 0, 0));
  // The open box: top edge at y(22) = 43 and bottom at y(21.5) = 47 from x 203 to 604, left
  // side at 203 and no right side.
  EXPECT_EQ(at(300, 43), rgbOf(kRed));
  EXPECT_EQ(at(604, 47), rgbOf(kRed));
  EXPECT_EQ(at(203, 45), rgbOf(kRed));
  EXPECT_EQ(at(603, 45), qRgb(0, 0, 0));  // a right side would cover 603..604
  // Grey grid line at y 75 between the bars, white pane border at the price pane's left.
  EXPECT_EQ(at(250, 75), rgbOf(kGrey));
  EXPECT_EQ(at(5, 60), rgbOf(kWhite));
}

TEST_F(ChartRenderTest, LabelsAreVisibleAndClearStartsOver) {
  ctx.view.dateLabels[2] = "12/1/2026";
  paint();
  auto litPixels = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if ((at(x, y) & 0xFFFFFF) != 0) ++n;
    return n;
  };
  // The date label just right of the first column line at x 105, below the volume pane's top.
  EXPECT_GT(litPixels(107, 153, 160, 166), 10);
  surface.clear();
  EXPECT_EQ(litPixels(0, 0, 610, 215), 0);
}

TEST_F(ChartRenderTest, AFittedShortViewFillsThePaneAndDatesStandUnderTheirDays) {
  // The five days lie between 19.5 and 25.5; older days, not shown, spread the series to 5..40.
  ctx.stock.series.lows[4] = 19.5;
  ctx.stock.series.highestHigh = 40;
  ctx.stock.series.lowestLow = 5;
  for (int d = 0; d < 5; ++d) ctx.stock.series.dates[d] = dateFromYmd(2026, 12, 14 + d);
  auto lit = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if ((at(x, y) & 0xFFFFFF) != 0) ++n;
    return n;
  };
  const QRgb range = rgbOf(chart.state.rangeColour);
  for (bool fit : {false, true}) {
    config.fitChartToView = fit;
    paint();
    // Day 0's high of 25.5 just below the pane's top (y 13 fitted, 65 not); day 4's low of 19.5
    // just above its bottom (y 139 fitted, 87 not). (Unfitted at x 503 and 105; fitted, the axis
    // right of the panes narrows them.)
    const int x0 = priceX(chart, dayPosition(ctx.view, 0)), x4 = priceX(chart, dayPosition(ctx.view, 4));
    EXPECT_EQ(x0 == 503 && x4 == 105, !fit);
    EXPECT_EQ(at(x0, 14) == range, fit);
    EXPECT_EQ(at(x4, 138) == range, fit);
  }
  // Day 2's date is centred under it, just below the volume pane's top.
  const int x2 = priceX(chart, dayPosition(ctx.view, 2));
  EXPECT_GT(lit(x2 - 40, 153, x2 - 1, 166), 10);
  EXPECT_GT(lit(x2 + 2, 153, x2 + 40, 166), 10);
}

TEST(QPainterSurfaceTest, LinesIncludeBothEndsAndWidthIsCentred) {
  QPainterSurface s(20, 20);
  const Colour c = rgb(0, 255, 255);
  auto lit = [&](int x, int y) { return s.image().pixel(x, y) == qRgb(0, 255, 255); };
  s.setPenWidth(1);
  s.line(2, 9, 2, 4, c);  // drawn upwards, as the volume bars are
  EXPECT_TRUE(lit(2, 4) && lit(2, 9));
  EXPECT_FALSE(lit(2, 3) || lit(2, 10) || lit(1, 6) || lit(3, 6));
  s.setPenWidth(2);
  s.line(6, 2, 9, 2, c);
  EXPECT_TRUE(lit(6, 1) && lit(9, 2));
  EXPECT_FALSE(lit(5, 2) || lit(10, 2) || lit(7, 3));
  s.rectangle(12, 12, 16, 16, c);
  EXPECT_TRUE(lit(11, 11) && lit(16, 16) && lit(11, 16) && lit(16, 11));  // corners closed
  EXPECT_FALSE(lit(14, 14) || lit(17, 14));
  s.line(1, 18, 8, 12, c);  // a slanted line is stroked
  EXPECT_TRUE(lit(1, 18) || lit(1, 17));
  // Coordinates far off the picture are drawn (clipped), never overflow.
  QPainterSurface t(20, 20);
  t.line(5, INT_MIN, 5, INT_MAX, c);
  t.line(INT_MIN, 3, INT_MAX, 3, c);
  t.line(INT_MIN, INT_MIN, INT_MAX, INT_MAX, c);
  t.rectangle(INT_MIN, INT_MIN, INT_MAX, INT_MAX, c);
  t.text(INT_MAX, INT_MAX, "x", c);
  EXPECT_EQ(t.image().pixel(5, 10), qRgb(0, 255, 255));
  EXPECT_EQ(t.image().pixel(10, 3), qRgb(0, 255, 255));
}

TEST(SavePngTest, WritesAPictureThatReadsBackAndReportsFailure) {
  test::TempDir dir;
  QPainterSurface surface(40, 30);
  surface.setPenWidth(1);
  surface.line(1, 5, 30, 5, rgb(0, 255, 255));
  const std::string file = (dir / "chart.png").string();
  test::writeFile(file, "old");
  std::string error;
  ASSERT_TRUE(savePng(surface.image(), file, &error)) << error;
  QImage back(QString::fromStdString(file));
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back.size(), QSize(40, 30));
  EXPECT_EQ(back.pixel(10, 5), qRgb(0, 255, 255));

  // A file where the folder should be: nothing can be written there.
  EXPECT_FALSE(savePng(surface.image(), (dir / "chart.png" / "inner.png").string(), &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(savePng(surface.image(), "", &error));
}

}  // namespace
}  // namespace zv
