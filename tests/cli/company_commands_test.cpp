// The company commands end to end: import, ranks, rank scans, the panel's text, export, EPS.
#include <gtest/gtest.h>
#include <sqlite3.h>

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
#include "support/sqlite_rows.h"
#include "support/test_http_server.h"
#include "support/test_library.h"
#include "support/test_support.h"
#include "tools/sample_library.h"

namespace zv::test {
namespace {

// Every test starts with a library holding one price file, ^ixic, and one list, c, naming QZAR. No
// company database is written here, so each test makes or plants its own.
class CompanyCommands : public LibraryTest {
 protected:
  void SetUp() override {
    // The single index day closes at 100, so in the rank rs test a stock's average is its close
    // divided by 100. The index file also counts as a stock file there.
    writePrices("^ixic", "2026-12-17,1,1,1,100,0\r\n");
    writeList("c", "QZAR\r\n");
    writeSettings();
  }
};

TEST_F(CompanyCommands, ImportRankScanShowAndExport) {
  // The estimates are set against the EPS so that the scans differ: QZAR rises from 3 to 4, CLMN
  // from 1 to 1.5, and BRVO falls from 2 to 1. The last row has a name but no symbol.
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
  // Only rank eps has run, so the RS rank shows as 0. The quoted comma in the industry must come
  // through the import as one field.
  r = cli("company QZAR");
  EXPECT_EQ(r.out,
            "Company : Qazar's Tools\nExchange : NasdaqNM\nIndustry : Tools, Hardware\nEPS Rank : 100\nRS Rank : 0\n"
            "Business Summary : \n");
  // A symbol without a row is no error: the panel is printed with its defaults. Its summary reads
  // "Not yet downloaded", while a row with an empty summary shows nothing after the colon.
  EXPECT_EQ(
      cli("company NONE").out,
      "Company : \nExchange : N/A\nIndustry : N/A\nEPS Rank : 0\nRS Rank : 0\nBusiness Summary : Not yet downloaded\n");
  // With 50 percent the two highest EPS of the three companies remain, 3 and 2, and CLMN with 1
  // drops out.
  EXPECT_EQ(cli("--set epsRankScanPercentage=50 scan topeps").out, "QZAR\nBRVO\n");
  // With 100 percent the rank shuts nobody out, so what is left shows the scan's own condition:
  // BRVO is missing because its estimate lies below its EPS.
  EXPECT_EQ(cli("--set epsRankScanPercentage=100 scan inceps").out, "QZAR\nCLMN\n");
  // No rank rs has run in this test, so the scan finds nothing, which still counts as success.
  r = cli("scan toprs -o " + shellQuote((dir / "lists" / "TopRSRank.inc").string()));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(readFile(dir / "lists" / "TopRSRank.inc"), "");  // an empty list, no blank line
  r = cli("company-export " + shellQuote((dir / "out.csv").string()));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The industry has to be quoted again on the way out because of its comma. The 100 near the end
  // is the EPS rank computed above, so the export carries more than the imported columns.
  EXPECT_NE(readFile(dir / "out.csv").find("QZAR,Qazar's Tools,NasdaqNM,\"Tools, Hardware\",3,4,,,100,"),
            std::string::npos);
  // An unknown rank or scan name is a usage error with status 2, apart from status 1 for a command
  // that ran and failed.
  EXPECT_EQ(cli("rank neither").exitCode, 2);
  EXPECT_EQ(cli("scan 52week").exitCode, 2);
}

TEST_F(CompanyCommands, ForeignDatabaseFileIsLeftAlone) {
  // The length is passed because the text starts with a zero byte: built from a plain C string it
  // would end there and be empty. The comparison at the end needs the same length for the same
  // reason.
  writeFile(dir / "lists" / "stockdata.mdb", std::string("\x00\x01\x00\x00Another Engine!", 19));
  CliRun r = cli("company QZAR");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("without company data"), std::string::npos) << r.err;
  EXPECT_EQ(readFile(dir / "lists" / "stockdata.mdb"), std::string("\x00\x01\x00\x00Another Engine!", 19));
}

TEST_F(CompanyCommands, DownloadsThroughTheServicesSettings) {
  TestHttpServer server(20, std::chrono::seconds(30));
  server.server().Get("/d/quotes.csv", [](const httplib::Request& req, httplib::Response& res) {
    // Both commands ask the same path, and only the f parameter tells them apart: see7e8 is the
    // EPS request, whose line has no name and exchange.
    if (req.get_param_value("f") == "see7e8")
      res.set_content("\"QZAR\",1.5,1.75,2\r\n", "text/plain");
    else
      res.set_content("\"Qazar &amp; Co\",\"NasdaqNM\",1.5,1.75,2\r\n", "text/plain");
  });
  server.server().Get("/q/pr", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("<html><td>Industry: <a href=\"/ind/tools.html\">Tools</a></td></html>", "text/html");
  });
  // The handlers are registered before the server starts, and the address start returns is handed
  // to both service settings, so no command here reaches a real service.
  const std::string base = server.start();
  const std::string services = "--set quoteServiceAddress=" + base + " --set profilePageAddress=" + base + " ";
  CliRun r = cli(services + "company-data --list c");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Progress goes to stderr and the summary to stdout, so the two can be checked exactly and
  // apart.
  EXPECT_EQ(r.err, "QZAR (1 of 1) fetched\n");
  EXPECT_EQ(r.out, "1 stocks, 1 downloaded, 0 failed, 0 with a stored name\n");
  // The row joins two answers: name and exchange from the quote line, with &amp; turned into &,
  // and the industry from the link text of the profile page.
  EXPECT_NE(cli("company QZAR").out.find("Company : Qazar & Co\nExchange : NasdaqNM\nIndustry : Tools\n"),
            std::string::npos);
  r = cli(services + "eps-download QZAR");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "QZAR (1 of 1) fetched\n");
  EXPECT_EQ(r.out, "QZAR 1.5\nFetched 1, failed 0\n");
  // The service's line is stored as it came, quotes and later fields included, although only the
  // first value, 1.5, is printed.
  EXPECT_EQ(readFile(dir / "data" / "eps.dat"), "\"QZAR\",1.5,1.75,2\r\n");
  // The lookup ignores case: the file holds QZAR and the command asks for qzar.
  EXPECT_EQ(cli("eps qzar").out, "1.5\n");
}

