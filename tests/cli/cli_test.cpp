// The command line end to end: exit codes, the settings file, lists and one stock.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_library.h"
#include "support/test_support.h"

namespace zv::test {
namespace {

class CliTest : public LibraryTest {
 protected:
  void SetUp() override {
    writePrices("ABCD",
                "2026-12-17,10,12,9,11,1000\r\n"
                "2026-12-16,9,10.5,8.5,10,2000\r\n"
                "2026-12-15,9.5,10,9,9.25,1500\r\n");
    writePrices("^ixic",
                "2026-12-17,1,1,1,100,0\r\n"
                "2026-12-16,1,1,1,100,0\r\n2026-12-15,1,1,1,50,0\r\n");
    writeList("b", "MSFT\r\nIBM\r\n");
    writeList("A", "AAPL\r\n\"msft\"\r\n  \r\n");
    writeSettings();
  }
};

TEST_F(CliTest, ExitCodesTellUsageFromWhatTheUserMustFix) {
  EXPECT_EQ(cli("no-such-command").exitCode, 2);
  EXPECT_EQ(cli("info").exitCode, 2);
  EXPECT_EQ(cli("--set nosuch=1 lists").exitCode, 2);
  EXPECT_EQ(cli("--set currentView=abc lists").exitCode, 2);
  EXPECT_EQ(cli("--list-dir " + shellQuote((dir / "missing").string()) + " lists").exitCode, 1);
  EXPECT_EQ(cli("list nosuch").exitCode, 1);
  CliRun missing = cli("info ZZZZ");
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("ZZZZ: Data Not Downloaded Yet"), std::string::npos);
  CliRun unsafe = cli("info ../data/ABCD");
  EXPECT_EQ(unsafe.exitCode, 1);
  EXPECT_EQ(unsafe.out, "");
}

TEST_F(CliTest, SettingsOutOfRangeAreRefusedWithTheRange) {
  for (const char* args : {"--set buyMode=3 lists", "--set currentView=0 lists", "settings save stopLossLimit=1e308",
                           "settings save unusualVolumePercentage=-1"}) {
    CliRun r = cli(args);
    EXPECT_EQ(r.exitCode, 2) << args;
    EXPECT_NE(r.err.find("out of range: a "), std::string::npos) << args << ": " << r.err;
  }
  EXPECT_NE(cli("--set buyMode=3 lists").err.find("from 1 to 2"), std::string::npos);
  EXPECT_EQ(readFile(dir / "s.ini").find("BuyMode"), std::string::npos);  // nothing was saved
  EXPECT_EQ(cli("--set buyMode=2 lists").exitCode, 0);
}

TEST_F(CliTest, FilesThatCannotBeReadSayWhy) {
  std::filesystem::create_directories(dir / "data" / "DIR.txt");
  writeFile(dir / "data" / "HEAD.txt", "Date,Open,High,Low,Close,Volume\r\n");
  writeFile(dir / "data" / "HALF.txt",
            "Date,Open,High,Low,Close,Volume\r\n2026-12-17,10,12,9,11,1000\r\n2026-12-16,-9,10.5,8.5,10,2000\r\n");
  CliRun folder = cli("info DIR");
  EXPECT_EQ(folder.exitCode, 1);
  EXPECT_NE(folder.err.find("DIR.txt\" is a folder, not a price file"), std::string::npos) << folder.err;
  EXPECT_NE(cli("show HEAD").err.find("holds a header line but no day lines"), std::string::npos);
  CliRun half = cli("info HALF");
  EXPECT_EQ(half.exitCode, 0);
  EXPECT_NE(half.out.find("rowCount\t1\nskippedLines\t1\n"), std::string::npos) << half.out;
  EXPECT_NE(half.err.find("warning: 1 line of "), std::string::npos) << half.err;
  EXPECT_NE(half.err.find("HALF.txt skipped"), std::string::npos) << half.err;
}

TEST_F(CliTest, AFifoAsTheIndexDoesNotHangStartUp) {
  std::filesystem::remove(dir / "data" / "^ixic.txt");
  ASSERT_EQ(::mkfifo((dir / "data" / "^ixic.txt").c_str(), 0600), 0);
  CliRun r = cli("info ABCD");  // the read of a FIFO would wait for a writer that never comes
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.err.find("Relative Strength Not Available"), std::string::npos) << r.err;
}

TEST_F(CliTest, ListsAreByNameIgnoringCaseAndListsFollowTheReadingRule) {
  CliRun lists = cli("lists");
  EXPECT_EQ(lists.exitCode, 0);
  EXPECT_EQ(lists.out, "A.inc\nb.inc\n");
  EXPECT_EQ(cli("list A").out, "AAPL\nmsft\n");
  EXPECT_EQ(cli("list A.inc").out, "AAPL\nmsft\n");
}

