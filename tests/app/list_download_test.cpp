/*
 * Runs downloads of whole watch lists against an HTTP server inside the test process, and checks
 * the reports, the counts, the files written and the names stored in the company database. The
 * fixture makes the folders, the server's routes and the request; each test then picks its lists
 * and calls downloadLists. The callbacks of the request append to told, which keeps the order of
 * events. A separate test covers the time rule of the daily download.
 */
#include "app/list_download.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "company/company_fixture.h"
#include "settings/config.h"
#include "support/sqlite_rows.h"
#include "support/test_http_server.h"
#include "support/test_support.h"

namespace zv {
namespace {

using test::TempDir;
using test::TestHttpServer;
using test::writeFile;

// Ten days of prices in the classic layout, newest first.
std::string tenDays() {
  std::string text = "Date,Open,High,Low,Close,Volume,Adj Close\n";
  // Counts from 28 down to 19, which gives ten rows, all inside the June range the request asks
  // for.
  for (int d = 28; d > 18; --d) {
    char line[96];
    std::snprintf(line, sizeof line, "2024-06-%02d,10.25,11.75,9.10,10.50,1000,10.50\n", d);
    text += line;
  }
  return text;
}

// A library whose lists are run against a server that knows AAA and BBB only; the downloads
// never wait between requests.
class ListDownloadTest : public ::testing::Test {
 protected:
  TempDir dir;
  TestHttpServer server{200, std::chrono::seconds(30)};
  Config config = defaultConfig();
  // The three callbacks share this list, so a failure can be seen to fall between the start and
  // the summary of its own list.
  std::vector<std::string> told;  // what the request's reports said, in order
  std::atomic<bool> cancel{false};
  ListDownloadRequest request;

  void SetUp() override {
    std::filesystem::create_directories(dir / "data");
    std::filesystem::create_directories(dir / "lists");
    // The route is set before the server starts, so the first request already finds it.
    server.server().Get("/table.csv", [](const httplib::Request& req, httplib::Response& res) {
      const std::string symbol = req.get_param_value("s");
      if (symbol == "AAA" || symbol == "BBB") {
        res.set_content(tenDays(), "text/csv");
      } else {
        res.status = 404;
        res.set_content("no such symbol", "text/plain");
      }
    });
    // The address is known only once the server runs, so the settings that need it follow.
    const std::string base = server.start();
    config.stockFilePath = (dir / "data").string();
    config.incFilePath = (dir / "lists").string();
    config.priceSource = "classic";
    config.priceHistoryAddress = base;
    config.requestTimeout = 10;
    // ZZZ is unknown to the server and gets a 404, which gives this list one success and one
    // failure.
    writeFile(dir / "lists" / "one.inc", "AAA\r\nZZZ\r\n");
    writeFile(dir / "lists" / "two.inc", "BBB\r\n");
    request.from = dateFromYmd(2024, 6, 1);
    request.to = dateFromYmd(2024, 6, 28);
    request.pacing.pause = [](std::chrono::milliseconds) {};
    request.listStarted = [this](const std::string& list) { told.push_back("start " + list); };
    request.symbolFailed = [this](const std::string& line) { told.push_back(line); };
    request.listDone = [this](const std::string& list, const std::string& summary) {
      told.push_back(list + ": " + summary);
    };
  }
};

// A list that cannot be read makes the whole run not ok but does not stop it: list two is still
// fetched.
TEST_F(ListDownloadTest, EachListInTurnWithItsFailuresAndSummaryAndTheCountsOfAll) {
  request.lists = {"one", "missing", "two"};
  const ListDownloadResult r = downloadLists(config, request, &cancel);
  EXPECT_EQ(told, (std::vector<std::string>{"start one", "ZZZ (2 of 2) failed: HTTP status 404",
                                            "one: Fetched 1, skipped 0, failed 1", "start missing",
                                            "missing: The watch list could not be read", "start two",
                                            "two: Fetched 1, skipped 0, failed 0"}));
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.cancelled);
  EXPECT_EQ(r.counts.fetched, 2);
  // Counts symbols, so the unreadable list adds nothing to the one failure of ZZZ.
  EXPECT_EQ(r.counts.failed, 1);
  EXPECT_EQ(r.downloadLog, "Failed to download ZZZ\r\n");
  // The summary is that of the last list, while the counts above add up all of them.
  EXPECT_EQ(r.summary, "Fetched 1, skipped 0, failed 0");
  EXPECT_TRUE(std::filesystem::exists(dir / "data" / "AAA.txt"));
  EXPECT_TRUE(std::filesystem::exists(dir / "data" / "BBB.txt"));
}

// The flag is set before the run begins. The first list is still started and closed with a
// summary, so its start does not stay without an end, but no request goes out and the second list
// is not mentioned.
TEST_F(ListDownloadTest, ACancelledRunStillReportsItsFirstListAndRunsNoOther) {
  cancel = true;
  request.lists = {"one", "two"};
  const ListDownloadResult r = downloadLists(config, request, &cancel);
  EXPECT_EQ(told,
            (std::vector<std::string>{"start one", "one: Fetched 0, skipped 0, failed 0, cancelled after 0 of 2"}));
  EXPECT_TRUE(r.cancelled);
  EXPECT_EQ(server.requests(), 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "data" / "BBB.txt"));
}

