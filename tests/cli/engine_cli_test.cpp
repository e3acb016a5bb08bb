// The command line's stock commands end to end: show, boxes, backtest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>

#include "support/test_library.h"
#include "support/test_support.h"

namespace zv::test {
namespace {

// Runs the command line as a user would and compares its exit status, standard output and error
// text with literals worked out by hand or figures read from the generated files. The fixture
// writes a one-stock library before each test, and its tests run commands over that stock or ask
// for things that must be refused. The last test needs no fixture: it generates two libraries that
// differ only in the scale of their volumes and holds the results for one against the other.
class EngineCliTest : public LibraryTest {
 protected:
  void SetUp() override {
    // One box in the one-month view: top 12 on day 7, bottom 9 on day 6, left downward on day 2.
    writePrices("ABCD",
                "2026-12-17,25.5,26,25,25.125,1200\r\n"
                "2026-12-16,9,10,9,9,1000\r\n"
                "2026-12-15,8.5,12.5,8.5,8.5,1000\r\n"
                "2026-12-14,9.7,11,9.7,9.7,1000\r\n"
                "2026-12-13,9.6,11,9.6,9.6,1000\r\n"
                "2026-12-12,9.5,11,9.5,9.5,1000\r\n"
                "2026-12-11,9,11,9,9,1000\r\n"
                "2026-12-10,10,12,10,10,1000\r\n"
                "2026-12-09,9.5,10,9.5,9.5,1000\r\n");
    writeSettings();
  }

  // The shared options stand before args, so args may open with a further global option such as
  // --stock-dir and must then name the command.
  CliRun cli(const std::string& args) {
    return runCli(dir / "s.ini", "--set currentView=2 --set useUnusualVolume=False " + args, dir.path());
  }
};

TEST_F(EngineCliTest, PrintsTheStatusLineTheBoxesAndTheBackTestLog) {
  CliRun show = cli("show ABCD");
  EXPECT_EQ(show.exitCode, 0);
  EXPECT_EQ(show.out, "Last Day - 12/17/2026: 25.5,26,25,25.125,1200, Last Box : 12,9\n");

  CliRun boxes = cli("boxes ABCD");
  EXPECT_EQ(boxes.exitCode, 0);
  EXPECT_EQ(boxes.out, "box\t0\t7\t6\t2\t0\nlast\t12,9\n");

  CliRun backtest = cli("backtest ABCD --rs off");
  EXPECT_EQ(backtest.exitCode, 0);
  EXPECT_EQ(backtest.out,
            "Buy Mode = BoxTops\nBacktesting - ABCD\nTrying with Zorvanes\n----------------------\n"
            "Zorvane not found\nTrying with Unusual Volume\n--------------------------\n"
            "Checking for Pyramiding boxes\nSufficient boxes not found. Not taking any action.\n");

  EXPECT_EQ(cli("backtest ABCD --zorvane off --pyramiding off").out, "Buy Mode = BoxTops\nBacktesting - ABCD\n");
}

TEST_F(EngineCliTest, StocksThatCannotBeShownExitWithAMessage) {
  CliRun missing = cli("backtest ZZZZ");
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("ZZZZ: Data Not Downloaded Yet"), std::string::npos);

  // From the data folder this path leads to the existing ABCD file, so the failure must come from
  // the form of the symbol and not from a missing file.
  CliRun unsafe = cli("show ../data/ABCD");
  EXPECT_EQ(unsafe.exitCode, 1);
  EXPECT_EQ(unsafe.out, "");
  EXPECT_NE(unsafe.err.find("../data/ABCD"), std::string::npos);

  CliRun noFolder = cli("--stock-dir " + shellQuote((dir / "missing").string()) + " boxes ABCD");
  EXPECT_EQ(noFolder.exitCode, 1);
  EXPECT_NE(noFolder.err.find("the stock-file folder"), std::string::npos);

  // A value the option does not accept ends with 2, while the stocks and folders above that cannot
  // be read end with 1.
  EXPECT_EQ(cli("backtest ABCD --rs maybe").exitCode, 2);
}

// A generated library whose volumes pass 2^31: info and show give them to the digit, and the
// unusual-volume scan finds the surges of the library it was scaled from.
TEST(LargeVolumeCli, GeneratedVolumesBeyond32BitsShowExactlyAndTheirSurgesAreFound) {
  TempDir plain, scaled;
  SampleLibraryOptions options;
  options.withCompanyData = false;
  ASSERT_TRUE(generateSampleLibrary(plain.path(), options));
  options.volumeScale = 1000;
  ASSERT_TRUE(generateSampleLibrary(scaled.path(), options));
  // Kept in 64 bits, since the values compared here pass INT32_MAX. A symbol's first lookup starts
  // it at 0.
  std::map<std::string, int64_t> highest;
  int beyond32Bits = 0;
  for (int i = 0; i < options.stockCount; ++i) {
    const std::string symbol = sampleSymbol(i);
    // The volume column as the file holds it: the newest day's text and the largest value.
    std::istringstream file(readFile(scaled / "data" / (symbol + ".txt")));
    std::string line, newest;
    std::getline(file, line);  // the header
    while (std::getline(file, line)) {
      std::string field;
      std::istringstream fields(line);
      // Each pass overwrites field, so after six reads it holds column 5, the volume, behind the
      // date and the four prices.
      for (int f = 0; f <= 5; ++f) std::getline(fields, field, ',');
      if (newest.empty()) newest = field;
      highest[symbol] = std::max<int64_t>(highest[symbol], std::stoll(field));
    }
    const CliRun info = runCli(scaled / "zorvanes.ini", "info " + symbol, scaled.path());
    EXPECT_NE(info.out.find("\nhighestVolume\t" + std::to_string(highest[symbol]) + "\n"), std::string::npos)
        << info.out;
    const CliRun show = runCli(scaled / "zorvanes.ini", "show " + symbol, scaled.path());
    EXPECT_NE(show.out.find("," + newest + ", Last Box : "), std::string::npos) << newest << "\n" << show.out;
    // Counts a stock only if both its highest and its newest volume exceed 2147483647, so that
    // info and show are each tested with a large number.
    beyond32Bits += highest[symbol] > INT32_MAX && std::stoll(newest) > INT32_MAX;
  }
  EXPECT_GE(beyond32Bits, 5);

  const CliRun hits = runCli(scaled / "zorvanes.ini", "scan unusual --list all", scaled.path());
  EXPECT_EQ(hits.exitCode, 0) << hits.err;
  // One factor on every volume leaves the ratio between any two days as it was, so both libraries
  // must list the same symbols in the same order.
  EXPECT_EQ(hits.out, runCli(plain / "zorvanes.ini", "scan unusual --list all", plain.path()).out);
  std::istringstream symbols(hits.out);
  int largeHits = 0;
  for (std::string symbol; std::getline(symbols, symbol);) largeHits += highest[symbol] > INT32_MAX;
  EXPECT_GE(largeHits, 1) << hits.out;
}

}  // namespace
}  // namespace zv::test
