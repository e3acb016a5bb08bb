// The desktop's import: its box of choices, and the message that offers the report of the rows
// left out.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "desktop/download_window.h"
#include "desktop/prompter_qt.h"
#include "settings/config.h"
#include "support/scripted_prompter.h"
#include "support/test_support.h"

namespace zv {
namespace {

using test::readFile;
using test::ScriptedPrompter;
using test::TempDir;
using test::writeFile;

// Tests the import from two sides: the real Qt box is operated while it is open, and the import
// itself runs on scripted answers with files in a temporary directory. Answers are queued before
// the call that uses them, as both the box and the import finish before they return. The imported
// symbols, the prompter's messages and the written files then show how the choices were applied.
TEST(ImportChoicesBox, GivesTheReplaceCheckAndTheDecimalMark) {
  QWidget parent;
  QtPrompter prompter(&parent);
  // askImportChoices does not return while the box is open, so the clicks are scheduled beforehand
  // and run in the box's own event loop.
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr);
    box->findChild<QCheckBox*>("importReplace")->setChecked(true);
    box->findChild<QComboBox*>("importDecimalMark")->setCurrentIndex(2);
    QTest::mouseClick(box->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
  });
  const auto choices = prompter.askImportChoices("Import Price Files", 2);
  // The result is empty for a cancelled box, so it is checked before it is read.
  ASSERT_TRUE(choices);
  EXPECT_TRUE(choices->replace);
  EXPECT_EQ(choices->decimalMark, ',');
}

struct ImportDialogTest : ::testing::Test {
  TempDir dir;
  Config config;
  ScriptedPrompter prompter;
  void SetUp() override {
    config.stockFilePath = (dir / "data").string();
    config.incFilePath = (dir / "lists").string();
    // Only the list folder is made here. The folder for price data does not exist yet, and the
    // import has to create it.
    std::filesystem::create_directories(dir / "lists");
  }
  // Queues one chosen file and runs the import, returning the symbols it imported. Choices for the
  // box or a confirmation must be queued by the caller beforehand.
  std::vector<std::string> import(const std::string& file) {
    prompter.openFilesAnswers.push_back({(dir / file).string()});
    return importPriceFilesDialog(config, prompter, nullptr);
  }
};

TEST_F(ImportDialogTest, TheChoicesOfTheBoxAreTheImports) {
  // The value can be read two ways: 181.990 is about 182 with a decimal point, but 181990 when the
  // dot groups thousands.
  writeFile(dir / "QZAR.csv", "Date;Close\n2024-01-02;181.990\n");
  EXPECT_TRUE(import("QZAR.csv").empty());  // the mark left open: refused, and the way out named
  ASSERT_EQ(prompter.errors.size(), 1u);
  EXPECT_NE(prompter.errors[0].second.find("choose the decimal mark in the import's box"), std::string::npos)
      << prompter.errors[0].second;
  prompter.importChoicesAnswers.push_back(ImportChoices{false, ','});
  EXPECT_EQ(import("QZAR.csv"), std::vector<std::string>{"QZAR"});
  // With the comma as decimal mark the dot separates thousands, so 181.990 is stored as 181990.
  EXPECT_NE(readFile(dir / "data" / "QZAR.txt").find("2024-01-02,181990,"), std::string::npos);
  // Merged by default; with the box's Replace the file is the import's alone.
  writeFile(dir / "QZAR.csv", "Date;Close\n2024-01-03;181.990\n");
  prompter.importChoicesAnswers.push_back(ImportChoices{false, ','});
  import("QZAR.csv");
  // The file held 2 January and the import brings 3 January: one new day, none replaced, two in
  // all.
  EXPECT_EQ(prompter.informs.back().second, "QZAR: 1 day imported (1 new, 0 replaced), 2 days in the file\n");
  prompter.importChoicesAnswers.push_back(ImportChoices{true, ','});
  import("QZAR.csv");
  EXPECT_EQ(prompter.informs.back().second, "QZAR: 1 day imported, replacing the file\n");
  // A cancelled box imports nothing.
  prompter.importChoicesAnswers.push_back(std::nullopt);
  // An empty choice stands for Cancel, and no symbol comes back.
  EXPECT_TRUE(import("QZAR.csv").empty());
}

TEST_F(ImportDialogTest, TheMessageOffersTheReportOfEveryRowLeftOut) {
  std::string csv = "Date,Close\n";
  // Nineteen good rows, 10 to 28 February. Starting at 10 keeps the day at two digits without
  // padding.
  for (int day = 10; day <= 28; ++day) csv += "2024-02-" + std::to_string(day) + ",1\n";
  for (int line = 0; line < 6; ++line) csv += "2024-02-30,1\n";
  writeFile(dir / "BZXU.csv", csv);
  prompter.confirmAnswers.push_back(false);
  EXPECT_EQ(import("BZXU.csv"), std::vector<std::string>{"BZXU"});
  ASSERT_EQ(prompter.confirmTexts.size(), 1u);
  EXPECT_NE(prompter.confirmTexts[0].find("and 1 more (every one in"), std::string::npos) << prompter.confirmTexts[0];
  EXPECT_NE(prompter.confirmTexts[0].find("Open the list of every row left out?"), std::string::npos);
  EXPECT_TRUE(prompter.informs.empty());
  // The report is written although the offer to open it was declined.
  EXPECT_NE(readFile(dir / "lists" / "import-left-out-BZXU.txt").find("line 26: Date \"2024-02-30\" is not a date"),
            std::string::npos);
}

}  // namespace
}  // namespace zv
