// The desktop as a trader uses it: where the focus is, which window is active, what the status
// bar describes, and what the program says when a file lets it down.
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>

#include "chart/view_window.h"
#include "common/text_forms.h"
#include "desktop/chart_widget.h"
#include "desktop/main_window.h"
#include "desktop/sweep_window.h"
#include "support/hot_list.h"
#include "support/main_window_support.h"
#include "support/qt_test_support.h"
#include "support/scripted_prompter.h"
#include "support/test_support.h"

namespace zv {
namespace {

using namespace test::hot_list;
using test::child;
using test::ScriptedPrompter;
using test::TempDir;
using test::writeFile;

struct Library : test::DesktopLibrary {
  Library() {
    writeFile(data / "AAA.txt", test::swingingPriceFile(160, 50));
    writeFile(data / "BBB.txt", test::swingingPriceFile(90, 20));
    writeFile(data / "CCC.txt", test::swingingPriceFile(120, 80));
    writeFile(data / "^ixic.txt", test::swingingPriceFile(300, 2000));
    writeFile(lists / "alpha.inc", "AAA\r\nDDD\r\nBBB\r\nCCC\r\n");  // no price file for DDD
    writeFile(lists / "gamma.inc", "CCC\r\nAAA\r\n");
  }
};

class TraderDesktopTest : public ::testing::Test {
 protected:
  Library lib;
  ScriptedPrompter prompter;

  std::unique_ptr<MainFrm> start(Prompter* with = nullptr) {
    return test::startMainWindow(lib.settings, with ? with : &prompter);
  }
  static QString text(QWidget& w, const char* name) { return child<QLabel>(w, name)->text(); }
};

TEST_F(TraderDesktopTest, CommandLettersNeverChangeTheWatchList) {
  auto w = start();
  auto* hot = hotList(*w);
  auto* lists = child<QComboBox>(*w, "IncListBox");
  EXPECT_EQ(w->focusWidget(), hot);  // at start-up
  // Even with the drop-down focused, "G" (a back-test key) does not pick gamma.inc.
  lists->setFocus();
  QTest::keyClick(lists, 'g');
  EXPECT_EQ(lists->currentText(), "alpha.inc");
  EXPECT_EQ(w->focusWidget(), hot);
  // After a prompt the symbol list has the keys again.
  prompter.answers = {"5"};
  lists->setFocus();
  QTest::keyClick(lists, 'l');
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(w->focusWidget(), hot);
  EXPECT_EQ(lists->currentText(), "alpha.inc");
}

TEST_F(TraderDesktopTest, ABatchPromptBelongsToTheBatchWindow) {
  MainFrm w(test::windowOptions(lib.settings, nullptr));  // with the real message boxes and input boxes
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  w.showBatchTest();
  BatchTestWindow* batch = w.batchTestForm();
  ASSERT_NE(batch, nullptr);
  batch->activateWindow();
  ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == batch; }, 2000));
  QWidget* owner = nullptr;
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr);
    owner = box->parentWidget();
    box->close();
  });
  batch->LevelCommand();
  // (Its owner is what the window manager brings back when it closes.)
  EXPECT_EQ(owner, batch);
}

TEST_F(TraderDesktopTest, AfterABatchRunTheStatusBarDescribesTheStockOnScreen) {
  auto w = start();
  auto* hot = hotList(*w);
  QTest::keyClick(hot, '.');
  QTest::keyClick(hot, '.');  // past DDD to BBB
  ASSERT_EQ(w->context().stock.series.stockSymbol, "BBB");
  const QString panel1 = text(*w, "statusPanel1");
  const QString panel2 = text(*w, "statusPanel2");
  ASSERT_TRUE(w->session().config.enableGraphUpdate);  // the run draws each stock
  w->showBatchTest();
  w->batchTestForm()->GoCommand();
  ASSERT_TRUE(test::waitUntil([&] { return !w->runInProgress(); }));
  EXPECT_EQ(text(*w, "statusPanel1"), panel1);
  EXPECT_EQ(text(*w, "statusPanel2"), panel2);
}

