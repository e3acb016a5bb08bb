// The main window driven as a user would, on a small library in a temp folder.
#include "desktop/main_window.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <functional>
#include <thread>

#include "app/navigation.h"
#include "chart/chart.h"
#include "common/symbol.h"
#include "common/version.h"
#include "desktop/backtest_window.h"
#include "desktop/chart_widget.h"
#include "platform/settings_store.h"
#include "settings/config.h"
#include "support/hot_list.h"
#include "support/main_window_support.h"
#include "support/qt_test_support.h"
#include "support/scripted_prompter.h"
#include "support/test_support.h"

namespace zv {
namespace {

using namespace test::hot_list;
using test::child;
using test::TempDir;
using test::writeFile;

using test::ScriptedPrompter;

struct Library : test::DesktopLibrary {
  Library() {
    writeFile(data / "AAA.txt", test::swingingPriceFile(160, 50));
    writeFile(data / "BBB.txt", test::swingingPriceFile(90, 20));
    writeFile(data / "CCC.txt", test::swingingPriceFile(40, 80));
    writeFile(data / "^ixic.txt", test::swingingPriceFile(300, 2000));
    writeFile(lists / "alpha.inc", "AAA\r\nBBB\r\nCCC\r\nDDD\r\n");  // no price file for DDD
    writeFile(lists / "beta.inc", "CCC\r\n  \"AAA\"  \r\n\r\n");
  }
};

class MainWindowTest : public ::testing::Test {
 protected:
  Library lib;
  ScriptedPrompter prompter;
  int endCalls = 0;

