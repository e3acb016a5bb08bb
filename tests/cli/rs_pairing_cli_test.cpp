// Relative strength on the command line: the pairing of stock days with index rows, the warning
// for days paired with index rows of other dates, and the word on a missing index.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "common/date.h"
#include "support/test_library.h"
#include "support/test_support.h"
#include "support/thread_counts.h"

namespace zv::test {
namespace {

// Day lines for the days newest..oldest counted back from 2024-06-28, one calendar day apart.
std::string dayLines(int newest, int oldest, double base) {
  std::string text;
  for (int back = newest; back <= oldest; ++back) {
    const YearMonthDay d = ymdFromDate(Date{dateFromYmd(2024, 6, 28).serial - back});
    const double close = base + (back * 37 % 101) / 10.0;
    char line[96];
    std::snprintf(line, sizeof line, "%04d-%02d-%02d,%.2f,%.2f,%.2f,%.2f,1000\r\n", d.year, d.month, d.day, close,
                  close + 1, close - 1, close);
    text += line;
  }
  return text;
}

// The line of `info` that starts with name (its value and the line end).
std::string infoLine(const std::string& out, const std::string& name) {
  const size_t at = out.find(name + "\t");
  return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
}

int countOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

constexpr const char* kMisaligned = "warning: RS pairs stock days with index rows by position";

// ABCD covers days 0..119; the index ends ten days later (days -10..130). LATE ends five days
// before the index's start, SHORT three.
class RSPairingCli : public LibraryTest {
 protected:
  void SetUp() override {
    writePrices("ABCD", dayLines(0, 119, 40));
    writePrices("LATE", dayLines(5, 119, 20));
    writePrices("SHORT", dayLines(3, 60, 60));
    writePrices("^ixic", dayLines(-10, 130, 2000));
    writeList("l", "ABCD\r\nLATE\r\nSHORT\r\n");
    writeSettings();
  }
};

TEST_F(RSPairingCli, ByDateInfoGivesTheAveragesOfTheIndexCutToTheStocksDays) {
  const CliRun byPosition = cli("info ABCD");
  const CliRun byDate = cli("--set rsPairing=Date info ABCD");
  writePrices("^ixic", dayLines(0, 119, 2000));
  const CliRun cut = cli("info ABCD");
  ASSERT_EQ(byDate.exitCode, 0) << byDate.err;
  ASSERT_NE(infoLine(cut.out, "rsAverage"), "");
  for (const char* average : {"rsAverage", "rsAveragePartial"}) {
    EXPECT_EQ(infoLine(byDate.out, average), infoLine(cut.out, average)) << average;
    EXPECT_NE(infoLine(byPosition.out, average), infoLine(cut.out, average)) << average;
  }
  EXPECT_EQ(byDate.err, "");
  EXPECT_EQ(cut.err, "");
  // By position the pair is reported, with both dates.
  EXPECT_NE(byPosition.err.find(kMisaligned), std::string::npos) << byPosition.err;
  EXPECT_NE(byPosition.err.find("for 1 of 1 stock (ABCD: 120 days paired with another date, the newest 6/28/2024 "
                                "against the index's 7/8/2024)"),
            std::string::npos)
      << byPosition.err;
  EXPECT_NE(byPosition.err.find("--set rsPairing=Date"), std::string::npos) << byPosition.err;
}

TEST_F(RSPairingCli, CommandsThatUseRSSayOncePerRunHowManyStocksMeetOtherDates) {
  writePrices("ABCD", dayLines(-10, 119, 40));  // lined up with the index
  for (const char* command : {"batch --list l", "live --list l", "scan buy --list l", "scan belowstoploss --list l"}) {
    test::onEveryThreadCount([&](int threads) {
      const CliRun r = cli("--threads " + std::to_string(threads) + " " + command);
      EXPECT_EQ(r.exitCode, 0) << command << "\n" << r.err;
      EXPECT_EQ(countOf(r.err, kMisaligned), 1) << command << "\n" << r.err;
      EXPECT_NE(r.err.find("for 2 of 3 stocks (the first, LATE: 115 days paired with another date, the newest "
                           "6/23/2024 against the index's 7/8/2024)"),
                std::string::npos)
          << command << "\n"
          << r.err;
      return r.err;  // the same words on any number of threads
    });
    EXPECT_EQ(cli(std::string("--set rsPairing=Date ") + command).err, "") << command;
  }
  // Commands and runs that use no RS say nothing of it.
  for (const char* command : {"scan 52week --list l", "show LATE", "boxes LATE", "batch --list l --rs off",
                              "backtest LATE --rs off", "--set rsCheckEnabled=False scan buy --list l"})
    EXPECT_EQ(cli(command).err, "") << command;
  EXPECT_EQ(countOf(cli("backtest LATE").err, kMisaligned), 1);
}

// By date, the days after the index's last day have no RS: left out of the averages, the RS
// condition met on them, and the run says once how many stocks have such days.
TEST_F(RSPairingCli, ByDateDaysBeyondTheIndexAreToldOncePerRun) {
  constexpr const char* kUncovered = "warning: RS pairs stock days with the index by date, and ";
  writePrices("^ixic", dayLines(20, 130, 2000));  // ends 20 days before ABCD, 15 before LATE, 17 before SHORT
  for (const char* command : {"batch --list l", "live --list l", "scan buy --list l"}) {
    for (const char* threads : {"--threads 1 ", "--threads 3 "}) {
      const CliRun r = cli(std::string("--set rsPairing=Date ") + threads + command);
      EXPECT_EQ(r.exitCode, 0) << command << "\n" << r.err;
      EXPECT_EQ(countOf(r.err, kUncovered), 1) << threads << command << "\n" << r.err;
      EXPECT_NE(r.err.find("3 of 3 stocks have days outside the index's dates, which have no RS and meet the RS "
                           "condition (the first, ABCD: 20 days after the index's last day 6/8/2024)"),
                std::string::npos)
          << threads << command << "\n"
          << r.err;
    }
  }
  // The averages are those of the days the index reaches: a stock file cut to them gives the same.
  const CliRun byDate = cli("--set rsPairing=Date info ABCD");
  EXPECT_NE(byDate.err.find("(ABCD: 20 days after the index's last day 6/8/2024)"), std::string::npos) << byDate.err;
  writePrices("ABCD", dayLines(20, 119, 40));
  const CliRun cut = cli("--set rsPairing=Date info ABCD");
  EXPECT_EQ(cut.err, "");
  for (const char* average : {"rsAverage", "rsAveragePartial"})
    EXPECT_EQ(infoLine(byDate.out, average).empty(), false) << average;
  EXPECT_EQ(infoLine(byDate.out, "rsAverage"), infoLine(cut.out, "rsAverage"));
}

TEST_F(RSPairingCli, OnlyCommandsThatUseRSReportAMissingIndexAndHowToAddIt) {
  std::filesystem::remove(dir / "data" / "^ixic.txt");
  for (const char* command : {"info ABCD", "backtest ABCD", "batch --list l", "live --list l", "scan buy --list l"}) {
    const CliRun r = cli(command);
    EXPECT_EQ(countOf(r.err, "Unable to read ^IXIC.txt, Relative Strength Not Available"), 1) << command << r.err;
    EXPECT_NE(r.err.find("zorvanes-cli import FILE --symbol ^IXIC"), std::string::npos) << command << r.err;
  }
  for (const char* command : {"show ABCD", "boxes ABCD", "lists", "list l", "settings", "scan inbox --list l",
                              "backtest ABCD --rs off", "batch --list l --rs off"})
    EXPECT_EQ(cli(command).err, "") << command;
}

}  // namespace
}  // namespace zv::test