TEST_F(TraderDesktopTest, AMissingPriceFileIsNamed) {
  auto w = start();
  auto* hot = hotList(*w);
  QTest::keyClick(hot, '.');  // DDD has no price file
  EXPECT_FALSE(w->session().dataLoaded());
  EXPECT_TRUE(text(*w, "statusPanel1").startsWith("DDD: no price file")) << text(*w, "statusPanel1").toStdString();
  EXPECT_EQ(text(*w, "statusPanel2"), "");
  const QString notice = text(*w, "notDownloadedError");
  EXPECT_TRUE(notice.startsWith("Data Not Downloaded Yet\nDDD: there is no price file ")) << notice.toStdString();
  EXPECT_TRUE(notice.endsWith("DDD.txt")) << notice.toStdString();
  // The list's current row is the stock on screen, in bold.
  EXPECT_EQ(currentRowOf(hot), 1);
  EXPECT_TRUE(boldAt(hot, 1));
  EXPECT_FALSE(boldAt(hot, 0));
  // A file without a day line says so.
  writeFile(lib.data / "BBB.txt", "Date,Open,High,Low,Close,Volume,Adj Close\r\n");
  QTest::keyClick(hot, '.');
  EXPECT_TRUE(text(*w, "statusPanel1").startsWith("BBB: no day line read")) << text(*w, "statusPanel1").toStdString();
  EXPECT_TRUE(text(*w, "notDownloadedError").startsWith("BBB: the price file"))
      << text(*w, "notDownloadedError").toStdString();
  EXPECT_TRUE(boldAt(hot, 2));
  EXPECT_FALSE(boldAt(hot, 1));
  QTest::keyClick(hot, '.');  // CCC reads again
  EXPECT_TRUE(w->session().dataLoaded());
  EXPECT_TRUE(text(*w, "statusPanel2").startsWith("Last Day - "));
}

TEST_F(TraderDesktopTest, SettingsThatFellBackAreToldAtStartUp) {
  writeFile(lib.settings, test::readFile(lib.settings) + "[View]\nCurrent=9\n[Batch]\nStop Loss Limit=abc\n");
  auto w = start();
  EXPECT_EQ(w->session().config.currentView, 4);
  const QString message = text(*w, "statusMessage");
  EXPECT_TRUE(message.contains("View/Current (out of range: a whole number from 1 to 5 is expected)"))
      << message.toStdString();
  EXPECT_TRUE(message.contains("Batch/Stop Loss Limit (a number is expected)")) << message.toStdString();
  const std::string log = test::readFile(lib.dir / "debug.log");
  EXPECT_NE(log.find("Setting View/Current: the stored text \"9\" is out of range"), std::string::npos) << log;
}

TEST_F(TraderDesktopTest, ASavedListIsOfferedAtOnce) {
  auto w = start();
  auto* lists = child<QComboBox>(*w, "IncListBox");
  QTest::keyClick(hotList(*w), '.');
  QTest::keyClick(hotList(*w), '.');  // BBB on screen
  w->showLiveTrading();
  w->liveTradingForm()->GoBtn();
  ASSERT_TRUE(test::waitUntil([&] { return !w->runInProgress(); }));
  prompter.saveAnswers = {(lib.lists / "fresh.inc").string()};
  w->liveTradingForm()->saveInc();
  EXPECT_NE(lists->findText("fresh.inc"), -1);
  EXPECT_EQ(lists->currentText(), "alpha.inc");  // the list and the stock chosen stay
  EXPECT_EQ(w->context().stock.series.stockSymbol, "BBB");
}

// Counts the times a window is brought to the front.
struct RaiseCounter : QObject {
  int raised = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::ZOrderChange) ++raised;
    return false;
  }
};

