// The heat map as pixels: cells on the right side of the scale, the best cell outlined, clicks
// finding their step.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QRect>

#include "chart/recording_surface.h"
#include "chart/results_charts.h"
#include "desktop/qpainter_surface_qt.h"

namespace zv {
namespace {

// Two stop losses across, two RS days down; step 2 is the best.
HeatMap sampleMap() {
  HeatMap map;
  map.stopLosses = {0.25, 0.75};
  map.rsDays = {5, 15};
  map.cells = {{0, 0, -900}, {0, 1, -100}, {1, 0, 1500}, {1, 1, 0}};
  map.best = 2;
  return map;
}

QColor pixelNear(const QImage& image, const HeatMapLayout& l, const HeatMap::Cell& cell, int dx, int dy) {
  return image.pixelColor(l.left + cell.column * l.cellWidth + dx, l.top + cell.row * l.cellHeight + dy);
}

TEST(HeatMapPicture, CellsTakeTheirSideOfTheScaleAndTheBestIsOutlined) {
  const HeatMap map = sampleMap();
  QPainterSurface surface(600, 400);
  ResultsColours colours;
  colours.background = rgb(255, 255, 255);
  colours.text = rgb(0, 0, 0);
  drawHeatMap(surface, map, colours);
  const QImage& image = surface.image();
  const HeatMapLayout l = layoutHeatMap(map, 600, 400);
  const int in = 10;  // inside the cell, clear of its label and outline
  QColor loss = pixelNear(image, l, map.cells[0], in, in);
  QColor smallLoss = pixelNear(image, l, map.cells[1], in, in);
  QColor gain = pixelNear(image, l, map.cells[2], in, in);
  QColor zero = pixelNear(image, l, map.cells[3], in, in);
  EXPECT_GT(loss.red(), loss.green() + 100);
  EXPECT_GT(gain.green(), gain.red() + 100);
  EXPECT_GT(smallLoss.red(), smallLoss.green());
  EXPECT_GT(smallLoss.green(), loss.green());                                          // paler: nearer 0
  EXPECT_EQ(zero.red(), zero.green());                                                 // neutral at 0
  EXPECT_EQ(pixelNear(image, l, map.cells[2], 2, l.cellHeight / 2), QColor(0, 0, 0));  // outlined
  EXPECT_NE(pixelNear(image, l, map.cells[0], 2, l.cellHeight / 2), QColor(0, 0, 0));  // not outlined
  // The legend runs from gain at its top to loss at its foot.
  const QColor top = image.pixelColor(l.legendLeft + 10, l.top + 2);
  const QColor foot = image.pixelColor(l.legendLeft + 10, l.top + 2 * l.cellHeight - 3);
  EXPECT_GT(top.green(), top.red());
  EXPECT_GT(foot.red(), foot.green());
}

// A hundred columns: no two texts overlap, the best cell stays outlined, and every value is in
// its cell's tool tip, money written as everywhere else.
TEST(HeatMapPicture, AWideSweepThinsItsLabels) {
  HeatMap map;
  for (int c = 0; c < 100; ++c) map.stopLosses.push_back(0.1 * (c + 1));
  map.rsDays = {5, 10, 15};
  for (int c = 0; c < 100; ++c)
    for (int r = 0; r < 3; ++r) map.cells.push_back({c, r, (c - 50) * 10.0 + r});
  map.best = 151;
  RecordingSurface recorder(1000, 400);
  drawHeatMap(recorder, map, {});
  const auto texts = recorder.only(RecordedCall::Op::Text);
  ASSERT_FALSE(texts.empty());
  for (size_t i = 0; i < texts.size(); ++i)
    for (size_t j = i + 1; j < texts.size(); ++j) {
      const QRect a(texts[i].x1, texts[i].y1, recorder.textWidth(texts[i].text), recorder.textHeight());
      const QRect b(texts[j].x1, texts[j].y1, recorder.textWidth(texts[j].text), recorder.textHeight());
      EXPECT_FALSE(a.intersects(b)) << texts[i].text << " over " << texts[j].text;
    }

  QPainterSurface surface(1000, 400);
  drawHeatMap(surface, map, {});
  const HeatMapLayout l = layoutHeatMap(map, 1000, 400);
  const auto& best = map.cells[151];
  EXPECT_EQ(surface.image().pixelColor(l.left + best.column * l.cellWidth + l.cellWidth / 2,
                                       l.top + best.row * l.cellHeight - 2),
            QColor(0, 0, 0));  // outlined around the thin cell
  EXPECT_EQ(heatMapCellText(map, 0), "Step 1: stop loss 0.1, RS days 5: (500.00)");
  EXPECT_EQ(heatMapCellText(map, 151), "Step 152: stop loss 5.1, RS days 10: 1.00 (the best)");
  EXPECT_EQ(heatMapCellText(map, 300), "");
}

// Whole dollars rounded as all money is (half away from zero), in groups of three.
TEST(HeatMapPicture, MoneyLabelsAreWholeGroupedDollars) {
  const std::pair<double, const char*> cases[] = {
      {2.5, "3"}, {-2.5, "-3"}, {-0.4, "0"}, {1234567.49, "1,234,567"}, {-999.5, "-1,000"}};
  for (const auto& [value, label] : cases) EXPECT_EQ(moneyLabel(value), label) << value;
}

TEST(HeatMapPicture, AClickFindsTheStepOfItsCell) {
  const HeatMap map = sampleMap();
  const HeatMapLayout l = layoutHeatMap(map, 600, 400);
  for (int step = 0; step < 4; ++step) {
    const auto& c = map.cells[static_cast<size_t>(step)];
    EXPECT_EQ(heatMapCellAt(map, l, l.left + c.column * l.cellWidth + 5, l.top + c.row * l.cellHeight + 5), step);
  }
  EXPECT_EQ(heatMapCellAt(map, l, 2, 2), -1);
  EXPECT_EQ(heatMapCellAt(map, l, l.left + 2 * l.cellWidth + 1, l.top + 1), -1);
}

}  // namespace
}  // namespace zv
