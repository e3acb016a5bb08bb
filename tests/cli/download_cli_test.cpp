// The download, download-url and import commands end to end, against a test server.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "common/date.h"
#include "support/sqlite_rows.h"
#include "support/test_http_server.h"
#include "support/test_library.h"
#include "support/test_support.h"

namespace zv::test {
namespace {

// Rows run backwards from 28 February, newest first: answer(15) ends on the 14th. More than 19
// days would give one-digit days and no longer a proper ISO date.
std::string answer(int days) {
  std::string text = "Date,Open,High,Low,Close,Volume,Adj Close\n";
  for (int i = 0; i < days; ++i) text += "2024-02-" + std::to_string(28 - i) + ",10,11,9,10.5,1000,10.5\n";
  return text;
}

class DownloadCliTest : public LibraryTest {
 protected:
  // The program's state folder is moved into the temporary directory, so runs neither read nor
  // change the user's own. The base class makes dir before this member uses it.
  EnvScope state{"XDG_STATE_HOME", dir.path().c_str()};
  TestHttpServer server{50, std::chrono::seconds(30)};
  // The symbols the server has prices for; any other gets a 404. The handler looks here at each
  // request, so a test can add a symbol between two runs.
  std::set<std::string> known{"AAA", "CCC"};
  std::string base;

  void SetUp() override {
    server.server().Get("/table.csv", [this](const httplib::Request& req, httplib::Response& res) {
      if (known.count(req.get_param_value("s")))
        res.set_content(answer(15), "text/csv");
      else
        res.status = 404;
    });
    base = server.start();
    std::filesystem::create_directories(dir / "data");
    // A blank line and spaces around BBB: the commands must still see three symbols, AAA, BBB and
    // CCC.
    writeList("mix", "AAA\r\n\r\n BBB \r\nCCC\r\n");
    // This can be written only after the server has started, because the settings need the address
    // it returned.
    writeSettings(std::string("[Services]\nPrice Source=classic\n") + "Price History Address=" + base + "\n");
  }
};

TEST_F(DownloadCliTest, DownloadPrintsFailuresAndASummary) {
  // The content is no price data, so if it is still there afterwards the file was neither fetched
  // nor rewritten.
  writeFile(dir / "data" / "CCC.txt", "kept");
  CliRun r = cli("download --list mix --from 2024-01-01 --to 2024-02-28 --skip-existing");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "Failed to download BBB\nFetched 1, skipped 1, failed 1\n");
  // A line per symbol as it finishes, on stderr (no bar in a pipe).
  EXPECT_NE(r.err.find("AAA (1 of 3) fetched\nBBB (2 of 3) failed: HTTP status 404\nCCC (3 of 3) skipped\n"),
            std::string::npos)
      << r.err;
  // A progress bar would redraw its line with carriage returns; there must be none when stderr is
  // not a terminal.
  EXPECT_EQ(r.err.find('\r'), std::string::npos);
  EXPECT_EQ(readFile(dir / "data" / "CCC.txt"), "kept");
  // One request for AAA and one for BBB: the skipped symbol costs none, and the 404 is not tried
  // again.
  EXPECT_EQ(server.requests(), 2);

  // From here the server knows BBB too. Without --skip-existing CCC is fetched as well, so all
  // three count as fetched.
  known.insert("BBB");
  r = cli("download --list mix --from 2024-01-01 --to 2024-02-28");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "Fetched 3, skipped 0, failed 0\n");

  // A month 13 and a start after the end are usage errors with status 2. A list that does not
  // exist is a failure of the run, status 1.
  EXPECT_EQ(cli("download --list mix --from 2024-13-01").exitCode, 2);
  EXPECT_EQ(cli("download --list mix --from 2024-03-01 --to 2024-02-01").exitCode, 2);
  EXPECT_EQ(cli("download --list nosuch").exitCode, 1);
}

