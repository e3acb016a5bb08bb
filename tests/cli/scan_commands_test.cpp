// The scan, batch and live commands end to end: exit codes, printed reports and saved files.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/test_library.h"
#include "support/test_support.h"

namespace zv::test {
namespace {

class ScanCommands : public LibraryTest {
 protected:
  void SetUp() override {
    writePrices("ABCD",
                "2026-12-17,10,12,9,11,1000\r\n"
                "2026-12-16,9,10.5,8.5,10,2000\r\n"
                "2026-12-15,9.5,10,9,9.25,1500\r\n");
    writePrices("^ixic", "2026-12-17,1,1,1,100,0\r\n");
    writeList("a", "ABCD\r\n");
    writeList("c", "ABCD\r\nNOPE\r\n");  // NOPE has no price file
    writeSettings();
  }
};

TEST_F(ScanCommands, ExitCodes) {
  struct Case {
    const char* args;
    int exitCode;
    const char* inMessage;
  };
  const Case cases[] = {
      {"scan sideways --list c", 2, "sideways"},
      {"scan buy --list nosuch", 1, "nosuch.inc"},
      {"batch --list c --stoploss 1,2", 2, "three numbers"},
      {"batch --list c --rsdays 5,10,0", 2, "zero"},
      {"live --list c --stoploss 2,1,1", 2, "does not lead"},
      {"batch --list c --zorvane maybe", 2, "--zorvane"},
      {"live --list nosuch.inc", 1, "nosuch.inc"},
      {"batch --list c --stoploss 1,2,1,5", 2, "three numbers"},
      {"batch --list c --stoploss 0,9999,1 --rsdays 1,10000,1", 2, "100000000 steps"},
      {"live --list c --stoploss 1,73,1 --rsdays 1,137,1", 2, "10001 steps"},
      {"batch --list c --rsdays 1,10001,1", 2, "more than 10000 steps"},
      {"--threads 0 scan buy --list c", 2, "--threads"},
  };
  for (const Case& c : cases) {
    CliRun r = cli(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.inMessage), std::string::npos) << c.args << "\n" << r.err;
  }
}

// The largest sweep allowed runs whole: 80 x 125 steps, one grid row each.
TEST_F(ScanCommands, ASweepOfTenThousandStepsRuns) {
  CliRun r =
      cli("batch --list a --stoploss 1,80,1 --rsdays 1,125,1 --grid-csv " + shellQuote((dir / "g.csv").string()));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string grid = readFile(dir / "g.csv");
  EXPECT_EQ(std::count(grid.begin(), grid.end(), '\n'), 10001);
  EXPECT_NE(grid.find("\r\n10000,80,125,"), std::string::npos);
}

TEST_F(ScanCommands, ScanPrintsHitsOrWritesAList) {
  // ABCD's highest high is on day 0: a new 52-week high.
  CliRun r = cli("scan 52week --list a.inc");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "ABCD\n");
  r = cli("scan 52week --list a -o " + shellQuote((dir / "hits.inc").string()));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(readFile(dir / "hits.inc"), "ABCD\r\n");
}

// A listed stock without a price file: the others are all run, the stock is named on stderr
// (stdout stays the hits or the report), and the exit status says the user must act.
TEST_F(ScanCommands, AListedStockWithoutAPriceFileExitsWithOneAfterTheOthers) {
  const std::string hits = shellQuote((dir / "hits2.inc").string());
  for (const std::string& command :
       std::vector<std::string>{"scan 52week --list c", "scan 52week --list c -o " + hits, "batch --list c",
                                "batch --list c --stoploss 1,2,1 --format json", "live --list c --rs off"}) {
    const CliRun r = cli("--threads 1 " + command);
    EXPECT_EQ(r.exitCode, 1) << command;
    EXPECT_NE(r.err.find("Could not read 1 of 2 stocks: NOPE"), std::string::npos) << command << "\n" << r.err;
  }
  EXPECT_EQ(cli("scan 52week --list c").out, "ABCD\n");
  EXPECT_EQ(readFile(dir / "hits2.inc"), "ABCD\r\n");
  const CliRun batch = cli("batch --list c");
  EXPECT_NE(batch.out.find("ABCD\tPyramiding Boxes\t"), std::string::npos) << batch.out;
  EXPECT_NE(batch.out.find("NOPE\tError opening stock file \n"), std::string::npos);
}

// A stock folder that does not exist is the user's to fix, not a list without signals; every
// command that reads stocks says so in the same words.
TEST_F(ScanCommands, AMissingStockFolderIsAnError) {
  const std::string folder = shellQuote((dir / "gone").string());
  const CliRun info = cli("--stock-dir " + folder + " info ABCD");
  EXPECT_EQ(info.exitCode, 1);
  ASSERT_NE(info.err.find("gone"), std::string::npos) << info.err;
  for (const char* command : {"scan buy --list c", "batch --list c", "live --list c", "show ABCD", "boxes ABCD"}) {
    CliRun r = cli("--stock-dir " + folder + " " + command);
    EXPECT_EQ(r.exitCode, 1) << command;
    EXPECT_EQ(r.out, "") << command;
    EXPECT_EQ(r.err, info.err) << command;
  }
}

TEST_F(ScanCommands, BatchAndLivePrintTheirReportsAndSaveFiles) {
  CliRun r = cli("batch --list c.inc --stoploss 1,2,1 --save-report " + shellQuote((dir / "r.txt").string()) +
                 " --save-inc " + shellQuote((dir / "t.inc").string()));
  EXPECT_EQ(r.exitCode, 1) << r.err;  // NOPE
  EXPECT_EQ(r.out.rfind("Batch Testing c\nStoploss settings starting from 1 to 2 with a step of 1\n", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("NOPE\tError opening stock file \n"), std::string::npos);
  EXPECT_NE(r.out.find("Maximum profit = "), std::string::npos);
  EXPECT_EQ(r.out.find('\r'), std::string::npos);
  std::string saved = readFile(dir / "r.txt");
  EXPECT_EQ(saved.rfind("Batch Testing c\r\n", 0), 0u);
  EXPECT_EQ(saved.substr(saved.size() - 4), "\r\n\r\n");
  EXPECT_EQ(readFile(dir / "t.inc"), "");  // three days make no trade

  r = cli("live --list a --rs off");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.rfind("Live Testing a for stoploss settings starting from ", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("\nStarting Live Trading on "), std::string::npos);
  EXPECT_NE(r.out.find("\nRS Check is Disabled\n"), std::string::npos);
  EXPECT_NE(r.out.find("\nABCD\tSkip\n"), std::string::npos);
}

}  // namespace
}  // namespace zv::test