  std::unique_ptr<MainFrm> start() {
    MainFrmOptions options = test::windowOptions(lib.settings, &prompter);
    options.endProgram = [this] { ++endCalls; };
    return test::startMainWindow(std::move(options));
  }
  static QString text(MainFrm& w, const char* name) { return child<QLabel>(w, name)->text(); }
  static bool noticeShown(MainFrm& w) { return !child<QLabel>(w, "notDownloadedError")->isHidden(); }
  static void key(MainFrm& w, char c) { QTest::keyClick(hotList(w), c); }
  static bool surfaceBlank(MainFrm& w) {
    const QImage& image = w.chart()->surface().image();
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if ((image.pixel(x, y) & 0xFFFFFF) != 0) return false;
    return true;
  }
};

TEST_F(MainWindowTest, StartsOnTheFirstSymbolOfTheFirstList) {
  auto w = start();
  auto* lists = child<QComboBox>(*w, "IncListBox");
  ASSERT_EQ(lists->count(), 2);
  EXPECT_EQ(lists->currentText(), "alpha.inc");
  EXPECT_EQ(lists->itemText(1), "beta.inc");
  auto* hot = hotList(*w);
  ASSERT_EQ(rowCountOf(hot), 4);
  EXPECT_EQ(currentRowOf(hot), 0);
  EXPECT_TRUE(w->session().dataLoaded());
  EXPECT_EQ(w->context().stock.series.stockSymbol, "AAA");
  EXPECT_FALSE(noticeShown(*w));
  EXPECT_FALSE(surfaceBlank(*w));
  EXPECT_TRUE(text(*w, "statusPanel2").startsWith("Last Day - ")) << text(*w, "statusPanel2").toStdString();
  EXPECT_EQ(child<QPlainTextEdit>(*w, "stockSummary")->toPlainText(), "Not yet downloaded");
  EXPECT_EQ(child<QLineEdit>(*w, "Exchange")->text(), "N/A");
  EXPECT_EQ(child<QLineEdit>(*w, "industry")->text(), "N/A");
  EXPECT_EQ(child<QLineEdit>(*w, "EPSRank")->text(), "0");
  EXPECT_EQ(text(*w, "companyName"), "");
  EXPECT_TRUE(prompter.errors.empty());
  EXPECT_TRUE(w->session().config.showRS);
}

TEST_F(MainWindowTest, ChoosingAListAndASymbol) {
  auto w = start();
  auto* lists = child<QComboBox>(*w, "IncListBox");
  auto* hot = hotList(*w);
  QTest::keyClick(lists, Qt::Key_Down);  // the user picks beta.inc
  ASSERT_EQ(lists->currentText(), "beta.inc");
  ASSERT_EQ(rowCountOf(hot), 2);
  EXPECT_EQ(QString::fromStdString(textAt(hot, 1)), "AAA");  // quotes and blanks removed, empty line skipped
  EXPECT_EQ(w->context().stock.series.stockSymbol, "CCC");
  setCurrentRowOf(hot, 1);
  EXPECT_EQ(w->context().stock.series.stockSymbol, "AAA");
  EXPECT_TRUE(w->session().dataLoaded());

  // A symbol without a price file: the notice, and the information panel still filled.
  QTest::keyClick(lists, Qt::Key_Up);
  child<QLineEdit>(*w, "Exchange")->setText("stale");
  setCurrentRowOf(hot, 3);
  EXPECT_FALSE(w->session().dataLoaded());
  EXPECT_TRUE(noticeShown(*w));
  EXPECT_TRUE(text(*w, "notDownloadedError").startsWith("Data Not Downloaded Yet\nDDD: "));  // the file is missing
  EXPECT_TRUE(surfaceBlank(*w));
  EXPECT_EQ(child<QLineEdit>(*w, "Exchange")->text(), "N/A");
}

TEST_F(MainWindowTest, StepKeysWrapAndMoveTheSelection) {
  auto w = start();
  auto* hot = hotList(*w);
  key(*w, ',');  // from 0 back to the last symbol, DDD, which has no price file
  EXPECT_EQ(w->session().currentHotListPos(), 3);
  EXPECT_TRUE(noticeShown(*w));
  key(*w, '.');
  EXPECT_EQ(w->session().currentHotListPos(), 0);
  EXPECT_EQ(w->context().stock.series.stockSymbol, "AAA");
  EXPECT_FALSE(noticeShown(*w));
  key(*w, ' ');
  EXPECT_EQ(w->context().stock.series.stockSymbol, "BBB");
  EXPECT_EQ(currentRowOf(hot), 1);
  // One current row: the step keys go on from a click, or from the arrow keys, and the
  // information panel names the stock on screen.
  QTest::mouseClick(hot->viewport(), Qt::LeftButton, {}, hot->visualRect(hot->model()->index(2, 0)).center());
  ASSERT_TRUE(test::waitUntil([&] { return w->context().stock.series.stockSymbol == "CCC"; }));
  EXPECT_EQ(text(*w, "infoSymbol"), "CCC");
  key(*w, ',');
  EXPECT_EQ(w->context().stock.series.stockSymbol, "BBB");
  EXPECT_EQ(currentRowOf(hot), 1);
  EXPECT_EQ(text(*w, "infoSymbol"), "BBB");
  QTest::keyClick(hot, Qt::Key_Up);
  EXPECT_EQ(w->context().stock.series.stockSymbol, "AAA");
  key(*w, ' ');
  EXPECT_EQ(w->context().stock.series.stockSymbol, "BBB");
  EXPECT_EQ(currentRowOf(hot), 1);
  EXPECT_EQ(text(*w, "infoSymbol"), "BBB");
}

TEST_F(MainWindowTest, ViewKeysAndTheViewMenu) {
  auto w = start();
  key(*w, '6');
  EXPECT_EQ(w->session().config.currentView, 4);
  EXPECT_TRUE(text(*w, "statusPanel1").startsWith("Six Month View - AAA")) << text(*w, "statusPanel1").toStdString();
  w->findChild<QAction*>("oneYearViewMnu")->trigger();
  EXPECT_EQ(w->session().config.currentView, 5);
  EXPECT_TRUE(w->findChild<QAction*>("oneYearViewMnu")->isChecked());
  EXPECT_FALSE(surfaceBlank(*w));
  key(*w, 'T');
  EXPECT_FALSE(noticeShown(*w));
  EXPECT_FALSE(surfaceBlank(*w));
}

// A long status message fits a window 1024 pixels wide: cut, whole in its tool tip.
TEST_F(MainWindowTest, LongStatusMessagesFitTheWindow) {
  auto w = start();
  w->resize(1024, 700);
  prompter.answers = {std::string(300, 'n')};
  key(*w, 'f');
  QApplication::processEvents();
  auto* message = child<QLabel>(*w, "statusMessage");
  EXPECT_TRUE(message->text().startsWith("There is no watch list named nnn")) << message->text().toStdString();
  EXPECT_EQ(message->toolTip(), message->text());
  EXPECT_LE(w->width(), 1024);
  EXPECT_LE(w->minimumSizeHint().width(), 1024);
  EXPECT_LE(message->mapTo(w.get(), QPoint(message->width(), 0)).x(), w->width());
  // It has the room it asks for (it cuts its text to fit) and leaves the panels theirs.
  EXPECT_GE(message->width(), message->minimumSizeHint().width());
  auto* panel1 = child<QLabel>(*w, "statusPanel1");
  EXPECT_GE(message->x(), panel1->x() + panel1->width());
  EXPECT_GE(panel1->width(), panel1->minimumSizeHint().width());
}

// A key that changes neither the stock nor the view leaves the chart as it is, and a cancelled
// prompt changes nothing.
TEST_F(MainWindowTest, KeysThatChangeNothingLeaveTheChart) {
  auto w = start();
  const QImage drawn = w->chart()->surface().image().copy();
  const Config before = w->session().config;
  // (k, + and - are chart keys: candles and zoom.)
  for (char c : std::string("xwz024789oOeE")) {
    key(*w, c);
    EXPECT_FALSE(noticeShown(*w)) << c;
    EXPECT_EQ(w->chart()->surface().image(), drawn) << c;
  }
  for (char c : std::string("jfrlvu")) {
    prompter.answers = {std::nullopt};  // Escape
    key(*w, c);
    EXPECT_FALSE(noticeShown(*w)) << c;
    EXPECT_EQ(w->chart()->surface().image(), drawn) << c;
    EXPECT_EQ(text(*w, "statusMessage"), "") << c;
  }
  EXPECT_EQ(w->context().stock.series.stockSymbol, "AAA");
  EXPECT_EQ(changedSettings(before, w->session().config).size(), 0u);
}

// A settings file without the setting fits the chart to the view; the unfitted drawing is one
// click away and is kept.
TEST_F(MainWindowTest, FitChartToViewFromTheViewMenuRedrawsAndIsKept) {
  {
    auto w = start();
    auto* fit = child<QAction>(*w, "fitChartToViewMnuItem");
    ASSERT_NE(fit, nullptr);
    EXPECT_EQ(fit->parent()->objectName(), "viewMnu");
    EXPECT_TRUE(fit->isCheckable());
    EXPECT_TRUE(w->session().config.fitChartToView);
    EXPECT_TRUE(w->chart()->stockChart().state.fitted);
    const QImage before = w->chart()->surface().image().copy();
    fit->trigger();
    EXPECT_FALSE(w->session().config.fitChartToView);
    EXPECT_FALSE(fit->isChecked());
    EXPECT_FALSE(w->chart()->stockChart().state.fitted);
    EXPECT_NE(w->chart()->surface().image(), before);  // redrawn at once
    w->close();
  }
  auto w = start();
  EXPECT_FALSE(w->session().config.fitChartToView);  // saved at close like the view
  auto* fit = child<QAction>(*w, "fitChartToViewMnuItem");
  emit child<QMenu>(*w, "viewMnu")->aboutToShow();
  EXPECT_FALSE(fit->isChecked());
  fit->trigger();
  EXPECT_TRUE(w->session().config.fitChartToView);
  EXPECT_TRUE(fit->isChecked());
  EXPECT_TRUE(w->chart()->stockChart().state.fitted);
}

TEST_F(MainWindowTest, TheNoticeSaysWhatIsWrongWithAFileThatExists) {
  std::filesystem::create_directories(lib.data / "DDD.txt");
  auto w = start();
  setCurrentRowOf(hotList(*w), 3);
  EXPECT_TRUE(noticeShown(*w));
  EXPECT_EQ(text(*w, "notDownloadedError").toStdString(),
            "DDD: the price file \"" + (lib.data / "DDD.txt").string() + "\" is a folder, not a price file");
}

TEST_F(MainWindowTest, SwitchKeysSayTheNewStateAndKeepTheChart) {
  auto w = start();
  w->session().config.useUnusualVolume = true;
  // Sent to the chart, which passes keys on to its parents: still one action per key.
  QTest::keyClick(w->chart(), 'o');
  QTest::keyClick(w->chart(), 'O');
  ASSERT_EQ(prompter.informs.size(), 2u);
  EXPECT_EQ(prompter.informs[0],
            std::make_pair(std::string("Use Unusual Volume Status"), std::string("Use Unusual Volume Disabled")));
  EXPECT_EQ(prompter.informs[1].second, "Use Unusual Volume Enabled");
  EXPECT_TRUE(w->session().config.useUnusualVolume);
  EXPECT_FALSE(noticeShown(*w));
  EXPECT_FALSE(surfaceBlank(*w));

  key(*w, 'e');
  EXPECT_EQ(prompter.informs.back(), std::make_pair(std::string("RS Check Status"), std::string("RS Check Disabled")));
  EXPECT_FALSE(w->session().config.rsCheckEnabled);
}

TEST_F(MainWindowTest, InputBoxAnswersChangeSettingsOrSayWhyNot) {
  auto w = start();
  Config& c = w->session().config;
  c.unusualVolumePercentage = 0.2;
  c.buyMode = 1;
  c.stopLossLimit = 5;
  prompter.answers = {"25", "3", std::nullopt, "abc", "15", "2"};
  key(*w, 'v');
  EXPECT_DOUBLE_EQ(c.unusualVolumePercentage, 0.25);
  key(*w, 'u');
  EXPECT_EQ(c.buyMode, 1);
  EXPECT_FALSE(text(*w, "statusMessage").isEmpty());
  key(*w, 'r');  // cancelled: nothing changes, nothing is said
  EXPECT_EQ(c.rsDayCurr, 10);
  EXPECT_TRUE(text(*w, "statusMessage").isEmpty());
  key(*w, 'L');
  EXPECT_EQ(c.stopLossLimit, 5);
  EXPECT_NE(text(*w, "statusMessage").indexOf("abc"), -1);
  key(*w, 'R');
  EXPECT_EQ(c.rsDayCurr, 15);
  EXPECT_EQ(w->session().sweepRanges.rsDaysStart, 15);
  EXPECT_EQ(w->session().sweepRanges.rsDaysEnd, 15);
  EXPECT_EQ(w->session().sweepRanges.rsDaysStep, 1);
  // Upper-case V and U ask nothing.
  const size_t asked = prompter.asked.size();
  key(*w, 'V');
  QTest::keyClick(w->chart(), 'U');
  EXPECT_EQ(prompter.asked.size(), asked);
  QTest::keyClick(w->chart(), 'u');
  EXPECT_EQ(c.buyMode, 2);
}

TEST_F(MainWindowTest, OpenAListByNameAndJumpToASymbol) {
  auto w = start();
  auto* hot = hotList(*w);
  prompter.answers = {"nolist", "beta", "../x", "BBB"};
  QTest::keyClick(w->chart(), 'f');
  EXPECT_EQ(rowCountOf(hot), 4);  // unchanged
  EXPECT_NE(text(*w, "statusMessage").indexOf("nolist"), -1);
  EXPECT_EQ(w->session().incFile(), "");
  QTest::keyClick(w->chart(), 'F');
  EXPECT_EQ(w->session().incFile(), "beta");
  ASSERT_EQ(rowCountOf(hot), 2);
  EXPECT_EQ(w->context().stock.series.stockSymbol, "CCC");
  EXPECT_TRUE(w->session().dataLoaded());
  EXPECT_EQ(child<QComboBox>(*w, "IncListBox")->currentText(), "beta.inc");  // the list on screen

  // The key's release lands in the input box while the press still travels up from the chart.
  QLineEdit inputBox;
  prompter.whileAsking = [&] { QTest::keyRelease(&inputBox, 'J'); };
  const size_t asked = prompter.asked.size();
  QTest::keyClick(w->chart(), 'J');
  EXPECT_EQ(prompter.asked.size(), asked + 1);
  prompter.whileAsking = nullptr;
  EXPECT_EQ(text(*w, "statusMessage").toStdString(), unsafeSymbolMessage("../x"));
  EXPECT_TRUE(noticeShown(*w));
  w->findChild<QAction*>("jumpToMnuItem")->trigger();
  EXPECT_EQ(w->context().stock.series.stockSymbol, "BBB");
  EXPECT_EQ(currentRowOf(hot), 0);
  EXPECT_FALSE(noticeShown(*w));
}

// The letters are the commands' alone: the list takes no type-ahead, and a jump makes the
// symbol its selected row, from which the step keys go on.
TEST_F(MainWindowTest, TheSymbolListTakesNoTypeAheadAndAJumpSelectsItsRow) {
  auto w = start();
  auto* hot = hotList(*w);
  hot->setFocus();
  key(*w, 'c');  // no command, and no move to CCC
  EXPECT_EQ(currentRowOf(hot), 0);
  EXPECT_EQ(w->context().stock.series.stockSymbol, "AAA");
  prompter.answers = {" ccc "};
  key(*w, 'j');  // the symbol box, which completes from the list and the library
  EXPECT_EQ(prompter.symbolChoices, (std::vector<std::string>{"AAA", "BBB", "CCC", "DDD", "AAA", "BBB", "CCC"}));
  EXPECT_EQ(w->context().stock.series.stockSymbol, "CCC");
  EXPECT_EQ(currentRowOf(hot), 2);
  EXPECT_EQ(w->session().currentHotListPos(), 2);
  ASSERT_EQ(selectedRowCount(hot), 1);
  EXPECT_EQ(textAt(hot, hot->selectionModel()->selectedRows().front().row()), "CCC");
  key(*w, '.');
  EXPECT_EQ(w->session().currentHotListPos(), 3);  // DDD, after the row jumped to
  EXPECT_EQ(currentRowOf(hot), 3);
  key(*w, 'b');  // the Back Testing window, and the list stays put
  EXPECT_EQ(currentRowOf(hot), 3);
}

// Every command of a key shows the key in its menu entry; no two entries of a menu, nor two
// menus, share an access key; Help lists every key.
TEST_F(MainWindowTest, MenusShowTheKeysAndTheirAccessKeysAreUnique) {
  auto w = start();
  const std::pair<const char*, const char*> shown[] = {{"jumpToMnuItem", "&Jump To\tJ"},
                                                       {"fiveDayViewMnuItem", "&5 Day View\t5"},
                                                       {"oneYearViewMnu", "One &Year View\tY"},
                                                       {"backTestMnu", "&BackTest WatchList\tB"},
                                                       {"backTestCurrMnu", "BackTest &Current\tM"},
                                                       {"liveTradingMnuItem", "&Live Scan\tD"}};
  for (const auto& [name, caption] : shown) EXPECT_EQ(w->findChild<QAction*>(name)->text(), caption) << name;
  EXPECT_EQ(w->findChild<QAction*>("liveTradingMnuItem")->parent()->objectName(), "tradeMnu");

  auto accessKey = [](const QString& text) {
    const qsizetype at = text.indexOf('&');
    return at >= 0 && at + 1 < text.size() ? text.at(at + 1).toUpper() : QChar();
  };
  auto expectUnique = [&](const QList<QAction*>& actions, const QString& where) {
    QSet<QChar> keys;
    for (QAction* action : actions) {
      if (action->isSeparator()) continue;
      const QChar k = accessKey(action->text());
      EXPECT_FALSE(k.isNull()) << where.toStdString() << ": " << action->text().toStdString() << " has no access key";
      EXPECT_FALSE(keys.contains(k)) << where.toStdString() << ": " << action->text().toStdString();
      keys.insert(k);
    }
  };
  expectUnique(w->menuBar()->actions(), "menu bar");
  for (QAction* top : w->menuBar()->actions()) expectUnique(top->menu()->actions(), top->text());

  w->findChild<QAction*>("keyboardMnuItem")->trigger();
  auto* page = w->findChild<QMessageBox*>("keyboardBox");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->windowTitle(), "Keyboard");
  for (const CommandInfo& info : commandTable()) {
    if (!info.key) continue;
    EXPECT_NE(page->text().indexOf(info.description), -1) << info.description;
  }
  page->close();
}

TEST_F(MainWindowTest, BackTestOfTheStockOnScreen) {
  auto w = start();
  key(*w, '6');
  QTest::keyClick(w->chart(), 'M');
  BackTestWindow* form = w->backTestForm();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), "Back Test");
  const QString log = form->results()->toPlainText();
  EXPECT_TRUE(log.startsWith("Buy Mode = ")) << log.toStdString();
  EXPECT_NE(log.indexOf("Backtesting - AAA"), -1);
  EXPECT_EQ(log.indexOf('\r'), -1);
  EXPECT_TRUE(form->results()->isReadOnly());
  // The header names the period tested and the main figures.
  const QString summary = form->summary()->text();
  EXPECT_TRUE(summary.contains(" trading days) | ") && summary.contains(" tranches | win rate "))
      << summary.toStdString();
  QTest::keyClick(w->chart(), 'a');
  EXPECT_FALSE(form->isVisible());
  w->findChild<QAction*>("backTestCurrMnu")->trigger();
  EXPECT_TRUE(form->isVisible());
}