// The HTTP library is loaded by the commands that make requests only: without it they say why
// and send nothing; every other command runs as before.
// The chart answer's meta names the stock: the company database gets the name where it has none.
TEST_F(DownloadCliTest, TheChartServiceNamesTheStocksItSendsPricesFor) {
  // A second server, since this test uses the chart source while the fixture's server and settings
  // are for the classic one.
  TestHttpServer chart(20, std::chrono::seconds(30));
  chart.server().Get(R"(/chart/([^/?]+))", [](const httplib::Request& req, httplib::Response& res) {
    const std::string symbol = req.matches[1].str();
    // CCC gets an empty string for its names, so its prices arrive with nothing to call it by.
    res.set_content(chartAnswer(symbol, 15, symbol == "CCC" ? "" : kChartMetaNames), "application/json");
  });
  writeList("two", "AAA\r\nCCC\r\n");
  writeSettings("[Services]\nPrice Source=chart\nChart Address=" + chart.start() + "chart/\n");
  CliRun r = cli("download --list two --from 2024-01-01 --to 2024-01-31");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "Fetched 2, skipped 0, failed 0\n");
  // A meta without names makes no row.
  EXPECT_EQ(sqliteRows(dir / "lists" / "stockdata.mdb", "SELECT Symbol, Name, Exchange, EPS FROM Stocks"),
            std::vector<std::string>{"AAA|Qazar Tools Inc.|NasdaqGS|NULL"});
  EXPECT_NE(cli("company AAA").out.find("Company : Qazar Tools Inc.\nExchange : NasdaqGS\n"), std::string::npos);

  // A database that cannot take the names: the prices are fetched all the same, and it is said.
  const std::string foreign("\x00\x01\x00\x00Another Engine!", 19);
  // This replaces the database made by the first run. The names are an extra to the download, so
  // failing to store them must leave the exit status at 0 and the foreign file untouched.
  writeFile(dir / "lists" / "stockdata.mdb", foreign);
  r = cli("download --list two --from 2024-01-01 --to 2024-01-31");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("the names of the stocks were not stored: "), std::string::npos) << r.err;
  EXPECT_EQ(readFile(dir / "lists" / "stockdata.mdb"), foreign);
}

TEST_F(DownloadCliTest, WithoutTheHttpLibraryOnlyTheNetworkCommandsFail) {
  writeFile(dir / "nolib" / "libcurl.so.4", "");  // found first by the loader, and not a library
  // The program inherits this variable, and the loader searches these folders before the system's
  // own.
  EnvScope loader{"LD_LIBRARY_PATH", (dir / "nolib").c_str()};
  const struct {
    const char* args;
    const char* command;
  } network[] = {{"download --list mix", "download"},
                 {"company-data", "company-data"},
                 {"eps-download AAA", "eps-download"},
                 {"screener --im 'S&P 500' -o found", "screener"}};
  // The third row quotes nothing special, but each row pairs the full arguments with the command's
  // name, because the message has to begin with that name.
  for (const auto& c : network) {
    const CliRun r = cli(c.args);
    EXPECT_EQ(r.exitCode, 1) << c.args;
    EXPECT_NE(
        r.err.find(std::string(c.command) + " needs the network, but the HTTP library libcurl.so.4 cannot be loaded ("),
        std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("nolib/libcurl.so.4"), std::string::npos) << r.err;  // the loader's reason
  }
  // Neither the requests nor the screener's list may have been started before the library was
  // found to be missing.
  EXPECT_EQ(server.requests(), 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "lists" / "found.inc"));
  // download-url and screener --url only build an address, so they belong with the commands that
  // must work without the library.
  for (const char* args : {"lists", "list mix", "download-url AAA", "screener --im 'S&P 500' --url"})
    EXPECT_EQ(cli(args).exitCode, 0) << args << ": " << cli(args).err;
}

TEST_F(DownloadCliTest, DownloadUrlPrintsTheAddressWithoutSendingIt) {
  CliRun r = cli("download-url IBM --from 2003-01-15 --to 2003-07-14");
  EXPECT_EQ(r.exitCode, 0);
  // The months in this address count from 0: a=0 is January and d=6 is July, while days and years
  // are written as they are.
  EXPECT_EQ(r.out, base + "table.csv?a=0&b=15&c=2003&d=6&e=14&f=2003&g=d&y=0&ignore=.csv&s=IBM\n");
  // The --set options override the classic source of the settings file for this one command.
  r =
      cli("--set priceSource=chart --set chartAddress=http://c.example/ download-url ^IXIC --from 2024-01-01 --to "
          "2024-01-02");
  // The range is wider than asked by a day on each side: period1 is 31 December 2023, 00:00 UTC,
  // and period2 is 4 January 2024, 00:00 UTC, one day past the end of 2 January. The caret must be
  // sent as %5E.
  EXPECT_EQ(r.out,
            "http://c.example/%5EIXIC?period1=1703980800&period2=1704326400&interval=1d&events=history"
            "&includeAdjustedClose=true\n");
  EXPECT_EQ(server.requests(), 0);
}

