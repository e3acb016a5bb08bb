// The boolean-operations window driven through its buttons, on a watch-list folder in a temp folder.
#include "desktop/boolean_window.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "support/qt_test_support.h"
#include "support/scripted_prompter.h"
#include "support/test_support.h"

namespace zv {
namespace {

using test::child;
using test::readFile;
using test::ScriptedPrompter;
using test::TempDir;
using test::writeFile;

// Drives the boolean-operations window through real mouse clicks and checks the result in three
// places: the widgets, the files in the temp folder and the messages caught by the prompter. Each
// test writes the record file it needs, opens the window, fills in the form and clicks. The two
// starting lists share only MSFT, so union, intersect and difference each give a different result.
// Tests also rewrite the record file behind an open window, to see whether it follows the file or
// its own copy.
class BooleanWindowTest : public ::testing::Test {
 protected:
  TempDir dir;
  ScriptedPrompter prompter;
  // Counts calls of the window's callback. The tests expect one call per click that wrote lists,
  // not one per list.
  int mainRefreshes = 0;

  void SetUp() override {
    writeFile(dir / "growth.inc", "MSFT\r\nNVDA\r\n");
    writeFile(dir / "tech.inc", "AAPL\r\nMSFT\r\nIBM\r\n");
  }
  std::unique_ptr<BooleanFrm> open() {
    // The callback captures the fixture, so the window must not outlive it; tests keep the window
    // in a local, which is destroyed first.
    auto w = std::make_unique<BooleanFrm>(dir.path(), prompter, [this] { ++mainRefreshes; });
    w->show();
    return w;
  }
  static void click(QWidget& w, const char* name) { QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton); }
  static QString panel(QWidget& w, int n) {
    return child<QLabel>(w, n == 1 ? "StatusBar1Panel1" : "StatusBar1Panel2")->text();
  }
  static QString selected(QWidget& w, const char* name) { return child<QComboBox>(w, name)->currentText(); }
  // Only fills in the form; no record or list changes until a button is clicked. A non-editable
  // QComboBox ignores text that matches none of its items, so a misspelt list name would leave the
  // earlier selection standing.
  static void show(QWidget& w, const char* first, const char* op, const char* second, const char* result) {
    child<QComboBox>(w, "firstList")->setCurrentText(first);
    child<QComboBox>(w, "operation")->setCurrentText(op);
    child<QComboBox>(w, "secondList")->setCurrentText(second);
    child<QLineEdit>(w, "resInc")->setText(result);
  }
};

TEST_F(BooleanWindowTest, FirstOpeningWithoutTheFile) {
  {
    // The inner block destroys the window before the file check below, so a write made during
    // destruction would be noticed too.
    auto w = open();
    EXPECT_EQ(w->windowTitle(), "Boolean Operations");
    EXPECT_EQ(panel(*w, 1), " Edit data and add a new record by clicking Add");
    EXPECT_EQ(panel(*w, 2), " Empty boolean data file");
    auto* first = child<QComboBox>(*w, "firstList");
    ASSERT_EQ(first->count(), 2);
    EXPECT_EQ(first->itemText(1), "tech.inc");
    EXPECT_EQ(selected(*w, "firstList"), "growth.inc");
    EXPECT_EQ(selected(*w, "secondList"), "growth.inc");
    EXPECT_EQ(selected(*w, "operation"), "union");
    EXPECT_EQ(child<QLabel>(*w, "Label1")->text(), "=");
    test::expectUniqueAccessKeys(*w);
    click(*w, "addRecBtn");  // no result name: nothing added
    click(*w, "runRecBtn");  // nor run
    EXPECT_EQ(w->records().totalRecords, 0);
    // An empty result name is refused silently, whereas a bad name or a missing folder is reported
    // through the prompter.
    EXPECT_TRUE(prompter.errors.empty());
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "booldb.dat"));  // a window that only looks writes nothing
}

