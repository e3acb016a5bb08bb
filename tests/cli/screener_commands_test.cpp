// The screener command end to end against a screener on the loopback test server.
#include <gtest/gtest.h>

#include <string>

#include "screener/fake_screener.h"
#include "support/output_node.h"
#include "support/test_library.h"
#include "support/test_support.h"

namespace zv::test {
namespace {

// Points both service addresses in the settings at a FakeScreener on the loopback server. gtest
// builds the fixture anew for each test and before SetUp runs, so base() can already be written
// into the settings, and the recorded requests belong to one test alone.
class ScreenerCommand : public LibraryTest {
 protected:
  void SetUp() override {
    writeSettings(std::string("[Services]\nScreener Address=") + screener.base() +
                  "\nQuote Page Address=" + screener.base() + "\nRequest Timeout=20\n");
  }

  FakeScreener screener;
};

TEST_F(ScreenerCommand, WritesTheListOfARequest) {
  screener.announced = 21;
  const std::string file = (dir / "growth").string();
  CliRun r = cli("screener --prmin '$5' --im 'S&P 500' -o " + shellQuote(file));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, " 21 stocks were retrieved and written to " + file + ".inc\n");
  std::string expected;
  for (int k = 0; k < 21; ++k) expected += fakeSymbol(k) + "\r\n";
  EXPECT_EQ(readFile(file + ".inc"), expected);
  // Checks the requests as well as the file: the first rows asked for must be exactly 0, 1 and 21
  // in this order, so a repeated or skipped request fails even when the list comes out right.
  EXPECT_EQ(screener.firstRows(), (std::vector<int>{0, 1, 21}));
}

TEST_F(ScreenerCommand, AFifoOrADashTakesTheListUnderItsOwnName) {
  screener.announced = 3;
  std::string expected;
  for (int k = 0; k < 3; ++k) expected += fakeSymbol(k) + "\r\n";
  OutputNode node(OutputNode::Kind::Fifo, dir.path());
  ASSERT_TRUE(node.ready());
  CliRun r = cli("screener --im 'S&P 500' -o " + shellQuote(node.path().string()));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(node.received(), expected);
  EXPECT_TRUE(node.unchanged());
  // A plain name gets .inc added, but a FIFO that is already there must be written to under its
  // own name, with no second file beside it.
  EXPECT_FALSE(std::filesystem::exists(node.path().string() + ".inc"));

  r = cli("screener --im 'S&P 500' -o -");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, expected);  // the message goes to stderr, out of the list's way
  EXPECT_TRUE(r.err.ends_with(" 3 stocks were retrieved and written to /dev/stdout\n")) << r.err;
}

TEST_F(ScreenerCommand, UrlChoicesAndRefusals) {
  CliRun r = cli("screener --prmin '$5' --im 'S&P 500' --url");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The parameters do not follow the order of the command line: im comes before prmin. The texts
  // are turned into values, $5 into 5, and the caret of the index symbol is escaped as %5E.
  EXPECT_EQ(r.out, screener.base() + "b?im=%5ESPC&prmin=5&vw=1&db=stocks&s=tk\n");

  r = cli("screener --choices dvymax");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("Any\t\n1%\t1\n")) << r.out;
  EXPECT_TRUE(r.out.ends_with("10%\t10\n15%\t15\n")) << r.out;

  const struct {
    const char* args;
    int exitCode;
    const char* inMessage;
  } cases[] = {
      {"screener --prmin 5 --url", 2, "\"$5\""},  // the valid texts are listed
      {"screener --choices price", 2, "prmin"},
      {"screener --url", 2, "Please specify one or more parameters."},
      {"screener --prmin '$5'", 2, "-o FILE"},
  };
  for (const auto& c : cases) {
    r = cli(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.inMessage), std::string::npos) << c.args << "\n" << r.err;
  }
  // Holds for the whole test: printing a URL, listing choices and refusing arguments must all be
  // done without asking the screener.
  EXPECT_EQ(screener.requests(), 0);
}

TEST_F(ScreenerCommand, AnUnrecognisedAnswerWritesNothing) {
  screener.pageWithoutMarker = 1;
  // The name already ends in .inc, so the path checked at the end is the very one a list would
  // have been written to.
  const std::string file = (dir / "growth.inc").string();
  CliRun r = cli("screener --im 'S&P 500' -o " + shellQuote(file));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Unknown response received. Please make sure you have connection to Yahoo."), std::string::npos)
      << r.err;
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace zv::test