TEST_F(DownloadCliTest, ImportTakesFilesAndFoldersAndRefusesFilesWithoutDays) {
  // 1/2/2024 can be read as January or February and no other row decides it, so the import takes
  // the month first and says so.
  writeFile(dir / "in" / "IBM.csv", "Date,Open,High,Low,Close,Volume\n1/2/2024,1,2,0.5,1.5,100\n");
  writeFile(dir / "in" / "bad.csv", "Date,Open,High,Low,Close,Volume\n");
  // An older library file under the name of the file that will be refused; it must come through
  // unchanged.
  writeFile(dir / "data" / "bad.txt", "old bad");
  CliRun r = cli("import " + shellQuote((dir / "in").string()));
  // One refused file makes the status 1, although the other file of the folder is imported.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out,
            "IBM: 1 day imported into a new file\n  dates read month first (M/D/YYYY): no date in the file has a day "
            "above 12 to "
            "tell\n");
  EXPECT_NE(r.err.find("bad.csv: no line reads as a day of prices"), std::string::npos) << r.err;
  EXPECT_EQ(readFile(dir / "data" / "bad.txt"), "old bad");
  // The date is rewritten as ISO, the lines end in CR LF, and the Adj Close the source lacks is
  // left empty, not filled from the close.
  EXPECT_EQ(readFile(dir / "data" / "IBM.txt"),
            "Date,Open,High,Low,Close,Volume,Adj Close\r\n2024-01-02,1,2,0.5,1.5,100,\r\n");

  // --symbol overrides the name taken from the file. For a folder, whose files would all land on
  // one symbol, it is a usage error.
  r = cli("import " + shellQuote((dir / "in" / "IBM.csv").string()) + " --symbol MSFT");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir / "data" / "MSFT.txt"));
  EXPECT_EQ(cli("import " + shellQuote((dir / "in").string()) + " --symbol X").exitCode, 2);

  // The rows left out are named; a file most of whose rows fail is refused and the old file kept.
  writeFile(dir / "one" / "qzar.csv", "Date;Close\n13.05.2024;1,5\n14.05.2024;x\n15.05.2024;2\n");
  r = cli("import " + shellQuote((dir / "one" / "qzar.csv").string()));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "QZAR: 2 days imported into a new file\n  1 of 3 rows left out:\n    line 3: Close \"x\" is not a price\n");
  // Now two of three rows fail, which is past the point where the rest is accepted.
  writeFile(dir / "one" / "qzar.csv", "Date;Close\n13.05.2024;1,5\n14.05.2024;x\n15.05.2024;y\n");
  r = cli("import " + shellQuote((dir / "one" / "qzar.csv").string()));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(
      r.err.find(
          "zorvanes-cli: qzar.csv: 2 of 3 rows do not read as days; QZAR.txt is unchanged\n  2 of 3 rows left out:\n"
          "    line 3: Close \"x\" is not a price\n    line 4: Close \"y\" is not a price\n"),
      std::string::npos)
      << r.err;
  // The row from the first import is still there. It also shows how a file with closes only is
  // stored: the close serves as open, high and low, and the volume is 0.
  EXPECT_NE(readFile(dir / "data" / "QZAR.txt").find("2024-05-15,2,2,2,2,0,\r\n"), std::string::npos);
}

TEST_F(DownloadCliTest, ImportAddsWhatItImportedToAList) {
  writeFile(dir / "in" / "IBM.csv", "Date,Open,High,Low,Close,Volume\n2024-01-02,1,2,0.5,1.5,100\n");
  writeFile(dir / "in" / "bad.csv", "Date,Open,High,Low,Close,Volume\n");
  // bad.csv is refused and sets the status to 1, but the list still gets IBM, the one that was
  // imported.
  CliRun r = cli("import " + shellQuote((dir / "in").string()) + " --list mix");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "IBM: 1 day imported into a new file\nAdded IBM to mix (4 symbols)\n");
  // Adding a symbol rewrites the list in clean form: the blank line and the spaces around BBB are
  // gone.
  EXPECT_EQ(readFile(dir / "lists" / "mix.inc"), "AAA\r\nBBB\r\nCCC\r\nIBM\r\n");
  // A list folder that cannot be made is found before anything is imported.
  std::filesystem::remove(dir / "data" / "IBM.txt");
  // The list folder is placed below IBM.csv, a regular file, so creating it has to fail whatever
  // the user's rights are.
  r = cli("--list-dir " + shellQuote((dir / "in" / "IBM.csv" / "lists").string()) + " import " +
          shellQuote((dir / "in" / "IBM.csv").string()) + " --list mix");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("could not be created"), std::string::npos) << r.err;
  // The library file was removed above, so finding it again would mean that the import ran before
  // the list folder was checked.
  EXPECT_FALSE(std::filesystem::exists(dir / "data" / "IBM.txt"));
}

