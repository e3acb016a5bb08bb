// The company database from the main window: the information panel, "Compute EPS Rank",
// "Compute RS Rank" and a rank scan on the sample library.
#include <gtest/gtest.h>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QThread>

#include <functional>

#include "company/stock_data_store.h"
#include "desktop/main_window.h"
#include "support/main_window_support.h"
#include "support/qt_test_support.h"
#include "support/scripted_prompter.h"
#include "support/test_http_server.h"
#include "support/test_support.h"
#include "tools/sample_library.h"

namespace zv {
namespace {

using test::readFile;
using test::ScriptedPrompter;
using test::TempDir;

// Drives the main window over a generated library of twelve stocks in a temporary directory and
// compares what its panel shows with what the session's stock data store holds. A test first
// arranges its files and then calls start(), since the window opens the company database while
// starting. Menu actions are triggered by their object names, and a run has to be waited for
// through runInProgress() before its results are read. The prompter supplies the answers to
// dialogs and lives in the fixture, so it outlasts the window that holds its address.
class CompanyWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SampleLibraryOptions options;
    options.stockCount = 12;
    std::string error;
    // A fatal failure in SetUp keeps the test body from running, so no window starts on a
    // half-made library.
    ASSERT_TRUE(generateSampleLibrary(dir.path(), options, &error)) << error;
  }
  // Left to the tests instead of SetUp, so that they can replace or remove the database file
  // before the window opens it.
  std::unique_ptr<MainFrm> start() { return test::startMainWindow(dir / "zorvanes.ini", &prompter); }
  // The name must belong to an existing line edit: findChild gives null for an unknown name, and
  // the result is used unchecked.
  static QString field(MainFrm& w, const char* name) { return w.findChild<QLineEdit*>(name)->text(); }
  // The assertion needs a function returning void, and its failure leaves this helper alone: the
  // calling test goes on with the action not triggered.
  static void trigger(MainFrm& w, const char* action) {
    QAction* a = w.findChild<QAction*>(action);
    ASSERT_NE(a, nullptr) << action;
    a->trigger();
  }

  TempDir dir;
  ScriptedPrompter prompter;
};

TEST_F(CompanyWindowTest, RanksFillThePanelAndTheTopEPSScanSavesAList) {
  auto w = start();
  ASSERT_TRUE(w->session().stockData.available());
  const std::string first = sampleSymbol(0);
  // The panel shows the first symbol's row.
  std::string summary, industry, exchange, name;
  double rsRank = 0, epsRank = 0;
  // The results come back through the reference arguments. The same variables are used again after
  // each run, so a value must be read before the next call replaces it.
  w->session().stockData.GetStockData(first, summary, rsRank, epsRank, industry, exchange, name);
  EXPECT_EQ(w->findChild<QLabel*>("companyName")->text().toStdString(), name);
  EXPECT_EQ(field(*w, "Exchange").toStdString(), exchange);
  // Zero before the run is what makes the later check for a rank above zero show that the run
  // wrote it.
  EXPECT_EQ(field(*w, "EPSRank"), "0");

  trigger(*w, "computeEPSRankMnuItem");
  // The action returns while the run is still going, so the store and the panel are read once it
  // has ended.
  ASSERT_TRUE(test::waitUntil([&] { return !w->runInProgress(); }));
  w->session().stockData.GetStockData(first, summary, rsRank, epsRank, industry, exchange, name);
  EXPECT_GT(epsRank, 0);
  // The cast drops a fraction: a rank of 87.6 would have to show as 87.
  EXPECT_EQ(field(*w, "EPSRank").toStdString(), std::to_string(static_cast<int>(epsRank)));

  trigger(*w, "computeRSRankMnuItem");
  ASSERT_TRUE(test::waitUntil([&] { return !w->runInProgress(); }));
  w->session().stockData.GetStockData(first, summary, rsRank, epsRank, industry, exchange, name);
  EXPECT_GT(rsRank, 0);
  EXPECT_EQ(field(*w, "RSRank").toStdString(), std::to_string(static_cast<int>(rsRank)));

  const auto saved = dir / "watchlists" / "TopEPSRank.inc";
  // Queued before the trigger, because the scan asks for its file name while the action is being
  // handled.
  prompter.saveAnswers = {saved.string()};
  trigger(*w, "topEPSRankScanMnu");
  ASSERT_EQ(prompter.saveRequests.size(), 1u);
  EXPECT_EQ(prompter.saveRequests[0].fileName, "TopEPSRank");
  std::string expected;
  w->session().stockData.EPSRankScan(w->session().config.epsRankScanPercentage, expected);
  // Without this check an empty scan and an empty file would compare equal and prove nothing.
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(readFile(saved), expected);
  EXPECT_EQ(w->findChild<QComboBox*>("IncListBox")->findText("TopEPSRank.inc") >= 0, true);
}