// Services that answer 500 to everything: company-data fails every stock but gives each a row,
// so rank rs ranks every stock file; before that, rank rs says how to make the rows.
TEST_F(CompanyCommands, RankRsRanksEveryStockFileAfterACompanyDataRunOffline) {
  // Against the index close of 100 these closes give averages of 0.25, 0.5 and 0.75, and ^ixic
  // measured against itself gives 1.
  writePrices("QZAR", "2026-12-17,1,1,1,25,0\r\n");
  writePrices("BRVO", "2026-12-17,1,1,1,50,0\r\n");
  writePrices("CLMN", "2026-12-17,1,1,1,75,0\r\n");
  TestHttpServer server(20, std::chrono::seconds(30));
  server.server().Get(".*", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
  const std::string base = server.start();
  const std::string services = "--set quoteServiceAddress=" + base + " --set profilePageAddress=" + base + " ";
  const std::filesystem::path db = dir / "lists" / "stockdata.mdb";

  CliRun r = cli("rank rs");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("none of the 4 stock files has a row in the company database, so no stock was ranked: make "
                       "the rows with company-data (or company-import FILE.csv)"),
            std::string::npos)
      << r.err;

  r = cli(services + "company-data");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "4 stocks, 0 downloaded, 4 failed, 0 with a stored name\n");
  // Each file in the data folder is tried even though all the ones before it failed, so the last
  // one reports as 4 of 4.
  EXPECT_NE(r.err.find("QZAR (4 of 4) failed: quote: HTTP status 500\n"), std::string::npos) << r.err;
  r = cli("rank rs");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "RS averages of 4 stock files; RS ranks computed\n");
  // Ranks are the place in ascending order over the count, times 100: QZAR is first of four and
  // gets 25, ^ixic last and gets 100. SQLite's default byte order would put ^ after the capital
  // letters, so ^ixic coming first relies on the Symbol column comparing without case.
  EXPECT_EQ(sqliteRows(db, "SELECT Symbol, Name, AvgRS, RSRank FROM Stocks ORDER BY Symbol"),
            (std::vector<std::string>{"^ixic||1.0|100.0", "BRVO||0.5|50.0", "CLMN||0.75|75.0", "QZAR||0.25|25.0"}));
  // The bound is inclusive: BRVO with a rank of exactly 50 is kept and QZAR with 25 is not. The
  // output is in symbol order, not rank order.
  EXPECT_EQ(cli("--set rsRankScanPercentage=50 scan toprs").out, "^ixic\nBRVO\nCLMN\n");
}