TEST_F(DownloadCliTest, ImportMergesOrReplacesAndAsksForAnOpenDecimalMark) {
  // Every number has exactly three digits after its dot, so the dot could mark decimals or
  // thousands, and nothing in the file settles it.
  writeFile(dir / "in" / "QZAR.csv", "Date;Open;High;Low;Close\n2024-01-02;181.990;182.000;181.500;181.750\n");
  CliRun r = cli("import " + shellQuote((dir / "in" / "QZAR.csv").string()));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err,
            "zorvanes-cli: QZAR.csv: no number tells the decimal mark: \"181.990\" on line 2 reads as 181.99 with "
            "\".\" and as 181990 with \",\"; nothing was written\n  say which with --decimal . or --decimal ,\n");
  EXPECT_EQ(cli("import " + shellQuote((dir / "in" / "QZAR.csv").string()) + " --decimal x").exitCode, 2);
  r = cli("import " + shellQuote((dir / "in" / "QZAR.csv").string()) + " --decimal .");
  EXPECT_EQ(r.out, "QZAR: 1 day imported into a new file\n") << r.err;
  // 181,75 has two digits after the comma, which cannot be a group of thousands, so no --decimal
  // is needed. 2 January is already in the library and is replaced; 3 January is new.
  writeFile(dir / "in" / "QZAR.csv", "Date;Close\n2024-01-02;181,75\n2024-01-03;182,5\n");
  r = cli("import " + shellQuote((dir / "in" / "QZAR.csv").string()));
  EXPECT_EQ(r.out, "QZAR: 2 days imported (1 new, 1 replaced), 2 days in the file\n") << r.err;
  writeFile(dir / "in" / "QZAR.csv", "Date;Close\n2024-01-04;183\n");
  // With --replace the two days stored before are dropped instead of merged, so only 4 January is
  // left.
  r = cli("import " + shellQuote((dir / "in" / "QZAR.csv").string()) + " --replace");
  EXPECT_EQ(r.out, "QZAR: 1 day imported, replacing the file\n") << r.err;
  EXPECT_EQ(readFile(dir / "data" / "QZAR.txt"),
            "Date,Open,High,Low,Close,Volume,Adj Close\r\n2024-01-04,183,183,183,183,0,\r\n");
}

// Two runs importing one symbol at once: one after the other, each whole, and nothing left beside
// the library file.
TEST_F(DownloadCliTest, TwoImportsOfOneSymbolAtOnceTakeTurns) {
  std::string a = "Date,Close\n", b = "Date,Close\n";
  for (int i = 0; i < 20000; ++i) {
    // 20,000 days in a row, weekends included. The two files have the same dates and differ only
    // in the close, 10 or 20, which tells afterwards whose rows were stored.
    const std::string date = isoDate(Date{dateFromYmd(1960, 1, 4).serial + i});
    a += date + ",10\n";
    b += date + ",20\n";
  }
  writeFile(dir / "a" / "X.csv", a);
  writeFile(dir / "b" / "X.csv", b);
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    // Both runs write X.txt, and --replace leaves no merging that could explain rows from both
    // files.
    const std::vector<CliRun> runs = runCliAtOnce(dir / "s.ini",
                                                  {"import --replace " + shellQuote((dir / "a" / "X.csv").string()),
                                                   "import --replace " + shellQuote((dir / "b" / "X.csv").string())},
                                                  dir / "scratch");
    for (const CliRun& run : runs) EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string stored = readFile(dir / "data" / "X.txt");
    const bool fromA = stored.find(",10,10,10,10,0,") != std::string::npos;
    const bool fromB = stored.find(",20,20,20,20,0,") != std::string::npos;
    // Exactly one of the two may be found: both would be a mixture, and neither would mean that no
    // import arrived.
    EXPECT_NE(fromA, fromB);
    // The header and 20,000 days make 20,001 lines; a cut or doubled file gives another count.
    EXPECT_EQ(std::count(stored.begin(), stored.end(), '\n'), 20001);
    // Working files with .import in their names must be gone after both runs, whichever finished
    // first.
    for (const auto& e : std::filesystem::directory_iterator(dir / "data"))
      EXPECT_EQ(e.path().filename().string().find(".import"), std::string::npos) << e.path();
  }
}