TEST_F(MainWindowTest, AnEditorThatCannotStartIsReported) {
  auto w = start();
  const QByteArray visual = qgetenv("VISUAL");
  qputenv("VISUAL", "no-such-editor-zv");
  w->findChild<QAction*>("editCurrentWatchListMnu")->trigger();
  if (visual.isNull())
    qunsetenv("VISUAL");
  else
    qputenv("VISUAL", visual);
  ASSERT_EQ(prompter.errors.size(), 1u);
  EXPECT_NE(prompter.errors[0].second.find("no-such-editor-zv"), std::string::npos) << prompter.errors[0].second;
}

TEST_F(MainWindowTest, ProgressWindowShowsWithoutBlockingAndCanBeCancelled) {
  auto w = start();
  w->showMessage("AAA", "Downloading Company Data for ", "");
  ProgressWindow* progress = w->progressWindow();
  ASSERT_NE(progress, nullptr);
  EXPECT_TRUE(progress->isVisible());
  EXPECT_EQ(progress->message()->text(), "Downloading Company Data for AAA");
  w->showMessage("BBB", "Processing stock #", " of 2");
  EXPECT_EQ(w->progressWindow(), progress);
  EXPECT_EQ(progress->message()->text(), "Processing stock #BBB of 2");
  QTest::mouseClick(progress->findChild<QPushButton*>("cancelBtn"), Qt::LeftButton);
  EXPECT_TRUE(progress->cancelRequested());
  w->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(w->progressWindow(), nullptr);  // closed with the main window (and unloaded)
}

