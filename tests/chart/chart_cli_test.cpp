// zorvanes-cli chart end to end: usage errors, a missing stock and a written picture.
#include <gtest/gtest.h>

#include <string>

#include "support/test_library.h"
#include "support/test_support.h"

namespace zv::test {
namespace {

// Runs the command line's chart command against a small stock library and checks exit codes,
// printed text and the PNG files left in the test directory. SetUp gives each test the same 40-day
// price file for ABCD and a settings file with no entries, so a test states just the options or
// settings it varies. Pictures are compared with one another byte for byte rather than with stored
// images, so identical input must give identical files.
class ChartCliTest : public LibraryTest {
 protected:
  void SetUp() override {
    std::string text = "Date,Open,High,Low,Close,Volume\r\n";
    for (int d = 0; d < 40; ++d) {
      double base = 20 + (d % 7);
      // Dates run newest first without a repeat: d 0 to 19 give 12-28 down to 12-09, d 20 to 39
      // give 11-28 down to 11-09. Days stay within 9 to 28, valid in both months.
      const int day = 28 - d % 20;
      text += "2026-" + std::string(d < 20 ? "12-" : "11-") + (day < 10 ? "0" : "") + std::to_string(day) + "," +
              std::to_string(base) + "," + std::to_string(base + 1.5) + "," + std::to_string(base - 1) + "," +
              std::to_string(base + 0.5) + "," + std::to_string(1000 + 100 * d) + "\r\n";
    }
    writeFile(dir / "data" / "ABCD.txt", text);
    writeSettings("", false);
  }

  std::string png(const char* name) { return shellQuote((dir / name).string()); }
};

TEST_F(ChartCliTest, BadOptionsAreUsageErrors) {
  // Each entry is added to an otherwise valid command, so the entry alone must cause the exit code
  // 2. Spans 4 and 1002 lie just outside the limits; 1001 is accepted further down.
  for (const std::string args : {"--view 0", "--view 6", "--view x", "--size 800", "--size 0x400", "--size 800x",
                                 "--size 20000x400", "--size 800x450x3", "--span 4", "--span 1002", "--span some",
                                 "--averages 1", "--averages 50,x", "--averages 50,200,9"})
    EXPECT_EQ(cli("chart ABCD -o " + png("a.png") + " " + args).exitCode, 2) << args;
  EXPECT_EQ(cli("chart ABCD").exitCode, 2);  // no output file
  EXPECT_FALSE(std::filesystem::exists(dir / "a.png"));
}

TEST_F(ChartCliTest, MissingStockTellsTheUserAndWritesNothing) {
  CliRun r = cli("chart ZZZZ -o " + png("z.png"));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("ZZZZ: Data Not Downloaded Yet"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "z.png"));
}

TEST_F(ChartCliTest, WritesThePictureOfTheChosenViewAndSize) {
  CliRun r = cli("chart ABCD --view 2 --size 800x450 -o " + png("c.png"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Thirty Day View - ABCD"), std::string::npos) << r.out;
  int w = 0, h = 0;
  ASSERT_TRUE(pngSize(readFile(dir / "c.png"), w, h));
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 450);
}

TEST_F(ChartCliTest, TheFittedChartFromTheSettingsOrSet) {
  ASSERT_EQ(cli("--set fitChartToView=False chart ABCD --view 2 --size 400x300 -o " + png("plain.png")).exitCode, 0);
  CliRun r = cli("--set fitChartToView=True chart ABCD --view 2 --size 400x300 -o " + png("fit.png"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(readFile(dir / "fit.png"), readFile(dir / "plain.png"));
  // A settings file without the setting fits the chart.
  ASSERT_EQ(cli("chart ABCD --view 2 --size 400x300 -o " + png("default.png")).exitCode, 0);
  // This run must come before writeSettings below, while the file still lacks the setting.
  EXPECT_EQ(readFile(dir / "default.png"), readFile(dir / "fit.png"));
  // The settings file's value, as the desktop saves it, draws the same picture.
  writeSettings("[Chart]\nFit Chart To View=True\n", false);
  ASSERT_EQ(cli("chart ABCD --view 2 --size 400x300 -o " + png("stored.png")).exitCode, 0);
  EXPECT_EQ(readFile(dir / "stored.png"), readFile(dir / "fit.png"));
}

// The options draw what the settings of the same name draw.
TEST_F(ChartCliTest, SpanLogCandlesAndAveragesAsOptionsOrSettings) {
  const std::string base = "chart ABCD --view 1 --size 400x300 ";
  ASSERT_EQ(cli(base + "-o " + png("plain.png")).exitCode, 0);
  CliRun r = cli(base + "--span all --log --candles --averages 5 -o " + png("opts.png"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Five Day View - ABCD"), std::string::npos) << r.out;  // the view the boxes cover
  // Compared inside EXPECT_TRUE so that a failure does not print the bytes of both pictures.
  EXPECT_TRUE(readFile(dir / "opts.png") != readFile(dir / "plain.png"));
  // Span 1001 exceeds the 40 days loaded and so must match "all"; averageDays1=5 with the second
  // average off matches "--averages 5".
  ASSERT_EQ(cli("--set logScale=True --set candlesticks=True --set averageDays1=5 --set showAverage2=False " + base +
                "--span 1001 -o " + png("set.png"))
                .exitCode,
            0);
  EXPECT_TRUE(readFile(dir / "set.png") == readFile(dir / "opts.png"));
  // Each option alone changes the picture (the 40 days loaded have no 50- or 200-day average).
  for (const char* option : {"--span 20", "--log", "--candles", "--averages 5"}) {
    // Every pass overwrites one.png, so a failed run has to stop the test here, or the previous
    // option's picture would be compared.
    ASSERT_EQ(cli(base + option + " -o " + png("one.png")).exitCode, 0) << option;
    EXPECT_TRUE(readFile(dir / "one.png") != readFile(dir / "plain.png")) << option;
  }
}

}  // namespace
}  // namespace zv::test