// A service that fails some symbols, answers others with a web page, and one that is fine.
TEST_F(CompanyCommands, FailuresAreCountedPerSymbolAndInTheExitStatus) {
  writeList("mixed", "BIG\r\nGOOD\r\nDOWN\r\nPAGE\r\n");
  TestHttpServer server(40, std::chrono::seconds(30));
  // One handler serves both paths. The symbol is looked at before the path, so DOWN, PAGE and BIG
  // misbehave for whichever request comes, and only GOOD gets as far as the proper answers.
  auto answer = [](const httplib::Request& req, httplib::Response& res) {
    const std::string s = req.get_param_value("s");
    const bool eps = req.get_param_value("f") == "see7e8";
    if (s == "DOWN") {
      res.status = 500;
    } else if (s == "PAGE") {
      // The first line splits into five fields at its commas, as many as a quote line has. The
      // count alone therefore lets it pass in company-data, and the markup in field 1 gives it
      // away; an EPS line has four fields, so there the count refuses it.
      res.set_content("<html lang=en>, a, page, with, commas\n<body>Please come back later</body></html>", "text/html");
    } else if (s == "BIG") {
      // 2 << 20 is 2,097,152 characters, more than the limit of 1024 set below whether that is
      // read as bytes or as KiB.
      res.set_content(std::string(2 << 20, 'x'), "text/plain");
    } else if (req.path == "/q/pr") {
      res.set_content("<td>Industry: <a href=\"/ind/x.html\">Goods</a></td>", "text/html");
    } else {
      res.set_content(eps ? "\"GOOD\",2,3,4\r\n" : "\"Good Co\",\"NYSE\",2,3,4\r\n", "text/plain");
    }
  };
  server.server().Get("/d/quotes.csv", answer);
  server.server().Get("/q/pr", answer);
  const std::string base = server.start();
  const std::string services =
      "--set quoteServiceAddress=" + base + " --set profilePageAddress=" + base + " --set answerSizeLimit=1024 ";
  // Old values for the three symbols that are going to fail, so that a failure which dropped or
  // changed a line would show in the file.
  writeFile(dir / "data" / "eps.dat", "DOWN,1\r\nPAGE,2\r\nBIG,3\r\n");

  CliRun r = cli(services + "company-data --list mixed");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err,
            "BIG (1 of 4) failed: quote: answer too large\n"
            "GOOD (2 of 4) fetched\n"
            "DOWN (3 of 4) failed: quote: HTTP status 500\n"
            "PAGE (4 of 4) failed: quote: not a quote line: markup or control characters in field 1\n");
  EXPECT_EQ(r.out, "4 stocks, 1 downloaded, 3 failed, 0 with a stored name\n");
  // The refused page must not have left any of its text in the row as a name.
  EXPECT_NE(cli("company PAGE").out.find("Company : \n"), std::string::npos);

  r = cli(services + "eps-download BIG GOOD DOWN PAGE");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err,
            "BIG (1 of 4) failed: answer too large\n"
            "GOOD (2 of 4) fetched\n"
            "DOWN (3 of 4) failed: HTTP status 500\n"
            "PAGE (4 of 4) failed: not a quote line: 5 fields where 4 belong\n");
  EXPECT_EQ(r.out, "GOOD 2\nFetched 1, failed 3\n");
  // The failed symbols keep their old lines in their old order, and the new GOOD line is added at
  // the end.
  EXPECT_EQ(readFile(dir / "data" / "eps.dat"), "DOWN,1\r\nPAGE,2\r\nBIG,3\r\n\"GOOD\",2,3,4\r\n");

  // An eps.dat it could not read whole is left as it is, and nothing is fetched.
  const std::string repeated = "DOWN,1\r\ndown,2\r\nGOOD,3\r\n";
  writeFile(dir / "data" / "eps.dat", repeated);
  // The count is taken before the run, since the server has already answered the earlier commands.
  // An equal count afterwards shows that eps.dat is checked before any request goes out.
  const int asked = server.requests();
  r = cli(services + "eps-download GOOD");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("line 2 repeats the symbol down"), std::string::npos) << r.err;
  EXPECT_EQ(readFile(dir / "data" / "eps.dat"), repeated);
  EXPECT_EQ(server.requests(), asked);
}

TEST_F(CompanyCommands, ALockedDatabaseSaysWhy) {
  ASSERT_EQ(cli("company-import " + shellQuote((dir / "none.csv").string())).exitCode, 1);  // makes the database
  // A run without the lock has to succeed first, otherwise the failure below could have another
  // cause than the lock.
  CliRun r = cli("company QZAR");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "lists" / "stockdata.mdb").c_str(), &other), SQLITE_OK);
  // BEGIN EXCLUSIVE takes the lock at once instead of at the first write. With a rollback journal
  // it keeps other connections from reading as well.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  r = cli("company QZAR");
  // The lock is released before the results are checked; the command has already finished by then.
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("could not be opened (database is locked)"), std::string::npos) << r.err;
}

