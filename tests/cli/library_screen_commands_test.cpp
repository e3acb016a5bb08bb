// The screen command end to end on a generated library: its agreement with the scans, its
// messages and exit codes, and its saved screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/test_library.h"
#include "support/test_support.h"

namespace zv::test {
namespace {

// Runs the screen command against the sample library and judges it by what other commands print
// for the same data, by the files it writes and by its exit codes. The helper below turns output
// or a list file into sorted, non-empty lines, so results can be compared or counted whatever
// their order and whether lines end in LF or CRLF. The tests on saved screens go step by step:
// later commands read what earlier ones stored, so their order matters.
std::vector<std::string> sortedLines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    // A last line without a newline still counts: end becomes the text's size, at moves past it
    // and the loop stops.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
    at = end + 1;
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

using ScreenCommand = SampleLibraryTest;

TEST_F(ScreenCommand, InBoxListsExactlyWhatTheInBoxScanLists) {
  for (const char* view : {"3", "5"}) {
    const std::string set = std::string(" --set currentView=") + view;
    const CliRun scan = cli(set + " scan inbox --list all");
    const CliRun screen = cli(set + " screen --in-box --watch-list all");
    ASSERT_EQ(scan.exitCode, 0) << scan.err;
    ASSERT_EQ(screen.exitCode, 0) << screen.err;
    // Compared unsorted, so the order of the symbols must agree too.
    EXPECT_EQ(screen.out, scan.out);
    // Without this, two empty outputs would pass as agreement.
    EXPECT_FALSE(scan.out.empty());
    // The whole library is the list of every price file.
    EXPECT_EQ(sortedLines(cli(set + " screen --in-box").out), sortedLines(scan.out));
  }
}

TEST_F(ScreenCommand, BadCriteriaAreRefusedWithTheOptionAndItsRange) {
  struct Case {
    const char* args;
    int exitCode;
    const char* inMessage;
  };
  // Code 2 marks a command line that is refused as written, such as a mistyped option or no
  // criterion; code 1 marks a well-formed one whose named screen or list does not exist.
  const Case cases[] = {
      {"screen --price-min abc", 2, "--price-min takes a number from 0 to 1000000, not \"abc\""},
      {"screen --rsrank-min 120", 2, "--rsrank-min takes a whole number from 0 to 100"},
      {"screen --above-ma 30", 2, "--above-ma takes one of 10, 20, 50, 150 or 200"},
      {"screen --pric-min 3", 2, "did you mean --price-min"},
      {"screen", 2, "at least one criterion"},
      {"screen --saved nosuch", 1, "no saved screen named \"nosuch\""},
      {"screen --in-box --watch-list nosuch", 1, "nosuch.inc"},
  };
  for (const Case& c : cases) {
    const CliRun r = cli(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args << ": " << r.err;
    EXPECT_NE(r.err.find(c.inMessage), std::string::npos) << c.args << ": " << r.err;
    EXPECT_TRUE(r.out.empty()) << c.args;
  }
}

TEST_F(ScreenCommand, SavedScreensRunAsTheirCriteria) {
  const CliRun direct = cli("screen --above-ma 20 --change-1m-min 0");
  ASSERT_EQ(direct.exitCode, 0) << direct.err;
  ASSERT_FALSE(direct.out.empty());
  const CliRun save = cli("screen --above-ma 20 --change-1m-min 0 --save 'up trend'");
  ASSERT_EQ(save.exitCode, 0) << save.err;
  // The list shows the criteria in the command's own order, not as typed: --above-ma was given
  // first but comes second.
  EXPECT_EQ(cli("screen --list").out, "up trend\t--change-1m-min 0 --above-ma 20\n");
  // A saved screen is found whatever the case of its name.
  EXPECT_EQ(cli("screen --saved 'UP TREND'").out, direct.out);

  const CliRun written = cli("screen --saved 'up trend' -o trend");
  ASSERT_EQ(written.exitCode, 0) << written.err;
  std::string expected;
  // The list file holds the printed symbols with CRLF endings: "A\nB\n" on the output is
  // "A\r\nB\r\n" in trend.inc.
  for (char c : direct.out) expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(readFile(dir / "watchlists" / "trend.inc"), expected);

  // Criteria given with --saved are added to it.
  const CliRun narrower = cli("screen --saved 'up trend' --price-max 30 --format csv");
  ASSERT_EQ(narrower.exitCode, 0) << narrower.err;
  // Only --price-max is typed here, so change_1m_pct and ma_20 in the header show that the saved
  // criteria are still in force.
  EXPECT_EQ(narrower.out.substr(0, narrower.out.find("\r\n")), "symbol,close,change_1m_pct,ma_20");

  EXPECT_EQ(cli("screen --delete 'up trend'").exitCode, 0);
  EXPECT_EQ(cli("screen --list").out, "");
}

TEST_F(ScreenCommand, WithoutTheCompanyDatabaseRankCriteriaAreLeftOutAndSaid) {
  const CliRun price = cli("screen --price-min 20");
  const CliRun both = cli("screen --price-min 20 --rsrank-min 80 --format json");
  // Exit code 1 does not mean an empty result here: the price criterion still runs and its matches
  // are printed.
  EXPECT_EQ(both.exitCode, 1);
  EXPECT_NE(both.err.find("rsrank-min"), std::string::npos) << both.err;
  EXPECT_NE(both.err.find("no company database"), std::string::npos) << both.err;
  // Asking for a rank must not create the database as a side effect.
  EXPECT_FALSE(std::filesystem::exists(dir / "watchlists" / "stockdata.mdb"));
  // Counting opening braces gives the number of matches only as long as each match is one flat
  // object.
  const size_t matches = static_cast<size_t>(std::count(both.out.begin(), both.out.end(), '{'));
  EXPECT_EQ(matches, sortedLines(price.out).size());
  EXPECT_GT(matches, 0u);
}

TEST_F(ScreenCommand, AMarkedScreenRunsWithTheDaysSignals) {
  ASSERT_EQ(cli("screen --above-ma 20 --save up --after-download on").exitCode, 0);
  EXPECT_EQ(cli("screen --list").out, "up\t--above-ma 20\t(after the daily download)\n");
  const CliRun direct = cli("screen --above-ma 20");
  const CliRun signals = cli("signals --run --list all");
  ASSERT_EQ(signals.exitCode, 0) << signals.err;
  const size_t n = sortedLines(direct.out).size();
  // The screen runs as part of the signals run and writes its own list, named "screen-" plus the
  // name it was saved under.
  EXPECT_NE(signals.out.find("screen up: " + std::to_string(n) + " stocks in screen-up.inc"), std::string::npos)
      << signals.out;
  EXPECT_EQ(sortedLines(readFile(dir / "watchlists" / "screen-up.inc")), sortedLines(direct.out));

  // Switching the mark off keeps the screen itself, as the next listing shows.
  const CliRun off = cli("screen --saved UP --after-download off");
  EXPECT_EQ(off.exitCode, 0) << off.err;
  EXPECT_EQ(cli("screen --list").out, "up\t--above-ma 20\n");
  // The mark needs a saved screen to belong to, and it can't be set on one while extra criteria
  // are given.
  EXPECT_EQ(cli("screen --after-download on").exitCode, 2);
  EXPECT_EQ(cli("screen --saved up --price-min 3 --after-download on").exitCode, 2);
}

}  // namespace
}  // namespace zv::test
