// The screener window driven as a user would, against a screener on the loopback test server.
#include "desktop/screener_window.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "desktop/main_window.h"
#include "screener/fake_screener.h"
#include "support/main_window_support.h"
#include "support/qt_test_support.h"
#include "support/scripted_prompter.h"
#include "support/test_support.h"

namespace zv {
namespace {

using test::child;
using test::FakeScreener;
using test::fakeSymbol;

// Fetches stock lists through the screener window and checks the progress bar, the messages and
// the .inc file that results. SetUp writes the settings file before it starts the main window,
// because that file leads both folders to the temp folder and both addresses to the fake server.
// open() goes through the menu action and finds the window among the main window's children. A
// request runs on a thread of its own, so the tests start it and then poll with waitFor(), and
// they hold back a page on the server when they need to look at it halfway.
class ScreenerWindowTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  FakeScreener screener;
  test::ScriptedPrompter prompter;
  // Declared last and so destroyed first, while the prompter, the server and the folder it was
  // started with are still there.
  std::unique_ptr<MainFrm> main;

  void SetUp() override {
    test::writeFile(dir / "data" / "^ixic.txt", "Date,Open,High,Low,Close,Volume\r\n2024-06-28,1,1,1,100,0\r\n");
    test::writeFile(dir / "lists" / "alpha.inc", "AAA\r\n");
    test::writeFile(dir / "s.ini", "[Paths]\nStock File Path=" + (dir / "data").string() + "\nInc File Path=" +
                                       (dir / "lists").string() + "\n[Services]\nScreener Address=" + screener.base() +
                                       "\nQuote Page Address=" + screener.base() + "\nRequest Timeout=20\n");
    main = test::startMainWindow(dir / "s.ini", &prompter);
  }

  // The window is made once and kept: a second call after Quit returns the same object with its
  // choices.
  ScreenerWindow* open() {
    main->findChild<QAction*>("screenerMnu")->trigger();
    auto* w = main->findChild<ScreenerWindow*>("formYahooScreener");
    EXPECT_NE(w, nullptr);
    return w;
  }
  // Picks an entry by the exact text shown. findText() gives -1 for an unknown text, and the
  // assertion then leaves this helper only, not the test that called it.
  static void choose(QWidget* w, const char* control, const char* shown) {
    auto* combo = child<QComboBox>(w, control);
    const int at = combo->findText(shown);
    ASSERT_GE(at, 0) << shown;
    combo->setCurrentIndex(at);
  }
  // The bar is a label filled with characters, so its text length is the progress: 0 at the start,
  // 78 when complete.
  static int bars(QWidget* w) { return static_cast<int>(child<QLabel>(w, "labelProgress")->text().size()); }
  // qWaitFor() runs the event loop while it waits, so the window can take in the thread's results.
  // It gives up after 15 seconds and returns false.
  static bool waitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 15000); }
  // Keeps the texts in the order they were shown and drops the titles. Comparing the whole list
  // also catches a message shown twice.
  std::vector<std::string> informed() const {
    std::vector<std::string> texts;
    for (const auto& [title, text] : prompter.informs) texts.push_back(text);
    return texts;
  }
};