TEST_F(CompanyCommands, ParallelEpsDownloadsKeepEveryLine) {
  TestHttpServer server(50, std::chrono::seconds(60));
  server.server().Get("/d/quotes.csv", [](const httplib::Request& req, httplib::Response& res) {
    // The answer repeats the symbol asked for, so each run adds a line of its own that can be told
    // from the others.
    res.set_content("\"" + req.get_param_value("s") + "\",1.5,1.75,2\r\n", "text/plain");
  });
  const std::string base = server.start();
  writeFile(dir / "data" / "eps.dat", "OLD,1\r\n");
  std::vector<std::string> commands;
  for (int i = 0; i < 6; ++i)
    commands.push_back("--set quoteServiceAddress=" + base + " eps-download S" + std::to_string(i));
  // All six runs change the same eps.dat. If two read it before either wrote, the later write
  // would lose the other's line.
  for (const CliRun& r : runCliAtOnce(dir / "s.ini", commands, dir / "runs")) EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string eps = readFile(dir / "data" / "eps.dat");
  // rfind from position 0 matches only at the start: the old line must still be first.
  EXPECT_EQ(eps.rfind("OLD,1\r\n", 0), 0u) << eps;
  // The runs finish in no fixed order, so each line is looked for by itself.
  for (int i = 0; i < 6; ++i)
    EXPECT_NE(eps.find("\"S" + std::to_string(i) + "\",1.5,1.75,2\r\n"), std::string::npos) << eps;
}

// What rank rs leaves of each row: the averages and the rank.
using RankRow = std::tuple<std::string, std::optional<double>, std::optional<double>, std::optional<double>>;
// Opens the database as the program does, so SQLite recovers it before the rows are read. If the
// records cannot be read the result is empty, which matches neither state in the kill test and so
// fails the trial.
std::vector<RankRow> rankRows(const std::filesystem::path& db) {
  StockDataStore store;
  store.Init(db);
  std::vector<RankRow> rows;
  for (const CompanyRecord& r : store.allRecords().value_or(std::vector<CompanyRecord>{}))
    rows.emplace_back(r.symbol, r.avgRS, r.prevAvgRS, r.rsRank);
  return rows;
}

// Starts the program directly and returns without waiting, so the pid is that of the program and
// not of a shell. Returns -1 if the start fails; otherwise the caller must reap the process with
// waitpid.
pid_t startCli(const std::filesystem::path& settings, std::vector<std::string> args) {
  args.insert(args.begin(), {std::string(ZORVANES_BINARY_DIR) + "/zorvanes-cli", "--settings", settings.string()});
  std::vector<char*> argv;
  // argv points into the strings of args, so args must not change from here until the spawn. The
  // null pointer after them ends the list.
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

// The expected old and new rows are recorded first. Then each trial restores the old file, kills a
// rank rs run after a random delay and compares what is left with the two.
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
    // The block closes this connection before the file's bytes are copied below.
    StockDataStore store;
    ASSERT_EQ(store.Init(db), StockDataInit::Opened);
    const auto records = *store.allRecords();
    for (size_t i = 0; i < records.size(); ++i) store.SetRSAvg(records[i].symbol, -static_cast<double>(i), 1.0);
    ASSERT_TRUE(store.ComputeRSRank());
  }
  // The raw bytes serve to put the old state back before each trial; the rows serve for comparing.
  const std::string oldBytes = readFile(db);
  const auto oldRows = rankRows(db);
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(runCli(settings, "rank rs", root.path()).exitCode, 0);
  const auto runTime = std::chrono::steady_clock::now() - started;
  const auto newRows = rankRows(db);
  // If both states were equal, no mixture of them could be noticed.
  ASSERT_NE(oldRows, newRows);

  // The seed is fixed, but the delays are scaled to the measured run time, so they still differ
  // between machines and runs.
  std::mt19937 random(7);
  std::uniform_int_distribution<long long> at(0,
                                              std::chrono::duration_cast<std::chrono::microseconds>(runTime).count());
  int olds = 0, news = 0;
  for (int trial = 0; trial < 30; ++trial) {
    // The journal goes before the old bytes are written back: SQLite would otherwise play a
    // leftover one into the restored file and change it.
    std::filesystem::remove(journal);
    writeFile(db, oldBytes);
    const pid_t pid = startCli(settings, {"rank", "rs"});
    ASSERT_GT(pid, 0);
    // The delay may outlast the run. The kill then does nothing, and the pid cannot belong to
    // another process because waitpid has not reaped it yet.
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
  // At least one kill must come before the commit. The number of new states is only recorded,
  // since on a slow start every kill may come too early.
  EXPECT_GT(olds, 0);
  RecordProperty("old", olds);
  RecordProperty("new", news);
}

}  // namespace
}  // namespace zv::test
