// The company commands end to end: import, ranks, rank scans, the panel's text, export, EPS.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "company/stock_data_store.h"
#include "support/test_http_server.h"
#include "support/test_library.h"
#include "support/test_support.h"
#include "tools/sample_library.h"

namespace zv::test {
namespace {

class CompanyCommands : public LibraryTest {
 protected:
  void SetUp() override {
    writePrices("^ixic", "2026-12-17,1,1,1,100,0\r\n");
    writeList("c", "QZAR\r\n");
    writeSettings();
  }
};

TEST_F(CompanyCommands, ImportRankScanShowAndExport) {
  writeFile(dir / "in.csv",
            "Symbol,Name,Exchange,Industry,EPS,YearEPSEstimate\r\n"
            "QZAR,Qazar's Tools,NasdaqNM,\"Tools, Hardware\",3,4\r\n"
            "BRVO,Bravo Mills,NYSE,Textiles,2,1\r\n"
            "CLMN,Columna,NYSE,Stone,1,1.5\r\n"
            ",No symbol,,,,\r\n");
  CliRun r = cli("company-import " + shellQuote((dir / "in.csv").string()));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "4 rows read, 3 inserted, 0 updated, 1 refused\nline 5: no symbol\n");
  r = cli("rank eps");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  r = cli("company QZAR");
  EXPECT_EQ(r.out,
            "Company : Qazar's Tools\nExchange : NasdaqNM\nIndustry : Tools, Hardware\nEPS Rank : 100\nRS Rank : 0\n"
            "Business Summary : \n");
  EXPECT_EQ(
      cli("company NONE").out,
      "Company : \nExchange : N/A\nIndustry : N/A\nEPS Rank : 0\nRS Rank : 0\nBusiness Summary : Not yet downloaded\n");
  EXPECT_EQ(cli("--set EPSRankScanPercentage=50 scan topeps").out, "QZAR\nBRVO\n");
  EXPECT_EQ(cli("--set EPSRankScanPercentage=100 scan inceps").out, "QZAR\nCLMN\n");
  r = cli("scan toprs -o " + shellQuote((dir / "lists" / "TopRSRank.inc").string()));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(readFile(dir / "lists" / "TopRSRank.inc"), "");  // an empty list, no blank line
  r = cli("company-export " + shellQuote((dir / "out.csv").string()));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(readFile(dir / "out.csv").find("QZAR,Qazar's Tools,NasdaqNM,\"Tools, Hardware\",3,4,,,100,"),
            std::string::npos);
  EXPECT_EQ(cli("rank neither").exitCode, 2);
  EXPECT_EQ(cli("scan 52week").exitCode, 2);
}

TEST_F(CompanyCommands, ForeignDatabaseFileIsLeftAlone) {
  writeFile(dir / "lists" / "stockdata.mdb", std::string("\x00\x01\x00\x00Another Engine!", 19));
  CliRun r = cli("company QZAR");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("without company data"), std::string::npos) << r.err;
  EXPECT_EQ(readFile(dir / "lists" / "stockdata.mdb"), std::string("\x00\x01\x00\x00Another Engine!", 19));
}

TEST_F(CompanyCommands, DownloadsThroughTheServicesSettings) {
  TestHttpServer server(20, std::chrono::seconds(30));
  server.server().Get("/d/quotes.csv", [](const httplib::Request& req, httplib::Response& res) {
    if (req.get_param_value("f") == "see7e8")
      res.set_content("\"QZAR\",1.5,1.75,2\r\n", "text/plain");
    else
      res.set_content("\"Qazar &amp; Co\",\"NasdaqNM\",1.5,1.75,2\r\n", "text/plain");
  });
  server.server().Get("/q/pr", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("<html>no markers</html>", "text/html");
  });
  const std::string base = server.start();
  const std::string services = "--set quoteServiceAddress=" + base + " --set profilePageAddress=" + base + " ";
  CliRun r = cli(services + "company-data --list c");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(cli("company QZAR").out.find("Company : Qazar & Co\nExchange : NasdaqNM\n"), std::string::npos);
  r = cli(services + "eps-download QZAR");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(readFile(dir / "data" / "eps.dat"), "\"QZAR\",1.5,1.75,2\r\n");
  EXPECT_EQ(cli("eps qzar").out, "1.5\n");
}