TEST_F(TraderDesktopTest, TheBackTestWindowComesUpWhenRefilled) {
  auto w = start();
  auto* hot = hotList(*w);
  QTest::keyClick(hot, 'm');
  ASSERT_NE(w->backTestForm(), nullptr);
  RaiseCounter counter;
  w->backTestForm()->installEventFilter(&counter);
  QTest::keyClick(hot, 'g');
  EXPECT_GE(counter.raised, 1);
  EXPECT_EQ(w->focusWidget(), hot);
}

TEST_F(TraderDesktopTest, WindowsOpenOverTheMainWindowInsideTheScreen) {
  auto w = start();
  const QRect screen = w->screen()->availableGeometry();
  w->resize(400, 300);
  w->move(screen.right() - 450, screen.bottom() - 280);  // near the bottom right corner
  QTest::keyClick(hotList(*w), 'm');
  w->showMessage("AAA", "Reading ", "");
  for (QWidget* window : {static_cast<QWidget*>(w->backTestForm()), static_cast<QWidget*>(w->progressWindow())}) {
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(screen.contains(window->frameGeometry())) << window->objectName().toStdString();
  }
  // Where there is room, it stands over the middle of the main window (the smallest main window
  // is wider than this test screen: only the height has room).
  w->move(screen.center() - QPoint(w->width() / 2, w->height() / 2));
  w->backTestForm()->close();
  delete w->backTestForm();
  QTest::keyClick(hotList(*w), 'm');
  const QPoint offset = w->backTestForm()->frameGeometry().center() - w->frameGeometry().center();
  EXPECT_LE(std::abs(offset.y()), 2) << offset.y();
}

TEST_F(TraderDesktopTest, TheTitleNamesTheStockAndTheView) {
  auto w = start();
  EXPECT_EQ(w->windowTitle(), QString::fromUtf8("AAA \u2014 Six Month View \u2014 Zorvanes"));
  auto* hot = hotList(*w);
  QTest::keyClick(hot, 'y');
  EXPECT_EQ(w->windowTitle(), QString::fromUtf8("AAA \u2014 One Year View \u2014 Zorvanes"));
  QTest::keyClick(hot, '.');  // DDD cannot be drawn
  EXPECT_EQ(w->windowTitle(), "Zorvanes");
}

TEST_F(TraderDesktopTest, TheValuesOfTheDayUnderTheMouse) {
  auto w = start();
  ChartWidget* chart = w->chart();
  const QString stockText = text(*w, "statusPanel2");
  const auto& s = w->context().stock.series;
  const QImage before = chart->surface().image();
  // Over the bar of the day before the last one.
  const int x = priceX(chart->stockChart(), dayPosition(w->context().view, 1));
  EXPECT_EQ(chart->dayAt(x), 1);
  QMouseEvent move(QEvent::MouseMove, QPointF(x, 50), chart->mapToGlobal(QPointF(x, 50)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(chart, &move);
  const QString values = text(*w, "statusPanel2");
  EXPECT_TRUE(values.startsWith(QString::fromStdString(formatShortDate(s.dates[1])))) << values.toStdString();
  // Prices to the cent, RS to 4 significant digits, as the chart writes them.
  const auto cents = [](double v) { return formatFixed(v, 2, false, false); };
  ASSERT_GT(w->context().stock.rs.rsValues.size(), 1u);
  for (const std::string& part :
       {"Open " + cents(s.opens[1]), "High " + cents(s.highs[1]), "Low " + cents(s.lows[1]),
        "Close " + cents(s.closes[1]), "Volume " + formatFixed(static_cast<double>(s.volumes[1]), 0, true, false),
        "RS " + formatSignificant(w->context().stock.rs.rsValues[1], 4)})
    EXPECT_TRUE(values.contains(QString::fromStdString(part) + (part.starts_with("RS") ? "" : "  ")))
        << part << " in " << values.toStdString();
  EXPECT_EQ(chart->surface().image(), before);  // the cross-hair is not drawn into the chart
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(chart, &leave);
  EXPECT_EQ(text(*w, "statusPanel2"), stockText);
}

}  // namespace
}  // namespace zv