TEST_F(CompanyWindowTest, ForeignDatabaseFileIsReportedOnceAndKept) {
  const auto file = dir / "watchlists" / "stockdata.mdb";
  // The explicit length is needed because the text starts with a zero byte, where a plain C string
  // would end.
  const std::string foreign = std::string("\x00\x01\x00\x00Another Engine!", 19) + std::string(500, 'j');
  test::writeFile(file, foreign);
  auto w = start();
  EXPECT_FALSE(w->session().stockData.available());
  EXPECT_NE(w->findChild<QLabel*>("statusMessage")->text().indexOf("without company data"), -1);
  EXPECT_EQ(w->findChild<QPlainTextEdit*>("stockSummary")->toPlainText(), "Not yet downloaded");
  trigger(*w, "computeEPSRankMnuItem");
  // Without an available store the action must start no run, and the file must keep its bytes.
  EXPECT_FALSE(w->runInProgress());
  EXPECT_EQ(readFile(file), foreign);
}

TEST_F(CompanyWindowTest, DownloadCompanyDataFillsThePanelFromTheServices) {
  std::filesystem::remove(dir / "watchlists" / kStockDataFileName);  // no stored names: every stock is fetched
  test::TestHttpServer server(100, std::chrono::seconds(30));
  server.server().Get("/d/quotes.csv", [](const httplib::Request& req, httplib::Response& res) {
    // The symbol is part of the name, so a mixed-up answer would show. The entity &amp; has to
    // arrive in the panel as a plain &.
    res.set_content("\"" + req.get_param_value("s") + " &amp; Partners\",\"NYSE\",1.5,2,2.5\r\n", "text/plain");
  });
  server.server().Get("/q/pr", [](const httplib::Request& req, httplib::Response& res) {
    // The index has no business summary: its row is stored with the name and no summary.
    if (req.get_param_value("s") == "^ixic")
      res.set_content("<html>no markers</html>", "text/html");
    else
      res.set_content("MULTEX ABRIDGED BUSINESS SUMMARY<tr><td>Makes things.</td></tr>View Key Statistics",
                      "text/html");
  });
  const std::string base = server.start();
  auto w = start();
  w->session().config.quoteServiceAddress = base;
  w->session().config.profilePageAddress = base;
  EXPECT_EQ(w->findChild<QPlainTextEdit*>("stockSummary")->toPlainText(), "Not yet downloaded");
  trigger(*w, "downloadCompanyDataMnuItem");
  // Checked straight after the trigger, while the download is under way: the rank action stays
  // disabled until the run ends.
  EXPECT_TRUE(w->runInProgress());
  EXPECT_FALSE(w->findChild<QAction*>("computeEPSRankMnuItem")->isEnabled());
  ASSERT_TRUE(test::waitUntil([&] { return !w->runInProgress(); }));
  EXPECT_EQ(server.requests(), 2 * 13);  // twelve stocks and the index, two requests each
  EXPECT_EQ(w->findChild<QLabel*>("companyName")->text().toStdString(), sampleSymbol(0) + " & Partners");
  EXPECT_EQ(field(*w, "Exchange"), "NYSE");
  EXPECT_EQ(w->findChild<QPlainTextEdit*>("stockSummary")->toPlainText(), "Makes things.");
  // The index counts as downloaded although its page had no summary, so 13 succeed and none fail.
  EXPECT_EQ(w->findChild<QLabel*>("statusMessage")->text(), "13 stocks downloaded, 0 failed");
  const auto index = w->session().stockData.record("^ixic");
  ASSERT_TRUE(index);
  EXPECT_EQ(index->name, "^ixic & Partners");
  // The description is stored as an empty text, which differs from a record that has no
  // description at all.
  EXPECT_EQ(index->description, "");
}

}  // namespace
}  // namespace zv