// An update names the symbols it had to fetch in full after its summary.
TEST_F(DownloadCliTest, AnUpdateNamesWhatItFetchedInFull) {
  TestHttpServer chart(20, std::chrono::seconds(30));
  // The handler sees this by reference. It is switched between the two runs, so the files are
  // first written with the old prices and then compared with the new ones.
  bool split = false;
  std::vector<std::string> asked;
  chart.server().Get(R"(/chart/([^/?]+))", [&](const httplib::Request& req, httplib::Response& res) {
    const std::string symbol = req.matches[1].str();
    // The start of each request is kept along with the symbol, which tells a short update from a
    // request for the whole range.
    asked.push_back(symbol + " " + req.get_param_value("period1"));
    // The days of chartAnswer (1 to 15 January 2024, 14:30 UTC) that lie in the range asked.
    const long long from = std::stoll(req.get_param_value("period1")), to = std::stoll(req.get_param_value("period2"));
    std::string ts, prices, volumes;
    for (int i = 0; i < 15; ++i) {
      const long long t = 1704119400 + i * 86400LL;
      if (t < from || t >= to) continue;
      // Chosen before ts grows, since an empty ts marks the first day sent; the same separator
      // then serves all three lists.
      const char* sep = ts.empty() ? "" : ",";
      ts += sep + std::to_string(t);
      // Another basis for CCC: every price a quarter higher.
      prices += sep + std::to_string(20 + i) + (split && symbol == "CCC" ? ".75" : ".5");
      volumes += sep + std::to_string(100 * (i + 1));
    }
    const std::string answer = R"({"chart":{"result":[{"meta":{"symbol":")" + symbol +
                               R"(","gmtoffset":-18000},"timestamp":[)" + ts + R"(],"indicators":{"quote":[{"open":[)" +
                               prices + R"(],"high":[)" + prices + R"(],"low":[)" + prices + R"(],"close":[)" + prices +
                               R"(],"volume":[)" + volumes + R"(]}],"adjclose":[{"adjclose":[)" + prices +
                               "]}]}}],\"error\":null}}";
    res.set_content(answer, "application/json");
  });
  writeList("two", "AAA\r\nCCC\r\n");
  writeSettings("[Services]\nPrice Source=chart\nChart Address=" + chart.start() + "chart/\nRequests Per Second=0\n");
  ASSERT_EQ(cli("download --list two --from 2024-01-01 --to 2024-01-31").exitCode, 0);
  split = true;
  asked.clear();
  // The update asks from 15 January on and gets that one day. For AAA it agrees with the file at
  // 34.5; CCC now has 34.75 against the stored 34.5, so its old days cannot be kept and the whole
  // range is fetched.
  CliRun r = cli("download --list two --from 2024-01-01 --to 2024-01-31 --update");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "Fetched 2, skipped 0, failed 0\n"
            "Fetched in full, their prices differ from the file's on the days both hold: CCC\n");
  // From the files' newest day, 15 January 2024 (1705276800), then CCC's whole range again.
  EXPECT_EQ(asked, (std::vector<std::string>{"AAA 1705276800", "CCC 1705276800", "CCC 1703980800"}));
  // 20.75 is the new price of the first day, 1 January. Had only the newest day been written, the
  // file would have 34.75 but still 20.5 here.
  EXPECT_NE(readFile(dir / "data" / "CCC.txt").find(",20.75,"), std::string::npos);
}

