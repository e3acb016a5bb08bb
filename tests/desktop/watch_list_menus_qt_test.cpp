// The Watch Lists menu's own lists: a new list, the stock on screen added or removed, the box of
// a new list as the user fills it.
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "desktop/main_window.h"
#include "desktop/prompter_qt.h"
#include "support/hot_list.h"
#include "support/main_window_support.h"
#include "support/qt_test_support.h"
#include "support/scripted_prompter.h"

namespace zv {
namespace {

using namespace test::hot_list;
using test::child;
using test::readFile;
using test::writeFile;

class WatchListMenus : public ::testing::Test {
 protected:
  test::DesktopLibrary lib;
  test::ScriptedPrompter prompter;

  void SetUp() override {
    writeFile(lib.data / "AAA.txt", test::swingingPriceFile(60, 50));
    writeFile(lib.data / "BBB.txt", test::swingingPriceFile(60, 20));
    writeFile(lib.data / "^ixic.txt", test::swingingPriceFile(100, 2000));
    writeFile(lib.lists / "mine.inc", "AAA\r\n");
  }
  static void menu(MainFrm& w, const char* item) { child<QAction>(w, item)->trigger(); }
  static QString status(MainFrm& w) { return child<QLabel>(w, "statusMessage")->text(); }
  static QStringList rows(MainFrm& w) {
    QStringList symbols;
    auto* hot = hotList(w);
    for (int i = 0; i < rowCountOf(hot); ++i) symbols << QString::fromStdString(textAt(hot, i));
    return symbols;
  }
};

TEST_F(WatchListMenus, ANewListOpensWithItsSymbols) {
  auto w = test::startMainWindow(lib.settings, &prompter);
  prompter.answers = {"tech", "bbb, AAA\nNOPE  BBB"};
  menu(*w, "newWatchListMnuItem");
  EXPECT_EQ(prompter.asked, (std::vector<std::string>{"New Watch List", "New Watch List"}));
  // In upper case, and a symbol without a price file is named.
  EXPECT_EQ(readFile(lib.lists / "tech.inc"), "BBB\r\nAAA\r\nNOPE\r\n");
  EXPECT_EQ(child<QComboBox>(*w, "IncListBox")->currentText(), "tech.inc");
  EXPECT_EQ(rows(*w), (QStringList{"BBB", "AAA", "NOPE"}));
  EXPECT_EQ(w->context().stock.series.stockSymbol, "BBB");
  EXPECT_EQ(status(*w).toStdString(), "Created tech with BBB, AAA, NOPE (3 symbols); no price file yet for NOPE");

  // A name taken, a symbol that cannot name a file, no name: nothing is written.
  prompter.answers = {"mine", "CCC"};
  menu(*w, "newWatchListMnuItem");
  ASSERT_EQ(prompter.errors.size(), 1u);
  EXPECT_NE(prompter.errors[0].second.find("mine.inc\" already exists"), std::string::npos);
  EXPECT_EQ(readFile(lib.lists / "mine.inc"), "AAA\r\n");
  prompter.answers = {"odd", "A ../b"};
  menu(*w, "newWatchListMnuItem");
  ASSERT_EQ(prompter.errors.size(), 2u);
  EXPECT_FALSE(std::filesystem::exists(lib.lists / "odd.inc"));
  prompter.answers = {"  ", "A"};
  menu(*w, "newWatchListMnuItem");
  EXPECT_EQ(status(*w), "No watch list name entered");
  EXPECT_EQ(child<QComboBox>(*w, "IncListBox")->count(), 2);
}

TEST_F(WatchListMenus, TheStockOnScreenIsAddedToAListOrRemovedFromTheCurrentOne) {
  writeFile(lib.lists / "all.inc", "AAA\r\nBBB\r\nGONE\r\n");
  auto w = test::startMainWindow(lib.settings, &prompter);
  ASSERT_EQ(child<QComboBox>(*w, "IncListBox")->currentText(), "all.inc");
  setCurrentRowOf(hotList(*w), 1);
  ASSERT_EQ(w->context().stock.series.stockSymbol, "BBB");

  prompter.answers = {"mine"};
  menu(*w, "addToWatchListMnuItem");
  EXPECT_EQ(readFile(lib.lists / "mine.inc"), "AAA\r\nBBB\r\n");
  EXPECT_EQ(status(*w), "Added BBB to mine (2 symbols)");
  EXPECT_EQ(child<QComboBox>(*w, "IncListBox")->currentText(), "all.inc");
  prompter.answers = {"later.inc"};  // a new name makes a list the drop-down offers
  menu(*w, "addToWatchListMnuItem");
  EXPECT_EQ(readFile(lib.lists / "later.inc"), "BBB\r\n");
  EXPECT_NE(child<QComboBox>(*w, "IncListBox")->findText("later.inc"), -1);
  EXPECT_EQ(child<QComboBox>(*w, "IncListBox")->currentText(), "all.inc");

  menu(*w, "removeFromWatchListMnuItem");
  EXPECT_EQ(readFile(lib.lists / "all.inc"), "AAA\r\nGONE\r\n");
  EXPECT_EQ(rows(*w), (QStringList{"AAA", "GONE"}));
  EXPECT_EQ(w->context().stock.series.stockSymbol, "BBB");  // still on screen
  EXPECT_EQ(status(*w), "Removed BBB from all (2 symbols)");

  // A symbol without a price file can go too: it is what the notice names.
  setCurrentRowOf(hotList(*w), 1);
  ASSERT_FALSE(w->session().dataLoaded());
  menu(*w, "removeFromWatchListMnuItem");
  EXPECT_EQ(readFile(lib.lists / "all.inc"), "AAA\r\n");
  EXPECT_TRUE(prompter.errors.empty());
}

// The box itself: OK waits for a name; the symbols may be pasted over several lines.
TEST(NewWatchListBox, GivesTheNameAndTheSymbolsTyped) {
  QWidget parent;
  QtPrompter prompter(&parent);
  bool seen = false;
  // askNewWatchList does not return until the box closes, so the typing is queued beforehand and
  // runs inside the box's own event loop.
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr);
    seen = true;
    QPushButton* ok = box->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    EXPECT_FALSE(ok->isEnabled());
    box->findChild<QLineEdit*>("newWatchListName")->setText("growth");
    box->findChild<QPlainTextEdit*>("newWatchListSymbols")->setPlainText("AAPL\nMSFT, IBM");
    // Clicking a disabled button would do nothing and leave the box open.
    ASSERT_TRUE(ok->isEnabled());
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  const auto answer = prompter.askNewWatchList("New Watch List");
  EXPECT_TRUE(seen);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->name, "growth");
  // The symbols come back as typed; splitting them is left to whoever asked.
  EXPECT_EQ(answer->symbols, "AAPL\nMSFT, IBM");
}

// The Jump To box: Enter on a prefix takes the completion shown at once; a symbol typed in full
// stays as typed.
TEST(SymbolBox, TheFirstEnterTakesTheCompletionShown) {
  QWidget parent;
  QtPrompter prompter(&parent);
  const std::pair<const char*, const char*> cases[] = {{"cc", "CCC"}, {"AA", "AA"}, {"zz", "zz"}};
  for (const auto& [typed, answer] : cases) {
    SCOPED_TRACE(typed);
    QTimer::singleShot(0, [typed = typed] {
      QWidget* box = QApplication::activeModalWidget();
      ASSERT_NE(box, nullptr);
      auto* edit = box->findChild<QLineEdit*>("symbolEdit");
      QTest::keyClicks(edit, typed);
      QTest::keyClick(edit, Qt::Key_Return);
    });
    const auto got = prompter.askSymbol("Jump to ...", "Enter the Stock Symbol", {"AAA", "AA", "CCC", "CCD"});
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, answer);
  }
}

}  // namespace
}  // namespace zv