TEST_F(ScreenerWindowTest, ControlsCaptionsAndTables) {
  ScreenerWindow* w = open();
  EXPECT_EQ(w->windowTitle(), "Yahoo Screener");
  const std::pair<const char*, const char*> frames[] = {
      {"frameCategory", "Category"},
      {"frameShareData", "Share Data"},
      {"framePerformance", "Performance"},
      {"frameSalesAndProfitability", "Sales and Profitability"},
      {"frameValuationRatios", "Valuation Ratios"},
      {"frameAnalystEstimates", "Analyst Estimates"},
  };
  for (const auto& [name, caption] : frames) EXPECT_EQ(child<QGroupBox>(w, name)->title(), caption);
  QStringList labels;
  for (QLabel* label : w->findChildren<QLabel*>()) labels << label->text();
  for (const char* text :
       {"Industry:", "Index Membership:", "Share Price:", "Avg Share Volume:", "Market Cap:", "Dividend Yield:",
        "1 Yr Stock Perf:", "Beta (Volatility):", "Sales Revenue:", "Profit Margin:", "Price/Earnings Ratio:",
        "Price/Book Ratio:", "Price/Sales Ratio:", "PEG Ratio:", "Est. 1 Yr EPS Growth:", "Est. 5 Yr EPS Growth:",
        "Avg Analyst Rec:", "(1=Buy, 5=Sell)", "Save to file:"})
    EXPECT_TRUE(labels.contains(text)) << text;
  EXPECT_EQ(labels.count("Min"), 4);  // one pair of column labels per frame with Min and Max boxes
  EXPECT_EQ(labels.count("Max"), 4);
  EXPECT_EQ(child<QPushButton>(w, "buttonBrowse")->text(), "...");
  EXPECT_EQ(child<QPushButton>(w, "buttonProcess")->text(), "Process");
  EXPECT_EQ(child<QPushButton>(w, "buttonReset")->text(), "Reset");
  EXPECT_EQ(child<QPushButton>(w, "buttonQuit")->text(), "Quit");
  EXPECT_EQ(child<QLabel>(w, "labelProgressBack")->text(), QString(78, '|'));
  EXPECT_EQ(child<QLabel>(w, "labelProgress")->text(), "");

  // Goes by the criteria table, entry by entry, because a position in a control is used as a
  // position in its table; entries in another order would send the wrong value. The list starts on
  // row 0 and the combos on "Any".
  for (const Criterion& c : screenerCriteria()) {
    QWidget* control = child<QWidget>(w, std::string(c.control).c_str());
    if (auto* list = qobject_cast<QListWidget*>(control)) {
      ASSERT_EQ(list->count(), static_cast<int>(c.table.size()));
      for (int i = 0; i < list->count(); ++i) EXPECT_EQ(list->item(i)->text().toStdString(), c.table[size_t(i)].shown);
      EXPECT_EQ(list->currentRow(), 0);
    } else {
      auto* combo = qobject_cast<QComboBox*>(control);
      ASSERT_NE(combo, nullptr) << c.control;
      EXPECT_FALSE(combo->isEditable()) << c.control;
      ASSERT_EQ(combo->count(), static_cast<int>(c.table.size())) << c.control;
      for (int i = 0; i < combo->count(); ++i) EXPECT_EQ(combo->itemText(i).toStdString(), c.table[size_t(i)].shown);
      EXPECT_EQ(combo->currentText(), "Any");
    }
  }
  // With all controls at their first entry there are no criteria, and the address is empty rather
  // than one without parameters.
  EXPECT_EQ(w->ConstructURL(), "");
}

TEST_F(ScreenerWindowTest, ARequestWritesTheListThatTheMainWindowThenShows) {
  screener.announced = 45;
  screener.slowPage = 1;  // page 2 waits: the window must stay live meanwhile
  ScreenerWindow* w = open();
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(main->isVisible());
  choose(w, "comboIndexMem", "S&P 500");
  choose(w, "comboSharePriceMin", "$5");
  child<QListWidget>(w, "listIndustry")
      ->setCurrentRow(choicePosition(*findCriterion("sc"), "Software & Programming (Technology)"));
  // The parameters come in a fixed order, not in the order chosen: the industry was set last but
  // stands first. Criteria left at "Any" are absent, and the ^ of the index symbol is encoded as
  // %5E.
  EXPECT_EQ(w->ConstructParams(), "sc=softwr&im=%5ESPC&prmin=5&");
  QTest::keyClicks(child<QLineEdit>(w, "textFileName"), "growth");
  QTest::mouseClick(child<QPushButton>(w, "buttonProcess"), Qt::LeftButton);

  // Page 1 read, page 2 on its way: the bar has moved and nothing is written yet.
  ASSERT_TRUE(waitFor([&] { return bars(w) == 27; })) << bars(w);
  EXPECT_TRUE(w->requestRunning());
  EXPECT_FALSE(std::filesystem::exists(dir / "lists" / "growth.inc"));
  w->grab().save(ZORVANES_BINARY_DIR "/screenshot-screener.png");  // for people to look at
  // Lets the held page be answered. It has to come before the next wait, which would otherwise run
  // into its limit.
  screener.release = true;
  ASSERT_TRUE(waitFor([&] { return !w->requestRunning(); }));
  EXPECT_EQ(bars(w), 78);
  // After a first request recorded as 0, the pages start at rows 1, 21 and 41. With 20 rows to a
  // page, the 45 stocks need three, the last holding five.
  EXPECT_EQ(screener.firstRows(), (std::vector<int>{0, 1, 21, 41}));
  const std::string file = (dir / "lists" / "growth.inc").string();
  EXPECT_EQ(informed(), std::vector<std::string>{" 45 stocks were retrieved and written to " + file});
  std::string expected;
  // One symbol to a line in the server's order, each ended by CR LF, the last one too.
  for (int k = 0; k < 45; ++k) expected += fakeSymbol(k) + "\r\n";
  EXPECT_EQ(test::readFile(file), expected);

  QTest::mouseClick(child<QPushButton>(w, "buttonQuit"), Qt::LeftButton);
  EXPECT_FALSE(w->isVisible());
  EXPECT_TRUE(main->isVisible());
  // The main window was started before growth.inc existed, so finding it here shows that the list
  // was read again.
  auto* lists = child<QComboBox>(main.get(), "IncListBox");
  EXPECT_GE(lists->findText("growth.inc"), 0);

  // Opened again: the same choices, name and bar; Reset returns the choices only.
  ASSERT_EQ(open(), w);
  EXPECT_EQ(child<QComboBox>(w, "comboIndexMem")->currentText(), "S&P 500");
  EXPECT_EQ(child<QLineEdit>(w, "textFileName")->text(), "growth");
  EXPECT_EQ(bars(w), 78);
  QTest::mouseClick(child<QPushButton>(w, "buttonReset"), Qt::LeftButton);
  EXPECT_EQ(w->ConstructParams(), "");
  // The bar is emptied along with the choices; only the file name outlives a Reset.
  EXPECT_EQ(bars(w), 0);
  EXPECT_EQ(child<QLineEdit>(w, "textFileName")->text(), "growth");
  w->close();  // the close box shows the main window as Quit does
  EXPECT_TRUE(main->isVisible());
}