// A run killed on the way (kill -9) goes on with --resume: what it wrote is not asked again,
// and every symbol of the list ends with its file.
TEST_F(DownloadCliTest, AKilledRunGoesOnWithResume) {
  TestHttpServer chart(200, std::chrono::seconds(60));
  std::mutex lock;
  std::map<std::string, int> asked;
  chart.server().Get(R"(/chart/([^/?]+))", [&](const httplib::Request& req, httplib::Response& res) {
    const std::string symbol = req.matches[1].str();
    // The delay stretches the run so that the kill can land in the middle: 30 symbols, two at
    // once, at 40 ms each take about 600 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    {
      // Two requests may be answered at once on different threads, so the counts need the lock.
      std::lock_guard g(lock);
      ++asked[symbol];
    }
    res.set_content(chartAnswer(symbol, 15), "application/json");
  });
  std::string names;
  for (int i = 0; i < 30; ++i) names += "S" + std::to_string(i) + "\r\n";
  writeList("big", names);
  writeSettings("[Services]\nPrice Source=chart\nChart Address=" + chart.start() +
                "chart/\nRequests Per Second=0\nRequests At Once=2\n");
  // The run keeps its progress beside the list, in a hidden file named after it. The test reads it
  // to decide when to kill and what must not be asked again.
  const std::filesystem::path progressFile = dir / "lists" / ".big.inc.download";

  // This local name hides the fixture's cli method, which is why the later calls go through
  // this->cli. Both strings are built before the fork, because in a process with threads the child
  // should do little more than exec.
  const std::string cli = std::string(ZORVANES_BINARY_DIR) + "/zorvanes-cli";
  const std::string settings = (dir / "s.ini").string();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    // The program replaces the child itself with no shell between, so the pid to be killed is the
    // one that downloads.
    execl(cli.c_str(), cli.c_str(), "--settings", settings.c_str(), "download", "--list", "big", "--from", "2024-01-01",
          "--to", "2024-01-31", static_cast<char*>(nullptr));
    // Reached only if exec fails. _exit ends the child without running the destructors and exit
    // handlers that belong to the test process.
    _exit(127);
  }
  // Killed once a few symbols are done, at most ten seconds on.
  const auto doneLines = [&] {
    // The leading newline ties the match to the start of a line, so the same word inside other
    // text is not counted.
    const std::string text = readFile(progressFile);
    size_t n = 0;
    for (size_t at = text.find("\ndone "); at != std::string::npos; at = text.find("\ndone ", at + 1)) ++n;
    return n;
  };
  for (int i = 0; i < 1000 && doneLines() < 8; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  // If the run had ended by itself, the kill would have come too late and there would be nothing
  // to resume.
  ASSERT_TRUE(WIFSIGNALED(status));
  // Read again only after waitpid, when no more lines can be added. The lines counted before the
  // kill may already be too few.
  const std::set<std::string> doneAtKill = [&] {
    std::set<std::string> done;
    const std::string text = readFile(progressFile);
    for (size_t at = text.find("\ndone "); at != std::string::npos; at = text.find("\ndone ", at + 1)) {
      const size_t end = text.find('\n', at + 1);
      // The marker is six characters long, newline and space included, so the symbol runs from at
      // + 6 to the next newline. A last line cut off by the kill has no newline and is left out.
      if (end != std::string::npos) done.insert(text.substr(at + 6, end - at - 6));
    }
    return done;
  }();
  ASSERT_GE(doneAtKill.size(), 8u);
  ASSERT_LT(doneAtKill.size(), 30u) << "the run ended before it was killed";

  // No dates are given: the resumed run has to go on with those of the killed one.
  CliRun r = this->cli("download --list big --resume");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // With 8 symbols done at the kill, for example, 22 are left to fetch. The symbols done before
  // are counted apart and not as skipped.
  EXPECT_EQ(r.out, "Fetched " + std::to_string(30 - doneAtKill.size()) + ", skipped 0, failed 0, " +
                       std::to_string(doneAtKill.size()) + " done before\n");
  for (int i = 0; i < 30; ++i) {
    const std::string symbol = "S" + std::to_string(i);
    EXPECT_TRUE(std::filesystem::exists(dir / "data" / (symbol + ".txt"))) << symbol;
    // What was written before the kill is not asked again; what was in flight may be.
    if (doneAtKill.count(symbol)) {
      EXPECT_EQ(asked[symbol], 1) << symbol;
    }
  }
  // A run that completes removes its progress file, so the next --resume has nothing to go on from
  // and fails with status 1.
  EXPECT_FALSE(std::filesystem::exists(progressFile));
  // Nothing left to go on from.
  EXPECT_EQ(this->cli("download --list big --resume").exitCode, 1);
  // Giving a date together with --resume is a usage error, status 2, whether or not there is a run
  // to go on with.
  EXPECT_EQ(this->cli("download --list big --resume --from 2024-01-01").exitCode, 2);
}

}  // namespace
}  // namespace zv::test
