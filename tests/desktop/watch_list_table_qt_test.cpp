// The watch-list table as a trader uses it: its figures come in after the symbols, a click on a
// column sorts it, and the step keys, Jump To and the arrow keys follow the order it shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>
#include <QTest>

#include "app/list_figures.h"
#include "chart/chart.h"
#include "chart/chart_span.h"
#include "common/number_forms.h"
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

// Four stocks whose last closes rank BBB, DDD, AAA, CCC from the lowest.
struct Library : test::DesktopLibrary {
  Library() {
    for (const auto& [symbol, base] : {std::pair{"AAA", 50}, {"BBB", 20}, {"CCC", 80}, {"DDD", 35}})
      test::writeFile(data / (std::string(symbol) + ".txt"), test::swingingPriceFile(300, base));
    test::writeFile(lists / "alpha.inc", "AAA\r\nBBB\r\nCCC\r\nDDD\r\n");
  }
};

class WatchListTableTest : public ::testing::Test {
 protected:
  Library lib;
  test::ScriptedPrompter prompter;
  std::unique_ptr<MainFrm> w = test::startMainWindow(lib.settings, &prompter);
  QTableView* hot = hotList(*w);

  void SetUp() override {
    ASSERT_EQ(rowCountOf(hot), 4);
    ASSERT_TRUE(test::waitUntil([&] {
      for (int r = 0; r < rowCountOf(hot); ++r)
        if (textAt(hot, r, static_cast<int>(ListColumn::LastClose)).empty()) return false;
      return true;
    }));
  }
  void key(char c) { QTest::keyClick(hot, c); }
  void clickHeader(ListColumn column) {
    QHeaderView* header = hot->horizontalHeader();
    const int x = header->sectionViewportPosition(static_cast<int>(column)) + 4;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
  }
  std::vector<std::string> shownOrder() {
    std::vector<std::string> symbols;
    for (int r = 0; r < rowCountOf(hot); ++r) symbols.push_back(textAt(hot, r));
    return symbols;
  }
  std::string onScreen() { return w->context().stock.series.stockSymbol; }
  // The stock on screen is the table's current row, marked.
  void expectCurrentRowShown() {
    const int row = shownRowOf(hot, onScreen());
    EXPECT_EQ(currentRowOf(hot), row) << onScreen();
    EXPECT_TRUE(boldAt(hot, row)) << onScreen();
  }
};

TEST_F(WatchListTableTest, TheFiguresComeInBesideTheSymbols) {
  EXPECT_EQ(shownOrder(), (std::vector<std::string>{"AAA", "BBB", "CCC", "DDD"}));
  const PriceSeries& shown = w->context().stock.series;
  ASSERT_EQ(onScreen(), "AAA");
  EXPECT_EQ(textAt(hot, 0, static_cast<int>(ListColumn::LastClose)), formatGeneral(shown.closes[0]));
  EXPECT_EQ(hot->model()->headerData(2, Qt::Horizontal).toString(), "Chg %");
  // Without a company database the ranks stay empty.
  EXPECT_EQ(textAt(hot, 0, static_cast<int>(ListColumn::RSRank)), "");
}

TEST_F(WatchListTableTest, AColumnClickedSortsTheTableAndTheKeysStepInItsOrder) {
  clickHeader(ListColumn::LastClose);
  ASSERT_EQ(shownOrder(), (std::vector<std::string>{"BBB", "DDD", "AAA", "CCC"}));
  expectCurrentRowShown();  // AAA, now the third row
  for (const char* next : {"CCC", "BBB", "DDD"}) {
    key('.');
    EXPECT_EQ(onScreen(), next);
    expectCurrentRowShown();
  }
  key(',');
  key(',');
  EXPECT_EQ(onScreen(), "CCC");  // back past the top to the last row

  clickHeader(ListColumn::LastClose);  // again: the other way round
  ASSERT_EQ(shownOrder(), (std::vector<std::string>{"CCC", "AAA", "DDD", "BBB"}));
  key(' ');
  EXPECT_EQ(onScreen(), "AAA");
  expectCurrentRowShown();

  // Jump To offers the symbols in the order shown.
  prompter.answers = {std::nullopt};
  key('j');
  ASSERT_GE(prompter.symbolChoices.size(), 4U);
  EXPECT_EQ(std::vector<std::string>(prompter.symbolChoices.begin(), prompter.symbolChoices.begin() + 4), shownOrder());

  // A list read anew keeps the sorting it is shown in.
  clickHeader(ListColumn::Symbol);
  const std::vector<std::string> bySymbol = shownOrder();
  EXPECT_TRUE(bySymbol == (std::vector<std::string>{"AAA", "BBB", "CCC", "DDD"}) ||
              bySymbol == (std::vector<std::string>{"DDD", "CCC", "BBB", "AAA"}));
  const int at = currentRowOf(hot);
  key('.');
  EXPECT_EQ(onScreen(), textAt(hot, (at + 1) % 4));
}

TEST_F(WatchListTableTest, ArrowKeysOnTheChartScrollItAndMoveTheCurrentRow) {
  key('6');
  clickHeader(ListColumn::LastClose);  // BBB, DDD, AAA, CCC
  ChartWidget& chart = *w->chart();
  chart.setFocus();
  QTest::keyClick(&chart, Qt::Key_Left);
  EXPECT_EQ(firstShownDay(chart.stockChart()), spanDaysShown(chart.stockChart()) / 10);  // a tenth older
  QTest::keyClick(&chart, Qt::Key_Right);
  EXPECT_EQ(firstShownDay(chart.stockChart()), 0);
  EXPECT_EQ(onScreen(), "AAA");  // the stock stays

  QTest::keyClick(&chart, Qt::Key_Down);
  EXPECT_EQ(onScreen(), "CCC");
  expectCurrentRowShown();
  QTest::keyClick(&chart, Qt::Key_Up);
  QTest::keyClick(&chart, Qt::Key_Up);
  EXPECT_EQ(onScreen(), "DDD");
  expectCurrentRowShown();
  EXPECT_EQ(QApplication::focusWidget(), &chart);  // the chart keeps the keys
}

}  // namespace
}  // namespace zv
