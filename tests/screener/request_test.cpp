// The whole request against a screener on the loopback test server.
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "platform/http_client.h"
#include "screener/fake_screener.h"
#include "screener/results.h"
#include "support/test_support.h"

namespace zv {
namespace {

using test::FakeScreener;
using test::fakeSymbol;

// Runs ProcessRequest with a real HTTP client against a FakeScreener. The options hold a pointer
// to cancel and a callback that captures the fixture, so they must not outlive it. Members are
// built in order of declaration: dir has to stand before file, whose path is made from it.
class ScreenerRequestTest : public ::testing::Test {
 protected:
  FakeScreener screener;
  test::TempDir dir;
  std::filesystem::path file = dir / "growth.inc";
  std::vector<int> bars;
  std::atomic<bool> cancel{false};

  ScreenerSelection someCriteria() {
    ScreenerSelection selection;
    selection.positions[1] = 4;  // im: "S&P 500"
    return selection;
  }
  ScreenerRequestOptions options() {
    ScreenerRequestOptions o;
    o.screenerAddress = screener.base();
    o.quotePageAddress = screener.base();
    // Longer than the 10 s for which a slow page is held back, so that a timeout cannot be what
    // ends the fetch in the cancel test.
    o.timeoutSeconds = 20;
    o.cancel = &cancel;
    // Records every length the request reports, in order. The list grows across runs, so a test
    // that runs twice has to clear it in between.
    o.progress = [this](int n) { bars.push_back(n); };
    return o;
  }
  ScreenerResult run() {
    auto client = makeCurlHttpClient();
    return ProcessRequest(*client, someCriteria(), file, options());
  }
  // The expected list file: one symbol per line, each ended by CR LF, the last one too.
  static std::string lines(int count) {
    std::string text;
    for (int k = 0; k < count; ++k) text += fakeSymbol(k) + "\r\n";
    return text;
  }
};

TEST_F(ScreenerRequestTest, FortyFiveResultsInThreePages) {
  screener.announced = 45;
  const ScreenerResult r = run();
  ASSERT_EQ(r.outcome, ScreenerOutcome::Written) << r.message;
  // The leading 0 is the first request, which supplies the count. The result pages follow with
  // rows counted from 1 and 20 to a page, so 45 stocks need pages starting at 1, 21 and 41.
  EXPECT_EQ(screener.firstRows(), (std::vector<int>{0, 1, 21, 41}));
  EXPECT_EQ(test::readFile(file), lines(45));
  EXPECT_EQ(r.message, " 45 stocks were retrieved and written to " + file.string());
  // 0 and 1 come before any result page is done. After page p of 3 the length is 1 + 77 * p / 3,
  // rounded: 26.67 gives 27, 52.33 gives 52, and the last page gives 78.
  EXPECT_EQ(bars, (std::vector<int>{0, 1, 27, 52, 78}));
  EXPECT_EQ(r.totalCount, 45);
  EXPECT_EQ(r.written, 45);
}

// The boundary of the page count: 20 results fill one page exactly and must not cause a request
// for an empty second one, while 21 need a second page for a single row.
TEST_F(ScreenerRequestTest, TwentyResultsAreOnePageAndTwentyOneTwo) {
  screener.announced = 20;
  ASSERT_EQ(run().outcome, ScreenerOutcome::Written);
  EXPECT_EQ(screener.firstRows(), (std::vector<int>{0, 1}));
  EXPECT_EQ(test::readFile(file), lines(20));
  EXPECT_EQ(bars, (std::vector<int>{0, 1, 78}));

  FakeScreener second;
  second.announced = 21;
  bars.clear();
  auto client = makeCurlHttpClient();
  ScreenerRequestOptions o = options();
  // Both addresses have to move to the second server. run() would ask the fixture's own one again,
  // whose recorded rows already hold the first request.
  o.screenerAddress = o.quotePageAddress = second.base();
  ASSERT_EQ(ProcessRequest(*client, someCriteria(), file, o).outcome, ScreenerOutcome::Written);
  EXPECT_EQ(second.firstRows(), (std::vector<int>{0, 1, 21}));
  EXPECT_EQ(test::readFile(file), lines(21));
  EXPECT_EQ(bars, (std::vector<int>{0, 1, 40, 78}));
}

TEST_F(ScreenerRequestTest, APageWithoutTheMarkerWritesNothing) {
  screener.announced = 45;
  // Pages are counted from 0 here, so 1 is the page that starts at row 21.
  screener.pageWithoutMarker = 1;
  // An existing list must survive a failed request, which holds only if the file is left alone
  // until the pages have been read. Page 1 was already parsed when page 2 failed.
  test::writeFile(file, "OLD\r\n");
  const ScreenerResult r = run();
  EXPECT_EQ(r.outcome, ScreenerOutcome::UnknownResponse);
  EXPECT_EQ(r.message, kScreenerUnknownResponseMessage);
  EXPECT_EQ(screener.firstRows(), (std::vector<int>{0, 1, 21}));  // page 3 is not fetched
  EXPECT_EQ(bars, (std::vector<int>{0, 1, 27}));                  // the bar keeps its page-1 length
  EXPECT_EQ(test::readFile(file), "OLD\r\n");
}

TEST_F(ScreenerRequestTest, EntriesNeverServedAreLeftOut) {
  screener.announced = 45;
  screener.served = 43;
  const ScreenerResult r = run();
  ASSERT_EQ(r.outcome, ScreenerOutcome::Written);
  EXPECT_EQ(test::readFile(file), lines(43));
  EXPECT_EQ(r.message, " 43 of 45 stocks were retrieved and written to " + file.string());
  // The results keep one slot per announced stock. Slots 43 and 44 stay empty; they are left out
  // of the file and of the first number in the message.
  EXPECT_EQ(r.results.size(), 45u);
  EXPECT_EQ(r.results[43], "");
}

TEST_F(ScreenerRequestTest, AScreenerAnnouncingMoreThanItServesEndsAtItsFirstEmptyPageOrTheBound) {
  // Close to the top of a signed 64-bit integer (about 9.2e18). Neither memory nor the number of
  // requests may follow the announced count, so something else has to end the loop.
  screener.announced = 8'000'000'000'000'000'000;
  screener.served = 30;
  ScreenerResult r = run();
  ASSERT_EQ(r.outcome, ScreenerOutcome::Written) << r.message;
  EXPECT_EQ(screener.firstRows(), (std::vector<int>{0, 1, 21, 41}));  // page 3 has no rows
  EXPECT_EQ(test::readFile(file), lines(30));
  EXPECT_EQ(r.message, " 30 of 8000000000000000000 stocks were retrieved and written to " + file.string());

  // Rows on every page: the request reads its bound of pages and writes them.
  FakeScreener endless;
  endless.announced = 8'000'000'000'000'000'000;
  auto client = makeCurlHttpClient();
  ScreenerRequestOptions o = options();
  o.screenerAddress = o.quotePageAddress = endless.base();
  // With 20 rows on every page, three pages give the 60 lines below. The first request is not
  // counted in this bound, hence four requests in total.
  o.maxPages = 3;
  r = ProcessRequest(*client, someCriteria(), file, o);
  ASSERT_EQ(r.outcome, ScreenerOutcome::Written) << r.message;
  EXPECT_EQ(endless.requests(), 4);
  EXPECT_EQ(test::readFile(file), lines(60));
}

// In pageWithoutMarker and failingPage, -1 means the first answer, the one with the count, and 0
// the first result page. An empty optional leaves the server's answers intact.
TEST_F(ScreenerRequestTest, AnswersThatEndTheRequestEarly) {
  struct Case {
    const char* what;
    int announced;
    std::optional<int> pageWithoutMarker, failingPage;
    ScreenerOutcome outcome;
    const char* message;
    std::vector<int> firstRows;
  } cases[] = {
      {"no results", 0, {}, {}, ScreenerOutcome::NoResults, kScreenerNoResultsMessage, {0}},
      {"a first answer without the marker",
       45,
       -1,
       {},
       ScreenerOutcome::UnknownResponse,
       kScreenerUnknownResponseMessage,
       {0}},
      {"a first answer with an error status",
       45,
       {},
       -1,
       ScreenerOutcome::UnknownResponse,
       kScreenerUnknownResponseMessage,
       {0}},
      {"a result page with an error status",
       45,
       {},
       0,
       ScreenerOutcome::UnknownResponse,
       kScreenerUnknownResponseMessage,
       {0, 1}},
  };
  for (const Case& c : cases) {
    // A new server per case, so that firstRows holds the requests of this case alone.
    FakeScreener s;
    s.announced = c.announced;
    s.pageWithoutMarker = c.pageWithoutMarker;
    s.failingPage = c.failingPage;
    auto client = makeCurlHttpClient();
    ScreenerRequestOptions o = options();
    o.screenerAddress = o.quotePageAddress = s.base();
    const ScreenerResult r = ProcessRequest(*client, someCriteria(), file, o);
    EXPECT_EQ(r.outcome, c.outcome) << c.what;
    EXPECT_EQ(r.message, c.message) << c.what;
    EXPECT_EQ(s.firstRows(), c.firstRows) << c.what;
    // The cases share one path, so a file written by an earlier case would also make the later
    // ones fail.
    EXPECT_FALSE(std::filesystem::exists(file)) << c.what;
  }
}

TEST_F(ScreenerRequestTest, NoCriteriaAndARefusedConnection) {
  auto client = makeCurlHttpClient();
  // A default selection has every criterion on Any. The request ends before anything is sent,
  // which the server's count of 0 confirms.
  const ScreenerResult none = ProcessRequest(*client, ScreenerSelection{}, file, options());
  EXPECT_EQ(none.outcome, ScreenerOutcome::NoCriteria);
  EXPECT_EQ(none.message, kScreenerNoCriteriaMessage);
  EXPECT_EQ(screener.requests(), 0);

  ScreenerRequestOptions o = options();
  o.screenerAddress = "http://127.0.0.1:1/";  // nothing listens there
  const ScreenerResult refused = ProcessRequest(*client, someCriteria(), file, o);
  EXPECT_EQ(refused.outcome, ScreenerOutcome::UnknownResponse);
  EXPECT_EQ(refused.message, kScreenerUnknownResponseMessage);
  // The message is the same as for an unreadable answer; fetchFailure tells that the fetch itself
  // failed.
  EXPECT_FALSE(refused.fetchFailure.empty());
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(ScreenerRequestTest, CancelEndsAFetchInFlight) {
  // The count matters to the callback below: three pages make the length after page 1 exactly 27.
  // With another number of pages that length may not occur, and cancel would never be set.
  screener.announced = 45;
  screener.slowPage = 1;  // answers only when released, at most in 10 s
  ScreenerRequestOptions o = options();
  o.progress = [this](int n) {
    bars.push_back(n);
    if (n == 27) cancel = true;  // the user quits while page 2 is on its way
  };
  auto client = makeCurlHttpClient();
  const ScreenerResult r = ProcessRequest(*client, someCriteria(), file, o);
  // Lets the held answer go, so that the server need not wait out its limit when the fixture is
  // torn down.
  screener.release = true;
  EXPECT_EQ(r.outcome, ScreenerOutcome::Cancelled);
  EXPECT_EQ(r.message, "");
  EXPECT_FALSE(r.fetchFailure.empty());  // the fetch was ended, not answered
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace zv