TEST_F(MainWindowTest, ClosingSavesTheSettingsExitAndQDoNotWait) {
  {
    auto w = start();
    w->session().config.currentView = 2;
    w->findChild<QAction*>("exitMnuItem")->trigger();
    EXPECT_EQ(endCalls, 1);
  }
  EXPECT_NE(start()->session().config.currentView, 2);  // Exit saved nothing
  {
    auto w = start();
    w->session().config.currentView = 3;
    w->close();
  }
  EXPECT_EQ(start()->session().config.currentView, 3);
  {
    auto w = start();
    w->session().config.currentView = 1;
    key(*w, 'q');
    EXPECT_EQ(endCalls, 2);
  }
  EXPECT_EQ(start()->session().config.currentView, 1);
  EXPECT_TRUE(prompter.errors.empty());
  EXPECT_TRUE(prompter.confirmTexts.empty());  // nothing ran: no question
}

TEST_F(MainWindowTest, QDuringARunAsksFirst) {
  auto w = start();
  std::atomic<bool> release = false;
  ASSERT_TRUE(w->startListRun(
      [&](const RunOptions&) {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      },
      {}, {}));
  key(*w, 'q');  // No: the run and the program go on
  ASSERT_EQ(prompter.confirmTexts.size(), 1u);
  EXPECT_EQ(endCalls, 0);
  EXPECT_TRUE(w->runInProgress());
  prompter.confirmAnswers = {true};
  release = true;
  key(*w, 'Q');
  EXPECT_EQ(endCalls, 1);
  EXPECT_FALSE(w->runInProgress());
}