TEST_F(ScreenerWindowTest, AnUnrecognisedPageIsReportedOnceAndWritesNothing) {
  screener.announced = 45;
  // Pages count from 0 here, so the first page is good and the second is the one not recognised.
  screener.pageWithoutMarker = 1;
  ScreenerWindow* w = open();
  choose(w, "comboIndexMem", "S&P 500");
  child<QLineEdit>(w, "textFileName")->setText("growth");
  w->buttonProcess();
  ASSERT_TRUE(waitFor([&] { return !w->requestRunning(); }));
  EXPECT_EQ(informed(), std::vector<std::string>{kScreenerUnknownResponseMessage});
  // The bar stays where the good first page left it, and the stocks of that page are not written
  // as a partial list.
  EXPECT_EQ(bars(w), 27);
  EXPECT_FALSE(std::filesystem::exists(dir / "lists" / "growth.inc"));
}

TEST_F(ScreenerWindowTest, MissingNameOrCriteriaAndBrowsing) {
  ScreenerWindow* w = open();
  // Name and criteria are both missing, but only the name is asked for. The second call, with a
  // name, gets as far as the criteria, and neither sends a request.
  w->buttonProcess();
  child<QLineEdit>(w, "textFileName")->setText("growth");
  w->buttonProcess();
  ASSERT_TRUE(waitFor([&] { return !w->requestRunning(); }));
  EXPECT_EQ(informed(), (std::vector<std::string>{kScreenerNoFileNameMessage, kScreenerNoCriteriaMessage}));
  EXPECT_EQ(screener.requests(), 0);

  const std::string chosen = (dir / "lists" / "list.INC").string();
  // One answer for two clicks on the browse button: the second finds none left and counts as
  // cancelled.
  prompter.saveAnswers.push_back(chosen);
  QTest::mouseClick(child<QPushButton>(w, "buttonBrowse"), Qt::LeftButton);
  ASSERT_EQ(prompter.saveRequests.size(), 1u);
  EXPECT_EQ(prompter.saveRequests[0].defaultSuffix, "inc");
  EXPECT_EQ(prompter.saveRequests[0].fileName, "");
  EXPECT_EQ(prompter.saveRequests[0].folder, (dir / "lists").string());
  auto* name = child<QLineEdit>(w, "textFileName");
  // The upper case ending does not count as the suffix: list.INC becomes list.INC.inc.
  EXPECT_EQ(name->text().toStdString(), chosen + ".inc");
  EXPECT_EQ(name->cursorPosition(), name->text().size());
  QTest::mouseClick(child<QPushButton>(w, "buttonBrowse"), Qt::LeftButton);  // cancelled: no change
  EXPECT_EQ(name->text().toStdString(), chosen + ".inc");
}

TEST_F(ScreenerWindowTest, QuitDuringARequestCancelsIt) {
  screener.announced = 45;
  screener.slowPage = 1;
  ScreenerWindow* w = open();
  choose(w, "comboIndexMem", "S&P 500");
  child<QLineEdit>(w, "textFileName")->setText("growth");
  w->buttonProcess();
  // Waits until the first page is in, so that Quit falls while the second is held by the server.
  ASSERT_TRUE(waitFor([&] { return bars(w) == 27; }));
  QTest::mouseClick(child<QPushButton>(w, "buttonQuit"), Qt::LeftButton);
  EXPECT_TRUE(main->isVisible());
  EXPECT_FALSE(w->requestRunning());
  // The held page is never answered; the request ends all the same and writes nothing. Closing
  // the window waits for the request's thread, so no timer guesses when it is over.
  delete w;
  // Delivers anything the thread had queued before it ended, so a late message would be caught by
  // the next check.
  QCoreApplication::processEvents();
  EXPECT_TRUE(prompter.informs.empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "lists" / "growth.inc"));
  // Row 41 was never asked for: the request stopped at the held page.
  EXPECT_EQ(screener.firstRows(), (std::vector<int>{0, 1, 21}));
}

}  // namespace
}  // namespace zv
