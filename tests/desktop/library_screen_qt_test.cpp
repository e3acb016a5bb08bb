// The screener's second source, "This library", driven as a user would on a generated library.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "desktop/library_screen_panel.h"
#include "desktop/main_window.h"
#include "desktop/screener_window.h"
#include "support/main_window_support.h"
#include "support/qt_test_support.h"
#include "support/scripted_prompter.h"
#include "support/test_support.h"
#include "tools/sample_library.h"

namespace zv {
namespace {

using test::child;

// Operates the screener's library tab on a generated library of twenty stocks and checks its
// matches against a direct call of the library screen. A test opens the panel, sets fields and
// waits with counted() before it reads matches() or the label, because a count starts after a
// pause and then runs in the background. expected() uses the session's own settings and index, so
// both sides see the same data. The main window stays open behind the screener, which lets saved
// lists and screens be followed through.
class LibraryScreenWindow : public ::testing::Test {
 protected:
  test::TempDir dir;
  test::ScriptedPrompter prompter;
  std::unique_ptr<MainFrm> main;

  void SetUp() override {
    SampleLibraryOptions options;
    options.stockCount = 20;
    // Leaves the company data out, so that a company criterion later meets a database without
    // rows.
    options.withCompanyData = false;
    std::string error;
    ASSERT_TRUE(generateSampleLibrary(dir.path(), options, &error)) << error;
    main = test::startMainWindow(dir / "zorvanes.ini", &prompter);
  }