TEST_F(ListDownloadTest, SkippedFilesCountAndAreNotAskedFor) {
  // The content is no price table, so finding it unchanged afterwards shows that the file was
  // neither rewritten nor added to.
  writeFile(dir / "data" / "BBB.txt", "kept");
  request.lists = {"two"};
  request.skipExisting = true;
  const ListDownloadResult r = downloadLists(config, request, &cancel);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.summary, "Fetched 0, skipped 1, failed 0");
  EXPECT_EQ(server.requests(), 0);
  EXPECT_EQ(test::readFile(dir / "data" / "BBB.txt"), "kept");
}

// The names the chart answers give reach the company database: a row made for a stock without
// one, a stored name left as it is.
TEST_F(ListDownloadTest, ChartAnswersNameTheirStocksInTheCompanyDatabase) {
  server.stop();
  TestHttpServer chart(20, std::chrono::seconds(30));
  // The group in the pattern takes the symbol from the path and stops at a slash or a question
  // mark; the answer is made for that symbol.
  chart.server().Get(R"(/chart/([^/?]+))", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(test::chartAnswer(req.matches[1].str(), 15), "application/json");
  });
  config.priceSource = "chart";
  config.chartAddress = chart.start() + "chart/";
  test::CompanyDb db;
  // This row has a name but an empty exchange, so one stock shows both rules: the stored name
  // stays and the gap is filled.
  db.store.SetStockData("BBB", "Kept summary", 0, 0, "", "", "Bravo Stored", 1, 0, 0);
  writeFile(dir / "lists" / "both.inc", "AAA\r\nBBB\r\n");
  request.lists = {"both"};
  request.from = dateFromYmd(2024, 1, 1);
  request.to = dateFromYmd(2024, 1, 31);
  request.companyNames = &db.store;
  EXPECT_TRUE(downloadLists(config, request, &cancel).ok);
  // AAA had no row and gets one with the name and exchange of the answer; its description stays
  // NULL, since the answer supplies none.
  EXPECT_EQ(test::sqliteRows(db.file, "SELECT Symbol, Name, Exchange, Description FROM Stocks ORDER BY Symbol"),
            (std::vector<std::string>{"AAA|Qazar Tools Inc.|NasdaqGS|NULL", "BBB|Bravo Stored|NasdaqGS|Kept summary"}));
}

// Once a day, after the set time, only while the daily download is on.
TEST(DailyDownload, DueAfterTheSetTimeOnADayWithoutOne) {
  Config config = defaultConfig();
  config.enableAutoDownload = true;
  // Times are fractions of a day, so this is 16:00.
  config.downloadTime = 16 / 24.0;
  const DateTime day = toDateTime(dateFromYmd(2024, 4, 2));
  config.downloadDate = toDateTime(dateFromYmd(2024, 4, 1));
  const struct {
    double hours;
    // The set time itself is not yet due: 16:00 gives false and one second later gives true.
    bool due;
  } cases[] = {{9, false}, {16, false}, {16 + 1 / 3600.0, true}, {23.9, true}};
  for (const auto& c : cases) EXPECT_EQ(dailyDownloadDue(config, day + c.hours / 24), c.due) << c.hours;
  // A download dated today blocks another one until the next day, even at 20:00.
  config.downloadDate = day + 16.5 / 24;  // today's has run
  EXPECT_FALSE(dailyDownloadDue(config, day + 20 / 24.0));
  // Back to the day before, so that only the switch can be the reason for the refusal.
  config.downloadDate = toDateTime(dateFromYmd(2024, 4, 1));
  config.enableAutoDownload = false;
  EXPECT_FALSE(dailyDownloadDue(config, day + 20 / 24.0));
  // The stored time is read as a time of day, whatever date it carries.
  config.enableAutoDownload = true;
  // Carries a date of 2020 with 16:00; only the time part counts, so 17:00 on the test day is due.
  config.downloadTime = toDateTime(dateFromYmd(2020, 1, 1)) + 16 / 24.0;
  EXPECT_TRUE(dailyDownloadDue(config, day + 17 / 24.0));
  EXPECT_DOUBLE_EQ(timeOfDay(day + 0.25), 0.25);
}

}  // namespace
}  // namespace zv