TEST_F(MainWindowTest, ClosingSavesOnlyWhatTheUserChangedOverTheFileAsItIsNow) {
  {
    auto w = start();
    // Another run saves settings while the window is open (as zorvanes-cli settings save does).
    IniSettingsStore other(lib.settings);
    other.setValue("Batch", "BuyMode", "2");
    other.setValue("Batch", "RS Days", "30");
    other.flush();
    w->session().config.currentView = 2;  // the user's change
    w->close();
  }
  const std::string ini = test::readFile(lib.settings);
  EXPECT_NE(ini.find("BuyMode=2\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("RS Days=30\r\n"), std::string::npos) << ini;  // start-up forces 10: no change of the user's
  EXPECT_NE(ini.find("Current=2\r\n"), std::string::npos) << ini;
  EXPECT_TRUE(prompter.errors.empty());
}

TEST_F(MainWindowTest, WindowSizeInTwipsFromAndToTheSettings) {
  // (The offscreen screen is 800 pixels wide: the width stays at the smallest window's.)
  writeFile(lib.settings, test::readFile(lib.settings) + "[View]\nWidth=12375\nHeight=7500\n");
  auto w = start();
  EXPECT_EQ(w->size(), QSize(825, 500));
  w->resize(825, 540);
  EXPECT_EQ(w->session().config.windowWidth, 825 * 15);
  EXPECT_EQ(w->session().config.windowHeight, 540 * 15);
}

TEST_F(MainWindowTest, MenusOfTheDialogsAndTheAboutBox) {
  auto w = start();
  const std::pair<const char*, const char*> entries[] = {
      {"boolOpMnu", "&Boolean Operations"}, {"optionsMnuItem", "&Options"}, {"aboutMnuItem", "&About"}};
  for (const auto& [name, caption] : entries) {
    auto* action = w->findChild<QAction*>(name);
    ASSERT_NE(action, nullptr) << name;
    EXPECT_EQ(action->text(), caption);
  }
  EXPECT_EQ(w->findChild<QAction*>("boolOpMnu")->parent()->objectName(), "filtersMnu");
  QStringList listEntries;
  for (QAction* entry : w->findChild<QMenu*>("filtersMnu")->actions()) listEntries << entry->objectName();
  EXPECT_EQ(listEntries, QStringList({"screenerMnu", "downloaderMnu", "boolOpMnu", "editCurrentWatchListMnu", "",
                                      "newWatchListMnuItem", "addToWatchListMnuItem", "removeFromWatchListMnuItem"}));
  EXPECT_EQ(w->findChild<QAction*>("optionsMnuItem")->parent()->objectName(), "toolsMnu");
  QStringList menus;
  for (QAction* top : w->menuBar()->actions()) menus << top->menu()->objectName();
  EXPECT_EQ(menus.indexOf("toolsMnu") + 1, menus.indexOf("helpMnu"));
  EXPECT_EQ(menus.indexOf("viewMnu") + 1, menus.indexOf("toolsMnu"));

  w->findChild<QAction*>("aboutMnuItem")->trigger();
  auto* about = w->findChild<QMessageBox*>("aboutBox");
  ASSERT_NE(about, nullptr);
  EXPECT_TRUE(about->isVisible());
  const std::string text = about->text().toStdString();
  for (const std::string& part :
       {std::string("Zorvanes ") + programVersion(), std::string("Qt ") + qVersion(), lib.settings.string(),
        lib.data.string(), lib.lists.string(), (lib.dir / "debug.log").string()})
    EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
  about->close();
}

// Runs what the user does inside the modal dialog that the action opens, then closes it.
void insideModal(QAction* action, const std::function<void(QWidget&)>& user) {
  bool seen = false;
  QTimer::singleShot(0, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    seen = true;
    user(*dialog);
    if (dialog->isVisible()) dialog->close();
  });
  action->trigger();
  EXPECT_TRUE(seen);
}

TEST_F(MainWindowTest, TheOptionsAndBooleanDialogsFromTheMenus) {
  auto w = start();
  insideModal(w->findChild<QAction*>("optionsMnuItem"), [](QWidget& dialog) {
    EXPECT_EQ(dialog.objectName(), "frmOptions");
    dialog.findChild<QLineEdit*>("XQuantity")->setText("7");
    QTest::mouseClick(dialog.findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
  });
  EXPECT_EQ(w->session().config.periodXQuantity, 7);
  EXPECT_NE(test::readFile(lib.settings).find("X Week Quantity=7"), std::string::npos);  // saved

  insideModal(w->findChild<QAction*>("boolOpMnu"), [](QWidget& dialog) {
    EXPECT_EQ(dialog.objectName(), "BooleanFrm");
    dialog.findChild<QComboBox*>("operation")->setCurrentText("difference");
    dialog.findChild<QComboBox*>("secondList")->setCurrentText("beta.inc");
    dialog.findChild<QLineEdit*>("resInc")->setText("gamma.inc");
    QTest::mouseClick(dialog.findChild<QPushButton*>("runRecBtn"), Qt::LeftButton);
  });
  auto* lists = child<QComboBox>(*w, "IncListBox");
  ASSERT_EQ(lists->count(), 3);  // the result is listed at once
  EXPECT_EQ(lists->itemText(2), "gamma.inc");
  EXPECT_EQ(test::readFile(lib.lists / "gamma.inc"), "BBB\r\nDDD\r\n");
  EXPECT_TRUE(prompter.errors.empty());
}

// An index one day newer than the stocks: every stock's days meet rows of other dates by position.
TEST_F(MainWindowTest, TheStatusBarSaysWhenTheStocksRSMeetsIndexRowsOfOtherDates) {
  auto pairingShown = [](MainFrm& w) { return !child<QLabel>(w, "statusRSPairing")->isHidden(); };
  {
    auto w = start();
    EXPECT_FALSE(pairingShown(*w));  // the library's files line up
  }
  const std::string index = test::swingingPriceFile(300, 2000);
  const size_t firstDay = index.find('\n') + 1;
  writeFile(lib.data / "^ixic.txt",
            index.substr(0, firstDay) + "2024-07-01,1,1,1,2001,1,2001\r\n" + index.substr(firstDay));
  auto w = start();
  ASSERT_TRUE(pairingShown(*w));
  EXPECT_EQ(text(*w, "statusRSPairing").toStdString(),
            "RS by position: 160 days paired with another date, the newest 6/28/2024 against the index's 7/1/2024 "
            "(RS Pairing = Date in Options pairs by date)");
  const double byPosition = w->context().stock.rs.rsAverage;

  insideModal(w->findChild<QAction*>("optionsMnuItem"), [](QWidget& dialog) {
    dialog.findChild<QComboBox*>("rsPairing")->setCurrentText("Date");
    QTest::mouseClick(dialog.findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
  });
  EXPECT_FALSE(pairingShown(*w));  // the stock on screen is paired again at once
  EXPECT_EQ(w->context().stock.rs.pairing, RSPairing::Date);
  EXPECT_NE(w->context().stock.rs.rsAverage, byPosition);
  EXPECT_NE(test::readFile(lib.settings).find("RS Pairing=Date"), std::string::npos);
}

TEST_F(MainWindowTest, BelowTheSmallestInnerSizeTheWindowSnapsMinimisingChangesNothing) {
  auto w = start();
  for (const QSize small : {QSize(200, 100), QSize(816, 600), QSize(900, 333)}) {
    w->resize(small);
    EXPECT_EQ(w->frameGeometry().size(), QSize(825, 384)) << small.width() << "x" << small.height();
    EXPECT_EQ(w->session().config.windowWidth, w->width() * 15);
    EXPECT_EQ(w->session().config.windowHeight, w->height() * 15);
  }
  w->resize(817, 334);  // the smallest inner size stays
  EXPECT_EQ(w->size(), QSize(817, 334));
  w->resize(900, 500);
  w->setWindowState(Qt::WindowMinimized);
  w->resize(200, 100);
  EXPECT_EQ(w->session().config.windowWidth, 900 * 15);
  EXPECT_EQ(w->session().config.windowHeight, 500 * 15);
}

TEST_F(MainWindowTest, AFailedSaveIsShownNotThrown) {
  // The settings folder turns into a file: the store cannot write its file any more.
  auto folder = lib.dir / "settings-folder";
  std::filesystem::create_directories(folder);
  writeFile(folder / "zorvanes.ini", test::readFile(lib.settings));
  MainFrmOptions options;
  options.settingsFile = folder / "zorvanes.ini";
  options.debugLogFile = lib.dir / "debug.log";
  options.prompter = &prompter;
  options.endProgram = [this] { ++endCalls; };
  MainFrm other(options);
  std::filesystem::remove_all(folder);
  writeFile(folder, "not a folder");
  // Cancel keeps the program open; the message names the file and the reason.
  prompter.retryAnswers = {RetryAnswer::Cancel};
  EXPECT_FALSE(other.close());
  ASSERT_EQ(prompter.retryTexts.size(), 1u);
  EXPECT_NE(prompter.retryTexts[0].find("The settings could not be saved to " + (folder / "zorvanes.ini").string()),
            std::string::npos)
      << prompter.retryTexts[0];
  // Retry tries again; Discard ends without the file.
  prompter.retryAnswers = {RetryAnswer::Retry, RetryAnswer::Discard};
  EXPECT_TRUE(other.close());
  EXPECT_EQ(prompter.retryTexts.size(), 3u);
  EXPECT_TRUE(prompter.errors.empty());
}

TEST_F(MainWindowTest, QuitRetriesAFailedSaveUntilItWorks) {
  auto w = start();
  key(*w, '1');  // a setting to save
  std::filesystem::remove(lib.settings);
  std::filesystem::create_directories(lib.settings);  // the file turned into a folder
  prompter.retryAnswers = {RetryAnswer::Cancel};
  key(*w, 'q');
  EXPECT_EQ(endCalls, 0);
  ASSERT_EQ(prompter.retryTexts.size(), 1u);
  std::filesystem::remove(lib.settings);
  key(*w, 'q');
  EXPECT_EQ(endCalls, 1);
  EXPECT_EQ(prompter.retryTexts.size(), 1u);
  EXPECT_NE(test::readFile(lib.settings).find("Current=2"), std::string::npos);
}

TEST_F(MainWindowTest, MissingIndexAndMissingFolders) {
  std::filesystem::remove(lib.data / "^ixic.txt");
  writeFile(lib.settings, "[Paths]\nStock File Path=\nInc File Path=" + lib.lists.string() + "\n");
  auto w = start();
  // The missing index is a line of the status bar that says what to do, not a box.
  ASSERT_GE(prompter.errors.size(), 1u);
  EXPECT_EQ(prompter.errors[0].second, "Please set a default path before using this feature");
  const QString status = text(*w, "statusMessage");
  EXPECT_TRUE(status.startsWith(kIndexMissingMessage)) << status.toStdString();
  EXPECT_NE(status.indexOf("Downloader"), -1) << status.toStdString();
  EXPECT_FALSE(w->session().config.showRS);
  EXPECT_FALSE(w->session().dataLoaded());
  QTest::keyClick(w->chart(), 'j');
  EXPECT_EQ(prompter.errors.back().second, "Please set a default path before using the jump feature");
  EXPECT_TRUE(prompter.asked.empty());
}

// A picture read by its colours: what it shows, not pixel for pixel (a font may change).
class PictureColours {
 public:
  explicit PictureColours(const QImage& image) : image_(image.convertToFormat(QImage::Format_RGB32)) {}

  bool is(int x, int y, Colour c) const {
    return image_.rect().contains(x, y) &&
           (image_.pixel(x, y) & 0xFFFFFF) == (qRgb(redOf(c), greenOf(c), blueOf(c)) & 0xFFFFFF);
  }
  // The columns holding at least one pixel of the colour.
  int columnsWith(Colour c) const {
    int n = 0;
    for (int x = 0; x < image_.width(); ++x)
      for (int y = 0; y < image_.height(); ++y)
        if (is(x, y, c)) {
          ++n;
          break;
        }
    return n;
  }
  // Top left corners of outlines in the colour: a line at least side pixels long going right and
  // one going down from the same pixel.
  int corners(Colour c, int side) const {
    int n = 0;
    for (int y = 0; y < image_.height(); ++y)
      for (int x = 0; x < image_.width(); ++x) {
        if (!is(x, y, c) || is(x - 1, y, c) || is(x, y - 1, c)) continue;
        bool right = true, down = true;
        for (int k = 1; k < side && (right || down); ++k) {
          right = right && is(x + k, y, c);
          down = down && is(x, y + k, c);
        }
        n += right && down;
      }
    return n;
  }
  int width() const { return image_.width(); }

 private:
  QImage image_;
};

// A picture of the window on the sample library, for people to look at; it must show the chart.
TEST(MainWindowScreenshot, SampleLibrary) {
  const std::filesystem::path sample = ZORVANES_BINARY_DIR "/sample/zorvanes.ini";
  if (!std::filesystem::exists(sample)) GTEST_SKIP() << "no sample library; run zorvanes-genlib build/sample";
  TempDir dir;
  const auto settings = dir / "zorvanes.ini";
  std::filesystem::copy_file(sample, settings);  // the sample's own settings stay untouched
  ScriptedPrompter prompter;
  MainFrm w(test::windowOptions(settings, &prompter));
  w.resize(1280, 800);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  w.handleKey(U'6');
  // The first stock of the list whose six months hold a box or two.
  for (int i = 0; i < 40 && !(w.session().dataLoaded() && countOf(w.context().found.boxes) >= 2); ++i)
    w.handleKey(U'.');
  QApplication::processEvents();
  const QString file = ZORVANES_BINARY_DIR "/screenshot-main.png";
  ASSERT_TRUE(w.grab().save(file));

  const QImage shot(file);
  ASSERT_EQ(shot.size(), w.size());
  const QRect chartArea(w.chart()->mapTo(&w, QPoint(0, 0)), w.chart()->size());
  ASSERT_TRUE(shot.rect().contains(chartArea));
  const PictureColours chart(shot.copy(chartArea));
  const ChartState colours;
  // Six months of bars, each with its high-low line and its volume bar.
  EXPECT_GE(chart.columnsWith(colours.rangeColour), 100);
  EXPECT_GE(chart.columnsWith(colours.volumeColour), 100);
  // The boxes outlined, at least two: red when left upwards or open, yellow when left downwards.
  EXPECT_GE(chart.corners(kRed, 12) + chart.corners(kYellow, 12), 2);
  EXPECT_GE(chart.corners(kRed, 12), 1);
  // The RS line runs the whole width: far more columns than any box covers.
  EXPECT_GE(chart.columnsWith(colours.rsColour), chart.width() * 3 / 4);
}

}  // namespace
}  // namespace zv
