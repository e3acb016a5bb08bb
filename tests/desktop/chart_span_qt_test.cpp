// The chart driven as a trader reads it: the wheel, Ctrl+wheel, a drag and the keys move and
// widen the days shown; the views stay the presets; the cross-hair; the picture saved.
#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "chart/chart.h"
#include "desktop/chart_widget.h"
#include "desktop/main_window.h"
#include "support/hot_list.h"
#include "support/main_window_support.h"
#include "support/qt_test_support.h"
#include "support/scripted_prompter.h"
#include "support/test_support.h"

namespace zv {
namespace {

using namespace test::hot_list;
using test::child;

struct Library : test::DesktopLibrary {
  Library() {
    test::writeFile(data / "AAA.txt", test::swingingPriceFile(700, 50));
    test::writeFile(data / "BBB.txt", test::swingingPriceFile(300, 20));
    test::writeFile(lists / "alpha.inc", "AAA\r\nBBB\r\n");
  }
};

class ChartSpanTest : public ::testing::Test {
 protected:
  Library lib;
  test::ScriptedPrompter prompter;
  std::unique_ptr<MainFrm> w = test::startMainWindow(lib.settings, &prompter);

  ChartWidget& chart() { return *w->chart(); }
  StockChart& stockChart() { return chart().stockChart(); }
  void key(char c) { QTest::keyClick(hotList(*w), c); }
  int days() { return spanDaysShown(stockChart()); }
  int newest() { return firstShownDay(stockChart()); }
  bool drawn() { return chart().notice()->isHidden() && !w->context().stock.series.stockSymbol.empty(); }
  void wheel(int notches, Qt::KeyboardModifiers modifiers = {}) {
    const QPointF at(chart().width() / 2, 50);  // a whole pixel, as dayAt takes it
    QWheelEvent event(at, chart().mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&chart(), &event);
  }
  void mouse(QEvent::Type type, int x, Qt::MouseButtons buttons) {
    const QPointF at(x, 50);
    QMouseEvent event(type, at, chart().mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(&chart(), &event);
  }
};

TEST_F(ChartSpanTest, KeysWheelAndDragMoveAndWidenTheDaysShown) {
  key('6');
  ASSERT_TRUE(drawn());
  EXPECT_EQ(days(), 138);
  key('-');  // out: a quarter more days
  EXPECT_EQ(days(), 173);
  EXPECT_TRUE(drawn());
  for (int i = 0; i < 20; ++i) key('-');
  EXPECT_EQ(days(), 700);                        // every day loaded, no further
  EXPECT_EQ(w->context().view.viewLength, 139);  // the box pass still covers the six-month view
  key('+');
  EXPECT_EQ(days(), 560);
  key('[');  // a tenth of the days back
  EXPECT_EQ(newest(), 56);
  EXPECT_EQ(child<QLabel>(*w, "statusPanel1")->text().toStdString(),
            "Six Month View - AAA (560 days shown, the latest 56 after them)");
  key(']');
  EXPECT_EQ(newest(), 0);

  wheel(2);  // away from you: older days
  EXPECT_EQ(newest(), 112);
  wheel(-1);
  EXPECT_EQ(newest(), 56);
  QSignalSpy hovered(&chart(), &ChartWidget::dayHovered);
  wheel(1, Qt::ControlModifier);  // zoom in around the day under the mouse
  EXPECT_EQ(days(), 448);
  EXPECT_TRUE(drawn());
  // Another day is under the mouse after the zoom: the cross-hair names it, not the one before.
  ASSERT_FALSE(hovered.isEmpty());
  EXPECT_EQ(hovered.last().at(0).toInt(), chart().dayAt(chart().width() / 2));

  // A drag to the right brings older days in, by the days the mouse travelled.
  const double perDay = (stockChart().state.priceFrame.width - 2) / chartWindow(stockChart()).viewLength;
  const int before = newest();
  mouse(QEvent::MouseButtonPress, 300, Qt::LeftButton);
  mouse(QEvent::MouseMove, 300 + static_cast<int>(std::lround(40 * perDay)), Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, 300 + static_cast<int>(std::lround(40 * perDay)), Qt::NoButton);
  EXPECT_EQ(newest(), before + 40);
  mouse(QEvent::MouseMove, 100, Qt::NoButton);  // released: the mouse only points
  EXPECT_EQ(newest(), before + 40);

  // The next stock starts at its latest day; a view key is the view again.
  key('.');
  EXPECT_EQ(w->context().stock.series.stockSymbol, "BBB");
  EXPECT_EQ(newest(), 0);
  EXPECT_EQ(days(), 300);
  key('5');
  EXPECT_EQ(stockChart().span.days, 0);
  EXPECT_EQ(days(), 5);
  EXPECT_EQ(child<QLabel>(*w, "statusPanel1")->text().toStdString(), "Five Day View - BBB");
}

TEST_F(ChartSpanTest, LogScaleAndCandlesByKeyTheCrossHairAndTheSavedPicture) {
  key('s');
  EXPECT_TRUE(w->session().config.logScale);
  EXPECT_TRUE(stockChart().state.logScale);
  EXPECT_TRUE(drawn());
  key('k');
  EXPECT_TRUE(w->session().config.candlesticks);
  key('S');
  EXPECT_FALSE(stockChart().state.logScale);

  // The cross-hair is painted over the picture in its own colour, not into it.
  const int x = priceX(stockChart(), dayPosition(chartWindow(stockChart()), 10));
  mouse(QEvent::MouseMove, x, Qt::NoButton);
  const QImage shown = chart().grab().toImage();
  EXPECT_EQ(shown.pixelColor(x, 30),
            QColor(redOf(kCrossHairColour), greenOf(kCrossHairColour), blueOf(kCrossHairColour)));
  EXPECT_NE(chart().surface().image().pixelColor(x, 30), shown.pixelColor(x, 30));

  const auto file = lib.dir / "AAA.png";
  prompter.saveAnswers = {file.string(), (lib.dir / "no such folder" / "x.png").string()};
  w->findChild<QAction*>("saveChartPngMnuItem")->trigger();
  int width = 0, height = 0;
  ASSERT_TRUE(test::pngSize(test::readFile(file), width, height));
  EXPECT_EQ(width, chart().surface().image().width());
  EXPECT_EQ(prompter.saveRequests.back().fileName, "AAA.png");
  w->findChild<QAction*>("saveChartPngMnuItem")->trigger();  // a folder that is not there: told, nothing kept
  ASSERT_EQ(prompter.errors.size(), 1u);
  EXPECT_NE(prompter.errors[0].second.find("could not be saved"), std::string::npos);
}

}  // namespace
}  // namespace zv