  // Opens the screener from its menu action and switches to the library tab. The panel belongs to
  // the screener window, so the pointer is good as long as that window exists.
  LibraryScreenPanel* open() {
    main->findChild<QAction*>("screenerMnu")->trigger();
    auto* w = main->findChild<ScreenerWindow*>("formYahooScreener");
    EXPECT_NE(w, nullptr);
    auto* tabs = child<QTabWidget>(w, "tabSource");
    EXPECT_EQ(tabs->tabText(1), "This library");
    tabs->setCurrentIndex(1);
    return &w->libraryScreen();
  }
  static QString count(LibraryScreenPanel* p) { return child<QLabel>(p, "labelScreenCount")->text(); }
  static bool counted(LibraryScreenPanel* p) {
    // Both conditions are needed. During the pause after typing counting() is still false while
    // the label says "Counting...", so the first condition alone would end the wait too early.
    return test::waitUntil([&] { return !p->counting() && count(p).contains("match"); }, 15000);
  }
  // What the core finds for these criteria over the same library.
  std::vector<std::string> expected(const ScreenCriteria& criteria) {
    const Config& config = main->session().config;
    // Compared as lists, so the panel must give the same symbols in the same order.
    const ScreenResult r =
        runLibraryScreen(libraryStockSymbols(config.stockFilePath), criteria, nullptr, config, main->session().index);
    std::vector<std::string> symbols;
    for (const ScreenMatch& m : r.matches) symbols.push_back(m.symbol);
    return symbols;
  }
};

TEST_F(LibraryScreenWindow, TheCountFollowsTheFieldsAfterAPause) {
  LibraryScreenPanel* p = open();
  EXPECT_EQ(count(p), "Choose one or more criteria");
  QTest::keyClicks(child<QLineEdit>(p, "fieldPriceMin"), "20");
  // Typing is not counted at once: the count waits for the pause after the last key.
  EXPECT_EQ(count(p), "Counting...");
  // The label has changed already, but the count itself waits for the pause to end.
  EXPECT_FALSE(p->counting());
  ASSERT_TRUE(counted(p)) << count(p).toStdString();
  ScreenCriteria criteria;
  // setScreenCriterion returns something that tests true when it refuses a value, so false means
  // it was taken.
  ASSERT_FALSE(setScreenCriterion(criteria, "price-min", "20"));
  EXPECT_EQ(p->matches(), expected(criteria));
  EXPECT_TRUE(count(p).startsWith(QString::number(p->matches().size()) + " of 20 stocks match"))
      << count(p).toStdString();

  child<QCheckBox>(p, "fieldInBox")->setChecked(true);
  child<QComboBox>(p, "fieldAboveMa")->setCurrentText("50");
  // Two fields change before one wait. The criteria are added to the earlier price limit, and a
  // stock has to meet them all.
  ASSERT_TRUE(counted(p));
  ASSERT_FALSE(setScreenCriterion(criteria, "in-box", ""));
  ASSERT_FALSE(setScreenCriterion(criteria, "above-ma", "50"));
  EXPECT_EQ(p->matches(), expected(criteria));
  p->window()->grab().save(ZORVANES_BINARY_DIR "/screenshot-library-screen.png");  // for people to look at

  // A value the criterion does not take says so and counts nothing.
  child<QLineEdit>(p, "fieldRsrankMin")->setText("200");
  EXPECT_TRUE(count(p).contains("RS rank at least takes a whole number from 0 to 100")) << count(p).toStdString();
  // A refused value leaves nothing to save, so the button is disabled until the field is cleared
  // and a new count is in.
  EXPECT_FALSE(child<QPushButton>(p, "buttonSaveScreenList")->isEnabled());
  child<QLineEdit>(p, "fieldRsrankMin")->clear();
  ASSERT_TRUE(counted(p));

  // A company criterion over the database start-up made, which holds no rows yet: left out, and said.
  child<QLineEdit>(p, "fieldIndustry")->setText("soft*");
  ASSERT_TRUE(counted(p));
  EXPECT_TRUE(count(p).contains("holds no company data yet")) << count(p).toStdString();
  // These criteria do not contain the industry, so equal matches show that it was left out instead
  // of excluding every stock.
  EXPECT_EQ(p->matches(), expected(criteria));
  // Without the database file: the same, and said so.
  ASSERT_TRUE(std::filesystem::remove(dir / "watchlists" / "stockdata.mdb"));
  // The text has to differ from the last one, since setting the same text again would signal no
  // change and start no count.
  child<QLineEdit>(p, "fieldIndustry")->setText("soft**");
  ASSERT_TRUE(counted(p));
  EXPECT_TRUE(count(p).startsWith(QString::number(p->matches().size()) + " of 20"));
  EXPECT_EQ(p->matches(), expected(criteria));
  EXPECT_TRUE(count(p).contains("no company database")) << count(p).toStdString();
}

TEST_F(LibraryScreenWindow, SavedAsAWatchListThatTheMainWindowThenShows) {
  LibraryScreenPanel* p = open();
  child<QLineEdit>(p, "fieldPriceMin")->setText("1");
  ASSERT_TRUE(counted(p));
  // With an empty result the file comparison below would prove nothing.
  ASSERT_FALSE(p->matches().empty());
  // The answer has no extension, and the list is expected under screened.inc, so saving must add
  // it.
  prompter.saveAnswers.push_back((dir / "watchlists" / "screened").string());
  QTest::mouseClick(child<QPushButton>(p, "buttonSaveScreenList"), Qt::LeftButton);
  std::string text;
  for (const std::string& s : p->matches()) text += s + "\r\n";
  EXPECT_EQ(test::readFile(dir / "watchlists" / "screened.inc"), text);
  ASSERT_EQ(prompter.informs.size(), 1u);
  main->findChild<ScreenerWindow*>("formYahooScreener")->close();
  EXPECT_TRUE(main->isVisible());
  // The new list is not just added to the main window's box but also chosen there.
  EXPECT_EQ(child<QComboBox>(main.get(), "IncListBox")->currentText(), "screened.inc");
}

TEST_F(LibraryScreenWindow, ASavedScreenRunsAgainInOneClick) {
  LibraryScreenPanel* p = open();
  child<QLineEdit>(p, "fieldChange1mMin")->setText("0");
  child<QComboBox>(p, "fieldAboveMa")->setCurrentText("20");
  ASSERT_TRUE(counted(p));
  const std::vector<std::string> first = p->matches();
  prompter.answers.push_back("rising");
  // The box is ticked while the screen is saved and unticked right after, so a tick seen later can
  // only come from the saved screen.
  child<QCheckBox>(p, "checkScreenAfterDownload")->setChecked(true);
  QTest::mouseClick(child<QPushButton>(p, "buttonSaveScreen"), Qt::LeftButton);
  child<QCheckBox>(p, "checkScreenAfterDownload")->setChecked(false);
  auto* saved = child<QListWidget>(p, "listSavedScreens");
  ASSERT_EQ(saved->count(), 1);
  EXPECT_EQ(saved->item(0)->text(), "rising");

  QTest::mouseClick(child<QPushButton>(p, "buttonClearScreen"), Qt::LeftButton);
  // Clearing first shows that the values seen after the click are restored ones and not left over.
  EXPECT_TRUE(child<QLineEdit>(p, "fieldChange1mMin")->text().isEmpty());
  const QRect row = saved->visualItemRect(saved->item(0));
  // visualItemRect is given in the coordinates of the viewport, so the click goes there and not to
  // the list itself.
  QTest::mouseClick(saved->viewport(), Qt::LeftButton, {}, row.center());
  EXPECT_EQ(child<QLineEdit>(p, "fieldChange1mMin")->text(), "0");
  EXPECT_EQ(child<QComboBox>(p, "fieldAboveMa")->currentText(), "20");
  EXPECT_TRUE(child<QCheckBox>(p, "checkScreenAfterDownload")->isChecked());
  EXPECT_TRUE(p->counting());  // at once, without the pause
  ASSERT_TRUE(counted(p));
  // The restored screen must find the same stocks in the same order as before it was saved.
  EXPECT_EQ(p->matches(), first);
}

}  // namespace
}  // namespace zv