TEST_F(CompanyCommands, ParallelEpsDownloadsKeepEveryLine) {
  TestHttpServer server(50, std::chrono::seconds(60));
  server.server().Get("/d/quotes.csv", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content("\"" + req.get_param_value("s") + "\",1.5,1.75,2\r\n", "text/plain");
  });
  const std::string base = server.start();
  writeFile(dir / "data" / "eps.dat", "OLD,1\r\n");
  std::vector<std::string> commands;
  for (int i = 0; i < 6; ++i)
    commands.push_back("--set quoteServiceAddress=" + base + " eps-download S" + std::to_string(i));
  for (const CliRun& r : runCliAtOnce(dir / "s.ini", commands, dir / "runs")) EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string eps = readFile(dir / "data" / "eps.dat");
  EXPECT_EQ(eps.rfind("OLD,1\r\n", 0), 0u) << eps;
  for (int i = 0; i < 6; ++i)
    EXPECT_NE(eps.find("\"S" + std::to_string(i) + "\",1.5,1.75,2\r\n"), std::string::npos) << eps;
}

// What rank rs leaves of each row: the averages and the rank.
using RankRow = std::tuple<std::string, std::optional<double>, std::optional<double>, std::optional<double>>;
std::vector<RankRow> rankRows(const std::filesystem::path& db) {
  StockDataStore store;
  store.Init(db);
  std::vector<RankRow> rows;
  for (const CompanyRecord& r : store.allRecords().value_or(std::vector<CompanyRecord>{}))
    rows.emplace_back(r.symbol, r.avgRS, r.prevAvgRS, r.rsRank);
  return rows;
}

pid_t startCli(const std::filesystem::path& settings, std::vector<std::string> args) {
  args.insert(args.begin(), {std::string(ZORVANES_BINARY_DIR) + "/zorvanes-cli", "--settings", settings.string()});
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

TEST(RankRsKillTest, AKillAtAnyPointLeavesTheOldOrTheNewAveragesAndRanksTogether) {
  TempDir root;
  SampleLibraryOptions options;
  options.stockCount = 120;
  ASSERT_TRUE(generateSampleLibrary(root.path(), options));
  const auto settings = root / "zorvanes.ini";
  const auto db = root / "watchlists" / kStockDataFileName;
  const auto journal = root / "watchlists" / (std::string(kStockDataFileName) + "-journal");
  // The old state: other averages (the order turned round) and the ranks computed from them.
  {
    StockDataStore store;
    ASSERT_EQ(store.Init(db), StockDataInit::Opened);
    const auto records = *store.allRecords();
    for (size_t i = 0; i < records.size(); ++i) store.SetRSAvg(records[i].symbol, -static_cast<double>(i), 1.0);
    ASSERT_TRUE(store.ComputeRSRank());
  }
  const std::string oldBytes = readFile(db);
  const auto oldRows = rankRows(db);
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(runCli(settings, "rank rs", root.path()).exitCode, 0);
  const auto runTime = std::chrono::steady_clock::now() - started;
  const auto newRows = rankRows(db);
  ASSERT_NE(oldRows, newRows);

  std::mt19937 random(7);
  std::uniform_int_distribution<long long> at(0,
                                              std::chrono::duration_cast<std::chrono::microseconds>(runTime).count());
  int olds = 0, news = 0;
  for (int trial = 0; trial < 30; ++trial) {
    std::filesystem::remove(journal);
    writeFile(db, oldBytes);
    const pid_t pid = startCli(settings, {"rank", "rs"});
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(at(random)));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    const auto rows = rankRows(db);  // a journal left behind is rolled back here
    if (rows == oldRows) {
      ++olds;
    } else {
      EXPECT_EQ(rows, newRows) << "trial " << trial << ": new averages beside old ranks, or a part of them";
      ++news;
    }
  }
  EXPECT_GT(olds, 0);
  RecordProperty("old", olds);
  RecordProperty("new", news);
}

}  // namespace
}  // namespace zv::test