TEST_F(BooleanWindowTest, ChangesGoOverOtherRunsRecordsAndRunMakesOnlyWatchLists) {
  writeFile(dir / "booldb.dat", "tech.inc:union:growth.inc:r1.inc\r\n");
  writeFile(dir / "stockdata.mdb", "the company database");
  auto w = open();
  // Another run adds a record while the window is open: the window's add keeps it, and its close
  // writes nothing over it.
  writeFile(dir / "booldb.dat", "tech.inc:union:growth.inc:r1.inc\r\ntech.inc:difference:growth.inc:other.inc\r\n");
  show(*w, "growth.inc", "intersect", "tech.inc", "gr_and_rg");
  click(*w, "addRecBtn");
  // The new record goes after the other run's record, and the typed "gr_and_rg" is stored with
  // ".inc" added.
  EXPECT_EQ(readFile(dir / "booldb.dat"),
            "tech.inc:union:growth.inc:r1.inc\r\ntech.inc:difference:growth.inc:other.inc\r\n"
            "growth.inc:intersect:tech.inc:gr_and_rg.inc\r\n");
  EXPECT_EQ(panel(*w, 2), " Records in file 3");
  show(*w, "growth.inc", "intersect", "tech.inc", "gr_and_rg");  // (the add shows record 1 again)
  click(*w, "runRecBtn");                                        // the shown name, ".inc" added
  EXPECT_EQ(readFile(dir / "gr_and_rg.inc"), "MSFT\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "gr_and_rg"));

  show(*w, "tech.inc", "union", "growth.inc", "stockdata.mdb");
  click(*w, "runRecBtn");
  // Stops the test here if no error came, since the next line indexes the first one.
  ASSERT_EQ(prompter.errors.size(), 1u);
  EXPECT_NE(prompter.errors[0].second.find("is not a watch list"), std::string::npos) << prompter.errors[0].second;
  EXPECT_EQ(readFile(dir / "stockdata.mdb"), "the company database");
  // Text that matches none of the window's records: if closing or destroying it saved its own
  // copy, this content would be lost.
  writeFile(dir / "booldb.dat", "later\r\n");
  w->close();
  w.reset();
  EXPECT_EQ(readFile(dir / "booldb.dat"), "later\r\n");
}

TEST_F(BooleanWindowTest, AddBrowseAndDelete) {
  writeFile(dir / "booldb.dat", "tech.inc:union:growth.inc:r1.inc\r\nTECH.INC:intersect:growth.inc:r2.inc\r\n");
  auto w = open();
  EXPECT_EQ(panel(*w, 1), " Currently Viewing Record #1");
  EXPECT_EQ(panel(*w, 2), " Records in file 2");
  click(*w, "goLeftBtn");  // on the first: stays
  EXPECT_EQ(panel(*w, 1), " Currently Viewing Record #1");
  click(*w, "goRightBtn");
  EXPECT_EQ(selected(*w, "firstList"), "tech.inc");  // TECH.INC, letter case ignored
  EXPECT_EQ(selected(*w, "operation"), "intersect");
  EXPECT_EQ(child<QLineEdit>(*w, "resInc")->text(), "r2.inc");

  show(*w, "growth.inc", "difference", "tech.inc", "r3.inc");  // while viewing record 2
  click(*w, "addRecBtn");
  // The add appends at the end but leaves the view on record 2, so the typed values give way to
  // that record's own.
  EXPECT_EQ(panel(*w, 1), " Currently Viewing Record #2");
  EXPECT_EQ(panel(*w, 2), " Records in file 3");
  EXPECT_EQ(child<QLineEdit>(*w, "resInc")->text(), "r2.inc");  // record 2 still shown
  EXPECT_EQ(readFile(dir / "booldb.dat"),
            "tech.inc:union:growth.inc:r1.inc\r\nTECH.INC:intersect:growth.inc:r2.inc\r\n"
            "growth.inc:difference:tech.inc:r3.inc\r\n");
  click(*w, "goRightBtn");
  click(*w, "goRightBtn");  // on the last: stays
  EXPECT_EQ(panel(*w, 1), " Currently Viewing Record #3");

  // Deleting the last record shows the new last one: the window follows the file, which is
  // not empty.
  click(*w, "delRecBtn");
  EXPECT_EQ(panel(*w, 1), " Currently Viewing Record #2");
  EXPECT_EQ(panel(*w, 2), " Records in file 2");
  EXPECT_EQ(child<QLineEdit>(*w, "resInc")->text(), "r2.inc");
  // Two records are left, so these two clicks empty the file and bring back the panel text of a
  // window opened without records.
  click(*w, "delRecBtn");
  click(*w, "delRecBtn");
  EXPECT_EQ(panel(*w, 2), " Empty boolean data file");
  EXPECT_EQ(readFile(dir / "booldb.dat"), "");
  writeFile(dir / "booldb.dat", "tech.inc:union:growth.inc:r1.inc\r\nTECH.INC:intersect:growth.inc:r2.inc\r\n");
  // The new window is built before the assignment destroys the old one, so the file has to be
  // rewritten before this line.
  w = open();

  // The name leads out of the watch-list folder, so the add is refused with a message and the
  // count stays at 2.
  show(*w, "tech.inc", "union", "growth.inc", "../outside.inc");
  click(*w, "addRecBtn");
  ASSERT_EQ(prompter.errors.size(), 1u);
  EXPECT_NE(prompter.errors[0].second.find("not added"), std::string::npos);
  EXPECT_EQ(w->records().totalRecords, 2);
}

TEST_F(BooleanWindowTest, RunTheShownCombinationAndRunAll) {
  // Records 1 and 2 form a chain: both.inc does not exist until record 1 has run. Record 3 cannot
  // be parsed and record 4 names a missing list, so Run All has two records to run and two to
  // skip.
  writeFile(dir / "booldb.dat",
            "tech.inc:intersect:growth.inc:both.inc\r\n"
            "both.inc:union:tech.inc:all.inc\r\n"
            "damaged line\r\n"
            "all.inc:difference:gone.inc:never.inc\r\n");
  auto w = open();
  // No stored record names rest.inc, so this shows that Run takes the form's values. AAPL, MSFT,
  // IBM less MSFT and NVDA leaves AAPL and IBM, in the first list's order.
  show(*w, "tech.inc", "difference", "growth.inc", "rest.inc");
  click(*w, "runRecBtn");
  EXPECT_EQ(readFile(dir / "rest.inc"), "AAPL\r\nIBM\r\n");
  EXPECT_EQ(mainRefreshes, 1);
  EXPECT_EQ(child<QLabel>(*w, "runResult")->text(), "Wrote rest.inc with 2 symbols");

  click(*w, "goRightBtn");
  click(*w, "goRightBtn");
  EXPECT_FALSE(child<QLabel>(*w, "damagedRecord")->isHidden());
  click(*w, "goLeftBtn");  // record 2
  EXPECT_TRUE(child<QLabel>(*w, "damagedRecord")->isHidden());
  click(*w, "runAllBtn");
  EXPECT_EQ(readFile(dir / "both.inc"), "MSFT\r\n");
  // Union keeps the first list's order and then adds what is new from the second: MSFT, then AAPL
  // and IBM, with MSFT not repeated.
  EXPECT_EQ(readFile(dir / "all.inc"), "MSFT\r\nAAPL\r\nIBM\r\n");  // record 1's result, read when record 2 ran
  EXPECT_FALSE(std::filesystem::exists(dir / "never.inc"));
  // The position counts from 0, so 1 is the record shown as #2: Run All does not move the view.
  EXPECT_EQ(w->records().currPos, 1);
  EXPECT_EQ(panel(*w, 1), " Currently Viewing Record #2");
  // One refresh came from the single run and one from Run All, although the latter wrote two
  // lists.
  EXPECT_EQ(mainRefreshes, 2);
  EXPECT_EQ(child<QLabel>(*w, "runResult")->text(), "Ran 2 records, skipped 2");
  // Both skipped records are gathered into one message, each with its number and reason, rather
  // than one message apiece.
  ASSERT_EQ(prompter.errors.size(), 1u);
  EXPECT_EQ(prompter.errors[0].first, "Run All");
  EXPECT_NE(prompter.errors[0].second.find("#3 \"damaged line\""), std::string::npos) << prompter.errors[0].second;
  EXPECT_NE(prompter.errors[0].second.find("#4 "), std::string::npos);
  EXPECT_NE(prompter.errors[0].second.find("gone.inc does not exist"), std::string::npos);
}

// Run asks before it replaces a list that exists, whatever its letter case: No keeps it.
TEST_F(BooleanWindowTest, RunAsksBeforeReplacingAWatchList) {
  writeFile(dir / "Mine.inc", "HAND\r\nMADE\r\n");
  auto w = open();
  // "mine" becomes mine.inc and matches Mine.inc; the question and the result text use the name as
  // it stands on disk.
  show(*w, "tech.inc", "intersect", "growth.inc", "mine");
  prompter.confirmAnswers = {false};
  click(*w, "runRecBtn");
  ASSERT_EQ(prompter.confirmTexts.size(), 1u);
  EXPECT_EQ(prompter.confirmTexts[0], "The watch list Mine.inc already exists. Replace it?");
  EXPECT_EQ(readFile(dir / "Mine.inc"), "HAND\r\nMADE\r\n");
  EXPECT_EQ(child<QLabel>(*w, "runResult")->text(), "Not run: Mine.inc is kept as it was");
  prompter.confirmAnswers = {true};
  click(*w, "runRecBtn");
  EXPECT_EQ(readFile(dir / "Mine.inc"), "MSFT\r\n");
  show(*w, "tech.inc", "intersect", "growth.inc", "new");  // a new list is not asked about
  click(*w, "runRecBtn");
  // The two questions are the refused run and the accepted one; the run to new.inc added none.
  EXPECT_EQ(prompter.confirmTexts.size(), 2u);
  EXPECT_EQ(readFile(dir / "new.inc"), "MSFT\r\n");
}

TEST_F(BooleanWindowTest, WithoutAWatchListFolderNothingIsReadOrWritten) {
  const auto cwd = std::filesystem::current_path();
  // Makes the temp folder the working directory, so that an empty folder path wrongly used as a
  // relative one would leave its files where the checks below look.
  std::filesystem::current_path(dir.path());
  {
    BooleanFrm w({}, prompter, [] {});
    ASSERT_EQ(prompter.errors.size(), 1u);
    show(w, "", "union", "", "out.inc");
    click(w, "addRecBtn");  // no list to name: refused
    click(w, "runRecBtn");
    EXPECT_EQ(w.records().totalRecords, 0);
  }
  // The working directory belongs to the whole process, so it is put back for the tests that
  // follow.
  std::filesystem::current_path(cwd);
  // One error from opening without a folder, one from the add and one from the run.
  EXPECT_EQ(prompter.errors.size(), 3u);
  EXPECT_FALSE(std::filesystem::exists(dir / "booldb.dat"));
  EXPECT_FALSE(std::filesystem::exists(dir / "out.inc"));
}

}  // namespace
}  // namespace zv