TEST_F(CliTest, SetOpWritesTheCombinedList) {
  ASSERT_EQ(cli("setop union A b -o u").exitCode, 0);
  EXPECT_EQ(readFile(dir / "lists" / "u.inc"), "AAPL\r\nmsft\r\nIBM\r\n");
  ASSERT_EQ(cli("setop difference b A -o d.inc").exitCode, 0);
  EXPECT_EQ(readFile(dir / "lists" / "d.inc"), "IBM\r\n");
  EXPECT_EQ(cli("setop xor A b -o x").exitCode, 2);
}

TEST_F(CliTest, SetOpsChangingOneListAtOnceLoseNoSymbol) {
  // Each run adds its own symbol to the list it reads: the read and the write go under one lock.
  writeList("acc", "BASE\r\n");
  std::vector<std::string> commands;
  for (int i = 0; i < 10; ++i) {
    writeList("add" + std::to_string(i), "S" + std::to_string(i) + "\r\n");
    commands.push_back("setop union acc add" + std::to_string(i) + " -o acc");
  }
  for (const CliRun& r : runCliAtOnce(dir / "s.ini", commands, dir / "runs")) EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string acc = readFile(dir / "lists" / "acc.inc");
  EXPECT_EQ(acc.rfind("BASE\r\n", 0), 0u) << acc;
  for (int i = 0; i < 10; ++i) EXPECT_NE(acc.find("S" + std::to_string(i) + "\r\n"), std::string::npos) << acc;
}

TEST_F(CliTest, InfoReportsTheSeriesAndItsRelativeStrength) {
  CliRun info = cli("info ABCD");
  ASSERT_EQ(info.exitCode, 0) << info.err;
  EXPECT_NE(info.out.find("rowCount\t3\n"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("latestDate\t12/17/2026\n"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("oldestDate\t12/15/2026\n"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("highestHigh\t12\n"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("lowestLow\t8.5\n"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("highestVolume\t2000\n"), std::string::npos) << info.out;
  // (1000 + 2000 + 1500) / 138
  EXPECT_NE(info.out.find("averageVolume\t32.6086956521739\n"), std::string::npos) << info.out;
  // (0.11 + 0.1 + 0.185) / 3
  EXPECT_NE(info.out.find("rsAverage\t0.131666666666667\n"), std::string::npos) << info.out;
}

TEST_F(CliTest, SettingsShowTheForcedValuesAndSaveKeepsRunOnlyValuesOut) {
  CliRun shown = cli("--set currentView=2 settings");
  ASSERT_EQ(shown.exitCode, 0) << shown.err;
  EXPECT_NE(shown.out.find("View\tCurrent\t2\n"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("Batch\tRS Days\t10\n"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("Scans\tBox scan Period\t12\n"), std::string::npos) << shown.out;

  ASSERT_EQ(cli("--set currentView=2 settings save buyMode=2").exitCode, 0);
  const std::string ini = readFile(dir / "s.ini");
  EXPECT_NE(ini.find("BuyMode=2"), std::string::npos) << ini;
  EXPECT_NE(ini.find("Current=4"), std::string::npos) << ini;  // --set is for one run only
  EXPECT_EQ(cli("settings save buyMode=x").exitCode, 2);
}

TEST_F(CliTest, ParallelSettingsSavesKeepEachOthersKeys) {
  // Each run saves only the key it names, over the file as it is then.
  ASSERT_EQ(cli("settings save currentView=3").exitCode, 0);  // every key is in the file now
  const char* saves[] = {"buyMode=2",
                         "currentView=2",
                         "period52week=30",
                         "periodXweek=31",
                         "stopLossLimit=0.5",
                         "EPSRankScanPercentage=15",
                         "RSRankScanPercentage=25",
                         "rsDayCurr=20"};
  std::vector<std::string> commands;
  for (const char* save : saves) commands.push_back(std::string("settings save ") + save);
  for (const CliRun& r : runCliAtOnce(dir / "s.ini", commands, dir / "runs")) EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string ini = readFile(dir / "s.ini");
  for (const char* line :
       {"BuyMode=2\r\n", "Current=2\r\n", "52 Week Period=30\r\n", "X Week Period=31\r\n", "Stop Loss Limit=0.5\r\n",
        "Rank Scan Percentage=15\r\n", "RS Rank Scan Percentage=25\r\n", "RS Days=20\r\n"})
    EXPECT_NE(ini.find(line), std::string::npos) << line << " in\n" << ini;
  // A value the run did not name stays as another run saved it, even where start-up forces one.
  ASSERT_EQ(cli("settings save buyMode=1").exitCode, 0);
  EXPECT_NE(readFile(dir / "s.ini").find("RS Days=20\r\n"), std::string::npos);
}

}  // namespace
}  // namespace zv::test
