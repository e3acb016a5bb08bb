/*
 * Checks price downloading from the request address to the stored file. The first tests hand
 * literal text to the pure functions that build URLs, step back by months, keep history lines and
 * convert chart answers. The rest use a fixture that runs a local HTTP server and a real curl
 * client: a test sets the answer for a symbol, runs DownloadStock or DownloadWatchList, then reads
 * the price file, the recorded log, the failure reason or the pauses. Answers must be set before
 * the download they serve. Pauses and the clock can be injected, so tests of retries and spacing
 * need not wait for real.
 */
#include "download/price_download.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <zlib.h>

#include "support/test_http_server.h"
#include "support/test_support.h"

namespace zv {
namespace {

using test::readFile;
using test::TempDir;
using test::TestHttpServer;
using test::writeFile;

// Keeps what a Downloader logs, so a test can ask afterwards whether a kind of entry with some
// text came up. Writing takes the mutex; has() and the tests' own clearing of entries do not, so
// use those once the download call has returned.
struct RecordingLog : EventLog {
  std::mutex mutex;
  std::vector<std::pair<LogKind, std::string>> entries;
  void logEvent(LogKind kind, std::string_view text) override {
    std::lock_guard lock(mutex);
    // The text is copied because a string_view owns nothing and may point at a string gone after
    // the call.
    entries.emplace_back(kind, std::string(text));
  }
  // True when one entry has both this kind and this text somewhere in it. A part is enough, so
  // "MSFT: " matches whatever reason curl gives after it.
  bool has(LogKind kind, const std::string& part) {
    for (auto& [k, t] : entries)
      if (k == kind && t.find(part) != std::string::npos) return true;
    return false;
  }
};

// A classic answer: the header and days newest first from 28 June 2024 back, LF or CR LF ended.
std::string classicAnswer(int days, const char* lineEnd = "\n") {
  std::string text = std::string("Date,Open,High,Low,Close,Volume,Adj Close") + lineEnd;
  // Must stay equal to kClassicEnd. Stepping the serial number back crosses month ends without
  // special care and includes weekends, so twelve days run from 28 down to 17 June.
  const Date newest = dateFromYmd(2024, 6, 28);
  for (int i = 0; i < days; ++i) {
    const YearMonthDay d = ymdFromDate(Date{newest.serial - i});
    char line[128];
    // For i = 0 this gives 2024-06-28,10.25,11.75,9.10,10.50,1000,10.50. The low lies under the
    // open and close and the high above them for any i, so no row is dropped for its prices. The
    // two decimals are fixed because tests compare the stored file with this text byte for byte.
    std::snprintf(line, sizeof line, "%04d-%02d-%02d,%d.25,%d.75,%d.10,%d.50,%d,%d.50%s", d.year, d.month, d.day,
                  10 + i, 11 + i, 9 + i, 10 + i, 1000 + i, 10 + i, lineEnd);
    text += line;
  }
  return text;
}

const Date kStart = dateFromYmd(2003, 1, 15);
const Date kEnd = dateFromYmd(2003, 7, 14);
// The days of every classic answer above.
const Date kClassicStart = dateFromYmd(2024, 5, 1);
// From 1 May this is 59 days, which leaves room for the 30 days of the longest answer accepted
// here. The 800-day answer overruns it on purpose.
const Date kClassicEnd = dateFromYmd(2024, 6, 28);
// The first bar of chartJson is on this day, so with kEnd2024 as the end none of its bars is
// trimmed.
const Date kEarly2024 = dateFromYmd(2024, 1, 1);
const Date kEnd2024 = dateFromYmd(2024, 12, 31);

// Pins the whole address, order of keys included. The classic form counts months from zero: 15
// January to 14 July 2003 becomes a=0, b=15 and d=6, e=14.
TEST(HistoryUrlTest, QueryKeysInOrderWithTheSymbolEncoded) {
  Config c = defaultConfig();
  c.priceHistoryAddress = "http://prices.example/";
  EXPECT_EQ(ConstructHistoryURL(c, "IBM", kStart, kEnd),
            "http://prices.example/table.csv?a=0&b=15&c=2003&d=6&e=14&f=2003&g=d&y=0&ignore=.csv&s=IBM");
  // The caret of an index symbol has to be escaped as %5E, and December is month 11.
  EXPECT_EQ(ConstructHistoryURL(c, "^IXIC", dateFromYmd(2004, 1, 1), dateFromYmd(2004, 12, 31)),
            "http://prices.example/table.csv?a=0&b=1&c=2004&d=11&e=31&f=2004&g=d&y=0&ignore=.csv&s=%5EIXIC");
  c.chartAddress = "https://chart.example/v8/finance/chart/";
  // A day of margin on each side: from 31 December 2023 (1703980800) to the end of 3 January.
  EXPECT_EQ(ConstructChartURL(c, "BRK B", dateFromYmd(2024, 1, 1), dateFromYmd(2024, 1, 2)),
            "https://chart.example/v8/finance/chart/BRK%20B?period1=1703980800&period2=1704326400"
            "&interval=1d&events=history&includeAdjustedClose=true");
  // The source is matched whatever its case: "Classic" here and "classic" in the fixture below
  // choose the same address form.
  c.priceSource = "Classic";
  EXPECT_EQ(requestAddressFor(c, "IBM", kStart, kEnd), ConstructHistoryURL(c, "IBM", kStart, kEnd));
  c.priceSource = "chart";
  EXPECT_EQ(requestAddressFor(c, "IBM", kStart, kEnd), ConstructChartURL(c, "IBM", kStart, kEnd));
}

// Going back by months keeps the day of the month unless the target month is shorter. 31 March
// 2024 less one month gives 29 February, the same day in 2023 gives 28 February, and 31 January
// steps over the year end to 31 December.
TEST(MonthsBeforeTest, KeepsTheDayClippedToTheMonthEnd) {
  const struct {
    int y, m, d, months, ey, em, ed;
  } cases[] = {{2024, 3, 31, 1, 2024, 2, 29},  {2023, 3, 31, 1, 2023, 2, 28}, {2024, 1, 15, 12, 2023, 1, 15},
               {2024, 1, 31, 1, 2023, 12, 31}, {2024, 8, 31, 6, 2024, 2, 29}, {2024, 5, 31, 3, 2024, 2, 29},
               {2024, 7, 31, 1, 2024, 6, 30}};
  for (const auto& c : cases) {
    const YearMonthDay r = ymdFromDate(monthsBefore(dateFromYmd(c.y, c.m, c.d), c.months));
    // Both dates are folded into one number, 20240229 for 29 February 2024, so one comparison
    // covers year, month and day.
    EXPECT_EQ(r.year * 10000 + r.month * 100 + r.day, c.ey * 10000 + c.em * 100 + c.ed)
        << c.y << "-" << c.m << "-" << c.d << " less " << c.months;
  }
}

// Lines are picked by their shape: the header and the lines that begin with a day stay, the HTML
// line goes. A day line with six fields instead of seven still passes here; the check against the
// header's field count is separate. LF and CR LF input both come out as CR LF.
TEST(KeptHistoryLinesTest, KeepsHeaderAndDayLinesEachEndedByCrLf) {
  int pieces = 0;
  EXPECT_EQ(keptHistoryLines("Date,Open,High,Low,Close,Volume,Adj Close\r\n"
                             "2024-06-28,1,2,0.5,1.5,100,1.5\r\n"
                             "<html>,short\r\n"
                             "2024-06-27,1,2,0.5,1.5,100\n",
                             pieces),
            "Date,Open,High,Low,Close,Volume,Adj Close\r\n2024-06-28,1,2,0.5,1.5,100,1.5\r\n"
            "2024-06-27,1,2,0.5,1.5,100\r\n");
  EXPECT_EQ(pieces, 5);  // the final LF yields an empty piece
  // Empty text still counts as one piece, the empty one, so the count is never zero for an answer
  // without content.
  EXPECT_EQ(keptHistoryLines("", pieces), "");
  EXPECT_EQ(pieces, 1);
}

// The stamps are UTC seconds, and the date written is the day at the exchange, found by adding
// gmtoffset. The input runs oldest first and the output newest first, as in the classic layout.
TEST(ChartAnswerTest, RowsNewestFirstInTheExchangeDateWithoutNullDays) {
  // New York (UTC-5 in winter): bars stamped 14:30 UTC, the open. 2, 3 and 4 January 2024.
  const ChartAsk january{"SPY", dateFromYmd(2024, 1, 1), dateFromYmd(2024, 1, 31)};
  const std::string ny = R"({"chart":{"result":[{"meta":{"symbol":"SPY","gmtoffset":-18000},
    "timestamp":[1704205800,1704292200,1704378600],
    "indicators":{"quote":[{"open":[10.5,null,11.25],"high":[11.0,12,12.000000476837158],
      "low":[10.0,11,10.5],"close":[10.75,11.5,11.75],"volume":[1000,2000,3000]}],
      "adjclose":[{"adjclose":[10.7,11.4,11.699999809265137]}]}}],"error":null}})";
  ChartConversion c = chartAnswerToHistory(ny, january);
  ASSERT_TRUE(c.ok) << c.error;
  // 3 January is missing because its open is null. The single-precision noise is rounded away:
  // 12.000000476837158 becomes 12 and 11.699999809265137 becomes 11.7.
  EXPECT_EQ(c.text,
            "Date,Open,High,Low,Close,Volume,Adj Close\n"
            "2024-01-04,11.25,12,10.5,11.75,3000,11.7\n"
            "2024-01-02,10.5,11,10,10.75,1000,10.7\n");

  // Tokyo (UTC+9): a bar stamped 00:00 UTC is 09:00 on the same local day, one stamped 23:00
  // UTC falls on the next local day.
  const std::string tokyo = R"({"chart":{"result":[{"meta":{"symbol":"spy","gmtoffset":32400},
    "timestamp":[1704153600,1704236400],
    "indicators":{"quote":[{"open":[1,2],"high":[1,2],"low":[1,2],"close":[1,2],"volume":[5,6]}],
      "adjclose":[{"adjclose":[1,2]}]}}],"error":null}})";
  c = chartAnswerToHistory(tokyo, january);
  // The meta says "spy" while "SPY" was asked for, so this also shows that case does not matter
  // when the symbols are compared.
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(c.text, "Date,Open,High,Low,Close,Volume,Adj Close\n2024-01-03,2,2,2,2,6,2\n2024-01-02,1,1,1,1,5,1\n");
}

TEST(ChartAnswerTest, DaysWithPricesNoFileCanHoldAreLeftOut) {
  // A negative low, a zero close and an absurd high: the price-file reader would skip each day.
  const std::string answer = R"({"chart":{"result":[{"meta":{"symbol":"SPY","gmtoffset":0},
    "timestamp":[1704153600,1704240000,1704326400,1704412800],
    "indicators":{"quote":[{"open":[1,2,3,4],"high":[1,2,1e300,4],"low":[-1,2,3,4],"close":[1,0,3,4],
      "volume":[5,6,7,8]}]}}],"error":null}})";
  const ChartConversion c = chartAnswerToHistory(answer, {"SPY", dateFromYmd(2024, 1, 1), dateFromYmd(2024, 1, 31)});
  ASSERT_TRUE(c.ok) << c.error;
  // Three of the four days drop out, and 5 January stays. The answer has no adjclose list, yet the
  // row still gets an Adj Close, here equal to its close.
  EXPECT_EQ(c.text, "Date,Open,High,Low,Close,Volume,Adj Close\n2024-01-05,4,4,4,4,8,4\n");
}

TEST(ChartAnswerTest, VolumesBeyond32BitsAreWrittenToTheDigit) {
  // 2^53 - 1 is the largest volume a price file holds; the day above it is left out.
  const std::string answer = R"({"chart":{"result":[{"meta":{"symbol":"SPY","gmtoffset":0},
    "timestamp":[1704153600,1704240000,1704326400],
    "indicators":{"quote":[{"open":[1,2,3],"high":[1,2,3],"low":[1,2,3],"close":[1,2,3],
      "volume":[5000000001,9007199254740991,9007199254740992]}]}}],"error":null}})";
  const ChartConversion c = chartAnswerToHistory(answer, {"SPY", dateFromYmd(2024, 1, 1), dateFromYmd(2024, 1, 31)});
  ASSERT_TRUE(c.ok) << c.error;
  // 5000000001 does not fit in 32 bits and 9007199254740991 has sixteen digits, so a narrower
  // integer or a rounded number format would change the text.
  EXPECT_EQ(c.text,
            "Date,Open,High,Low,Close,Volume,Adj Close\n2024-01-03,2,2,2,2,9007199254740991,2\n"
            "2024-01-02,1,1,1,1,5000000001,1\n");
}

TEST(ChartAnswerTest, UnknownSymbolsAndOtherTextsAreErrors) {
  const ChartAsk asked{"IBM", dateFromYmd(2024, 1, 1), dateFromYmd(2024, 1, 31)};
  ChartConversion c = chartAnswerToHistory(
      R"({"chart":{"result":null,"error":{"code":"Not Found","description":"No data found, symbol may be delisted"}}})",
      asked);
  EXPECT_FALSE(c.ok);
  // The description is preferred to the code "Not Found", as it is the text that tells the user
  // something.
  EXPECT_EQ(c.error, "No data found, symbol may be delisted");
  // Texts that say nothing: the error as it came stands in for the reason.
  for (const char* error : {R"({"code":""})", R"({"code":" ","description":""})", R"({})", "7"}) {
    c = chartAnswerToHistory(std::string(R"({"chart":{"error":)") + error + "}}", asked);
    // rfind with position 0 tests only the start of the string, so this checks the prefix; the
    // next check looks for the raw error behind it.
    EXPECT_EQ(c.error.rfind("the chart service reported an error without a reason: \"", 0), 0u) << c.error;
    EXPECT_NE(c.error.find(error), std::string::npos) << c.error;
  }
  // Each text goes wrong at a later point: nothing at all, no JSON, JSON that is not an object, a
  // chart that is not an object, a result entry that is not an object. They share one error.
  for (const char* text : {"", "<html>busy</html>", "[]", R"({"chart":5})", R"({"chart":{"result":[7]}})"}) {
    EXPECT_EQ(chartAnswerToHistory(text, asked).error, kNotAPriceHistory) << text;
  }
  // Nesting far deeper than a chart is refused before a document is built.
  c = chartAnswerToHistory(R"({"chart":)" + std::string(size_t{1} << 20, '[') + std::string(size_t{1} << 20, ']') + "}",
                           asked);
  // The input opens 2^20 brackets. A parser that recursed into each of them could exhaust the
  // stack, so the depth limit has to act first.
  EXPECT_EQ(c.error, "the answer is nested too deeply");
  // A result without days converts to a header alone (the checks then refuse it).
  c = chartAnswerToHistory(
      R"({"chart":{"result":[{"meta":{"symbol":"IBM"},"indicators":{"quote":[{}]}}],"error":null}})", asked);
  // Conversion succeeds without days because judging whether there is enough history is left to
  // the later checks on the text.
  EXPECT_TRUE(c.ok);
  EXPECT_EQ(c.text, "Date,Open,High,Low,Close,Volume,Adj Close\n");
}

// One bar a weekday at 10:00 in an exchange at UTC+11, as the service answers a request: the
// bars stamped in [period1, period2).
std::string eastAnswer(const std::string& symbol, long long period1, long long period2, long long extraStamp = 0) {
  // Eleven hours in seconds, 39600. It must equal the gmtoffset written into the meta below, or
  // the converted dates would not be those the bars were built for.
  constexpr long long kOffset = 11 * 3600;
  std::string ts, p, v;
  // Appends one bar to the parallel lists, which must stay equally long because a bar's stamp,
  // price and volume are matched by position. The same price list p serves open, high, low, close
  // and adjusted close.
  auto add = [&](long long stamp, int n) {
    const std::string sep = ts.empty() ? "" : ",";
    ts += sep + std::to_string(stamp);
    p += sep + std::to_string(10 + n % 7);
    v += sep + std::to_string(100 + n);
  };
  // 10:00 local of each local day, from the local day of period1 on.
  const long long firstLocalDay = (period1 + kOffset) / 86400 - 1;
  // Starts a day early, as the window test below discards what lies before period1. Sixty days
  // cover the ranges of about six weeks used here; a longer range would lose its newest bars.
  for (long long day = firstLocalDay; day < firstLocalDay + 60; ++day) {
    // 10:00 local is 23:00 UTC of the day before, so the UTC date of each bar is one less than its
    // exchange date. That shift is what these tests are about.
    const long long stamp = day * 86400 + 10 * 3600 - kOffset;
    // Day 0 gives 4, so 0 is Sunday and 6 is Saturday, the two values skipped below.
    const int wd = static_cast<int>((day + 4) % 7);  // 1 January 1970 was a Thursday
    if (stamp >= period1 && stamp < period2 && wd != 0 && wd != 6) add(stamp, static_cast<int>(day));
  }
  // The extra bar bypasses both the window and the weekday test, so a caller can plant a day that
  // was not asked for. Zero means no extra bar.
  if (extraStamp) add(extraStamp, 1);
  return R"({"chart":{"result":[{"meta":{"symbol":")" + symbol + R"(","gmtoffset":39600},"timestamp":[)" + ts +
         R"(],"indicators":{"quote":[{"open":[)" + p + "],\"high\":[" + p + "],\"low\":[" + p + "],\"close\":[" + p +
         "],\"volume\":[" + v + "]}],\"adjclose\":[{\"adjclose\":[" + p + "]}]}}],\"error\":null}}";
}

// The newest and the oldest date of a converted answer.
std::pair<std::string, std::string> newestAndOldest(const std::string& text) {
  // Rows are newest first, so the newest date follows the header's line end. The text must hold a
  // header and at least one row.
  const size_t first = text.find('\n') + 1;
  // Searching from size - 2 steps over the LF that ends the text and finds the one before the last
  // row. With a single row that is the header's, and both dates are the same.
  const size_t lastLine = text.rfind('\n', text.size() - 2) + 1;
  return {text.substr(first, 10), text.substr(lastLine, 10)};
}

long long periodOf(const std::string& url, const std::string& key) {
  // Reads the number between "key=" and the next "&". The key must be in the address, since a
  // failed search is not caught here.
  const size_t at = url.find(key + "=") + key.size() + 1;
  return std::stoll(url.substr(at, url.find('&', at) - at));
}

// Runs the address builder and the converter against each other: the periods come from the URL,
// the bars from those periods, and the dates left must be exactly the range asked for.
TEST(ChartAnswerTest, AnExchangeEastOfUtcGetsExactlyTheDatesAsked) {
  Config c = defaultConfig();
  const struct {
    Date start, end;
    const char *newest, *oldest;
  } cases[] = {
      {dateFromYmd(2026, 11, 3), dateFromYmd(2026, 12, 11), "2026-12-11", "2026-11-03"},
      {dateFromYmd(2026, 11, 3), dateFromYmd(2026, 12, 14), "2026-12-14", "2026-11-03"},  // 12-15 is a Tuesday
  };
  for (const auto& k : cases) {
    const std::string url = ConstructChartURL(c, "BHP.AX", k.start, k.end);
    // The bar of 3 November is stamped 23:00 UTC on the 2nd, so without the margin in period1 the
    // first date would be lost. In the second case the window ends at 00:00 UTC on 16 December and
    // also lets in the bars of the 15th and 16th, which must be cut off again.
    const ChartConversion conv = chartAnswerToHistory(
        eastAnswer("BHP.AX", periodOf(url, "period1"), periodOf(url, "period2")), {"BHP.AX", k.start, k.end});
    ASSERT_TRUE(conv.ok) << conv.error;
    EXPECT_EQ(newestAndOldest(conv.text), std::make_pair(std::string(k.newest), std::string(k.oldest)));
  }
}

// An answer can be well formed and still not belong to the request. Wrong symbols, stray days and
// an impossible offset are refused as a whole rather than trimmed, each with its own reason or as
// no price history.
TEST(ChartAnswerTest, AnswersNotForTheRequestAreRefused) {
  const ChartAsk asked{"BHP.AX", dateFromYmd(2026, 11, 3), dateFromYmd(2026, 12, 11)};
  // The same window ConstructChartURL gives for this range: a day before the start, and up to the
  // end of the day after the last.
  const long long p1 = 1793577600, p2 = 1797120000;  // 2 November and 13 December 2026, 00:00 UTC
  const struct {
    const char* what;
    std::string answer;
    const char* error;
  } cases[] = {
      {"another symbol", eastAnswer("RIO.AX", p1, p2), kAnotherSymbol},
      {"no symbol", R"({"chart":{"result":[{"meta":{"gmtoffset":0},"timestamp":[]}],"error":null}})",
       kNotAPriceHistory},
      {"a day in 7357", eastAnswer("BHP.AX", p1, p2, 169999948800), kOutsideTheRange},
      {"a day three days before the range", eastAnswer("BHP.AX", p1, p2, p1 - 2 * 86400), kOutsideTheRange},
      {"an offset of days",
       R"({"chart":{"result":[{"meta":{"symbol":"BHP.AX","gmtoffset":8640000},"timestamp":[]}],"error":null}})",
       kNotAPriceHistory},
  };
  for (const auto& k : cases) {
    const ChartConversion conv = chartAnswerToHistory(k.answer, asked);
    EXPECT_FALSE(conv.ok) << k.what;
    EXPECT_EQ(conv.error, k.error) << k.what;
  }
  // The unspoiled answer passes even with the symbol in lower case, so the refusals above come
  // from the one thing each case changes.
  EXPECT_TRUE(chartAnswerToHistory(eastAnswer("bhp.ax", p1, p2), asked).ok);
}

// A library of two folders and settings pointing at a test server.
class DownloadTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::filesystem::path data = dir / "data";
  std::filesystem::path lists = dir / "lists";
  TestHttpServer server{200, std::chrono::seconds(30)};
  // A symbol without an entry gets a 404. The function runs anew for each request, so an answer
  // can count its calls and change from one try to the next.
  std::map<std::string, std::function<void(httplib::Response&)>> answers;  // by symbol
  Config config = defaultConfig();
  RecordingLog log;
  std::unique_ptr<HttpClient> http = makeCurlHttpClient();
  // The waits the downloader asked for, in order. With the injected pause they are recorded rather
  // than slept, and tests compare the exact lengths.
  std::vector<std::chrono::milliseconds> pauses;
  std::vector<std::string> userAgents;
  // Set by the chart route for answers that build their bars from the window requested.
  long long period1 = 0, period2 = 0;  // of the last chart request

  void SetUp() override {
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(lists);
    auto answer = [this](const std::string& symbol, httplib::Response& res) {
      auto it = answers.find(symbol);
      if (it == answers.end()) {
        res.status = 404;
        res.set_content("no such symbol", "text/plain");
      } else {
        it->second(res);
      }
    };
    // Both routes end in the same lookup by symbol, and differ only in where the symbol stands:
    // the query key s here, the path in the chart route.
    server.server().Get("/table.csv", [this, answer](const httplib::Request& req, httplib::Response& res) {
      userAgents.push_back(req.get_header_value("User-Agent"));
      answer(req.get_param_value("s"), res);
    });
    server.server().Get(R"(/chart/([^/?]+))", [this, answer](const httplib::Request& req, httplib::Response& res) {
      // The periods must be stored before the answer is made, because the answers built on
      // eastAnswer read them. A request without these keys would make stoll throw.
      period1 = std::stoll(req.get_param_value("period1"));
      period2 = std::stoll(req.get_param_value("period2"));
      answer(req.matches[1].str(), res);
    });
    // The routes are registered before the server starts. The address returned ends in a slash,
    // which is why "chart/" can be appended directly.
    const std::string base = server.start();
    config.stockFilePath = data.string();
    config.incFilePath = lists.string();
    config.priceSource = "classic";
    config.priceHistoryAddress = base;
    config.chartAddress = base + "chart/";
    config.userAgent = "Tester/2";
    config.requestTimeout = 10;
  }

  Downloader downloader() {
    DownloaderOptions options;
    options.pause = [this](std::chrono::milliseconds ms) { pauses.push_back(ms); };
    // The clock stands still, so the time an answer takes never shortens a pause and the recorded
    // lengths come out exact, such as 500 ms rather than 497.
    options.now = [] { return std::chrono::steady_clock::time_point{}; };
    return Downloader(config, *http, &log, options);
  }
  void serve(const std::string& symbol, std::string body, int status = 200) {
    // The body is moved into the stored function, so the answer owns its text and stays valid
    // after serve returns, for as many requests as come.
    answers[symbol] = [body = std::move(body), status](httplib::Response& res) {
      res.status = status;
      res.set_content(body, "text/csv");
    };
  }
};

TEST_F(DownloadTest, AnAcceptedAnswerReplacesTheFileWithHeaderAndDaysInCrLfLines) {
  writeFile(data / "IBM.txt", "old");
  // The extra blank line at the end is no day line, so it must not reach the file. The stored text
  // equals the answer without it.
  serve("IBM", classicAnswer(12, "\r\n") + "\r\n");
  Downloader d = downloader();
  EXPECT_TRUE(d.DownloadStock("IBM", kClassicStart, kClassicEnd, false));
  EXPECT_EQ(readFile(data / "IBM.txt"), classicAnswer(12, "\r\n"));
  EXPECT_EQ(userAgents, std::vector<std::string>{"Tester/2"});
  // Eleven days: 13 pieces with the final empty one; a range of ten days is 12 and passes.
  serve("IBM", classicAnswer(10));
  // Ten days make 12 pieces: the header, ten rows and the empty piece after the last LF. This is
  // the shortest answer accepted; the next test shows nine days, 11 pieces, refused.
  EXPECT_TRUE(d.DownloadStock("IBM", kClassicStart, kClassicEnd, false));
  EXPECT_EQ(readFile(data / "IBM.txt"), classicAnswer(10, "\r\n"));
}

// Whatever goes wrong, the old file must stay as it was. The cases also fix where the trace goes:
// an unusable body is logged as Information with its text, a failed request as Error with the
// reason.
TEST_F(DownloadTest, FailingAnswersKeepTheOldFileByteForByte) {
  const std::string old = classicAnswer(30, "\r\n");
  std::string errorPage = "<html>\n<head><title>Oops</title></head>\n";
  // The twenty lines give the page 23 pieces, well over the 12 an answer needs. So the count alone
  // would let it through, and it has to fail because none of its lines is a day.
  for (int i = 0; i < 20; ++i) errorPage += "<p>Our service is busy, please come back later</p>\n";
  const std::string full = classicAnswer(20);
  struct Case {
    const char* name;
    std::function<void(httplib::Response&)> answer;
    LogKind kind;
    std::string logged;
  } cases[] = {
      {"eleven pieces", [](httplib::Response& r) { r.set_content(classicAnswer(9), "text/csv"); }, LogKind::Information,
       classicAnswer(9)},
      {"error page with status 200", [&](httplib::Response& r) { r.set_content(errorPage, "text/html"); },
       LogKind::Information, errorPage},
      {"404",
       [&](httplib::Response& r) {
         // The body is a perfectly good history, so this fails on the status alone. The case for
         // 500 works the same way.
         r.status = 404;
         r.set_content(full, "text/csv");
       },
       LogKind::Error, "HTTP status 404"},
      {"500",
       [&](httplib::Response& r) {
         r.status = 500;
         r.set_content(full, "text/csv");
       },
       LogKind::Error, "HTTP status 500"},
      {"body cut off mid-line",
       [&](httplib::Response& r) {
         // The full length is announced but half the body sent. The provider runs after this
         // handler has returned, so it may refer to full, which lives as long as the test, but not
         // to locals of the handler.
         r.set_content_provider(full.size(), "text/csv", [&](size_t offset, size_t, httplib::DataSink& sink) {
           if (offset > 0) return false;  // closes the connection short of the length announced
           sink.write(full.data(), full.size() / 2);
           return true;
         });
       },
       LogKind::Error, "MSFT: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(data / "MSFT.txt", old);
    answers["MSFT"] = c.answer;
    // Cleared so that an entry of the case before cannot satisfy the check for this one.
    log.entries.clear();
    Downloader d = downloader();
    EXPECT_FALSE(d.DownloadStock("MSFT", kClassicStart, kClassicEnd, false));
    EXPECT_EQ(readFile(data / "MSFT.txt"), old);
    EXPECT_TRUE(log.has(c.kind, c.logged));
  }
}

// size bytes of text as one gzip stream.
std::string gzipOf(const std::string& text) {
  z_stream z{};
  // Adding 16 to the window bits of 15 makes zlib write a gzip header and trailer instead of its
  // own. The zeroed z_stream selects zlib's default allocators.
  EXPECT_EQ(deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // deflateBound gives the most the stream can need, so the single deflate call with Z_FINISH has
  // room to end the stream. The string is cut to the real length afterwards.
  std::string out(deflateBound(&z, text.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

TEST_F(DownloadTest, AClassicAnswerIsStoredOnlyWholeAndForTheDaysAsked) {
  const std::string old = "old history";
  std::string shortRow = classicAnswer(20);
  shortRow.insert(shortRow.find("\n", 200) + 1, "2024-06-10,10,11,9,10,1\n");  // Volume and Adj Close lost
  const std::string gzip = gzipOf(classicAnswer(30));
  const struct {
    const char* what;
    std::function<void(httplib::Response&)> answer;
    Date start, end;
    std::string reason;
  } refused[] = {
      {"a gzip stream cut mid-way (curl ends it without an error)",
       [&](httplib::Response& r) {
         r.set_header("Content-Encoding", "gzip");
         // (Not a text type: the test server would compress it once more.)
         r.set_content(gzip.substr(0, gzip.size() / 2), "application/octet-stream");
       },
       kClassicStart, kClassicEnd, std::string(kAnswerCutShort)},
      {"the last line without its line end",
       [](httplib::Response& r) {
         // Just the final LF is missing. The last row still looks complete, but a cut inside its
         // last number would look the same, so the missing line end has to count as cut short.
         const std::string a = classicAnswer(20);
         r.set_content(a.substr(0, a.size() - 1), "text/csv");
       },
       kClassicStart, kClassicEnd, kCutShort},
      {"a row of six fields under a header of seven",
       [&](httplib::Response& r) { r.set_content(shortRow, "text/csv"); }, kClassicStart, kClassicEnd,
       "the answer's line 6 has 6 fields, its header 7"},
      {"a day two days after the range", [](httplib::Response& r) { r.set_content(classicAnswer(20), "text/csv"); },
       kClassicStart, dateFromYmd(2024, 6, 26), kOutsideTheRange},
      {"years of days for two months", [](httplib::Response& r) { r.set_content(classicAnswer(800), "text/csv"); },
       dateFromYmd(2024, 5, 1), kClassicEnd, kOutsideTheRange},
  };
  std::vector<std::string> lines;
  DownloaderOptions options;
  options.onDone = [&](const SymbolReport& r) { lines.push_back(symbolReportLine(r)); };
  writeFile(lists / "one.inc", "MSFT\r\n");
  // Runs each answer through a one-symbol list, so that the reason is checked as the user reads it
  // in the report line, together with the old file being kept.
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    writeFile(data / "MSFT.txt", old);
    answers["MSFT"] = c.answer;
    lines.clear();
    Downloader d(config, *http, &log, options);
    EXPECT_FALSE(d.DownloadWatchList(lists / "one.inc", c.start, c.end, false));
    EXPECT_EQ(lines, std::vector<std::string>{"MSFT (1 of 1) failed: " + c.reason});
    EXPECT_EQ(readFile(data / "MSFT.txt"), old);
  }
  // A day of margin on either side is an exchange's day on another date: left out, not refused.
  serve("MSFT", classicAnswer(30));
  Downloader d = downloader();
  ASSERT_TRUE(d.DownloadStock("MSFT", dateFromYmd(2024, 5, 31), dateFromYmd(2024, 6, 27), false)) << d.failureReason;
  const std::string file = readFile(data / "MSFT.txt");
  // The header has 41 characters and its CR LF two more, so the first row's date starts at offset
  // 43.
  EXPECT_EQ(file.substr(43, 10), "2024-06-27");
  // Searching from size - 3 passes over the CR LF at the end of the file and finds the one before
  // the last row.
  EXPECT_EQ(file.substr(file.rfind("\r\n", file.size() - 3) + 2, 10), "2024-05-31");
  // Thirty days were served, 28 June back to 30 May. One falls off at each end, which leaves 28
  // rows and the header.
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 29);
}

TEST_F(DownloadTest, AServerThatNeverAnswersTimesOut) {
  TestHttpServer silent(5, std::chrono::seconds(20));
  silent.server().Get("/table.csv", [&](const httplib::Request&, httplib::Response& res) {
    silent.holdAnswer();
    res.set_content(classicAnswer(20), "text/csv");
  });
  config.priceHistoryAddress = silent.start();
  config.requestTimeout = 1;
  writeFile(data / "IBM.txt", "kept");
  // Wraps the real client and notes in asked the time-out the downloader passed, so the test can
  // check that the setting reaches the client.
  test::ShortTimeOutClient quick(*http);
  Downloader d(config, quick, &log);
  EXPECT_FALSE(d.DownloadStock("IBM", kClassicStart, kClassicEnd, false));
  EXPECT_EQ(quick.asked, std::chrono::seconds(1));  // the setting's time-out
  EXPECT_EQ(readFile(data / "IBM.txt"), "kept");
  EXPECT_TRUE(log.has(LogKind::Error, "IBM: "));
}

TEST_F(DownloadTest, WatchListRunTrimsSkipsAndCollectsFailures) {
  serve("AAA", classicAnswer(15));
  serve("CCC", classicAnswer(15));
  writeFile(data / "BAD.txt", "the old history");
  // Mixes a padded symbol, an empty line, a line of blanks, a symbol the server does not know, and
  // one that would lead out of the data folder.
  writeFile(lists / "mixed.inc", "  AAA  \r\n\r\n   \r\nBAD\r\nCCC\r\n../escape\r\n");
  Downloader d = downloader();
  EXPECT_FALSE(d.DownloadWatchList(lists / "mixed.inc", kClassicStart, kClassicEnd, false));
  // A failure does not end the run: CCC comes after BAD and is still fetched. The log names the
  // failed symbols in list order, one per CR LF line.
  EXPECT_EQ(d.downloadLog, "Failed to download BAD\r\nFailed to download ../escape\r\n");
  EXPECT_EQ(d.counts.fetched, 2);
  EXPECT_EQ(d.counts.failed, 2);
  // AAA, BAD and CCC make one request each, so the 404 for BAD is not tried again.
  EXPECT_EQ(server.requests(), 3);  // the unsafe symbol is never asked for
  EXPECT_EQ(readFile(data / "AAA.txt"), classicAnswer(15, "\r\n"));
  EXPECT_EQ(readFile(data / "BAD.txt"), "the old history");
  EXPECT_FALSE(std::filesystem::exists(dir / "escape.txt"));
  EXPECT_TRUE(log.has(LogKind::Error, "Failed to download BAD"));

  // Skipping: files present are neither fetched nor logged, and the run succeeds.
  writeFile(lists / "present.inc", "AAA\r\nBAD\r\n");
  log.entries.clear();
  const int before = server.requests();
  // The last argument turns skipping on. BAD counts as present although its download just failed,
  // since its old file is still there. The same Downloader is used again, so the counts and
  // downloadLog must start afresh with each run.
  EXPECT_TRUE(d.DownloadWatchList(lists / "present.inc", kClassicStart, kClassicEnd, true));
  EXPECT_EQ(server.requests(), before);
  EXPECT_EQ(d.counts.skipped, 2);
  EXPECT_TRUE(d.downloadLog.empty());
  EXPECT_TRUE(log.entries.empty());

  // A list that cannot be read: false with an empty log.
  EXPECT_FALSE(d.DownloadWatchList(lists / "missing.inc", kClassicStart, kClassicEnd, false));
  EXPECT_TRUE(d.downloadLog.empty());
}

TEST_F(DownloadTest, CancelStopsBetweenSymbols) {
  serve("AAA", classicAnswer(15));
  serve("BBB", classicAnswer(15));
  writeFile(lists / "two.inc", "AAA\r\nBBB\r\n");
  std::atomic<bool> cancel{false};
  DownloaderOptions options;
  options.cancel = &cancel;
  // Cancels as soon as the first symbol is announced. AAA is still stored, so a symbol under way
  // is finished and the flag takes effect before the next.
  options.onSymbol = [&](const std::string&, int i, int) { cancel = i == 0; };
  Downloader d(config, *http, &log, options);
  EXPECT_FALSE(d.DownloadWatchList(lists / "two.inc", kClassicStart, kClassicEnd, false));
  EXPECT_TRUE(d.cancelled);
  EXPECT_TRUE(std::filesystem::exists(data / "AAA.txt"));
  EXPECT_FALSE(std::filesystem::exists(data / "BBB.txt"));
}

std::string chartJson(int days, const std::string& symbol = "SPY") {
  // Bars at 14:30 UTC from 1 January 2024 on, New York time.
  std::string ts, o, v;
  // A bar for each calendar day, weekends included. Day i is priced 20 + i and a half with volume
  // 100 * (i + 1), so the newest of fifteen bars, 15 January, has 34.5 and 1500.
  for (int i = 0; i < days; ++i) {
    const std::string sep = i ? "," : "";
    ts += sep + std::to_string(1704119400 + i * 86400);
    o += sep + std::to_string(20 + i) + ".5";
    v += sep + std::to_string(100 * (i + 1));
  }
  // The meta names the instrument as the service does.
  return R"({"chart":{"result":[{"meta":{"symbol":")" + symbol + R"(","longName":")" + symbol +
         R"( Holdings Inc.","shortName":")" + symbol +
         R"( Hldgs","fullExchangeName":"NasdaqGS","exchangeName":"NMS","instrumentType":"EQUITY","currency":"USD",)"
         R"("gmtoffset":-18000},"timestamp":[)" +
         ts + R"(],"indicators":{"quote":[{"open":[)" + o + "],\"high\":[" + o + "],\"low\":[" + o + "],\"close\":[" +
         o + "],\"volume\":[" + v + "]}],\"adjclose\":[{\"adjclose\":[" + o + "]}]}}],\"error\":null}}";
}

TEST_F(DownloadTest, ChartSourceWritesTheClassicLayoutAndRetriesWhenBusy) {
  config.priceSource = "chart";
  int calls = 0;
  answers["SPY"] = [&](httplib::Response& res) {
    // The first two tries get 429 and 503, the third the prices, so both statuses must count as
    // busy and be tried again.
    if (++calls <= 2) {
      res.status = calls == 1 ? 429 : 503;
      res.set_content("slow down", "text/plain");
      return;
    }
    res.set_content(chartJson(15), "application/json");
  };
  Downloader d = downloader();
  ASSERT_TRUE(d.DownloadStock("SPY", kEarly2024, kEnd2024, false));
  const std::string file = readFile(data / "SPY.txt");
  // Offset 43 is where the first row starts, so this takes the header and the newest row, line
  // ends included.
  EXPECT_EQ(file.substr(0, file.find("\r\n", 43) + 2),
            "Date,Open,High,Low,Close,Volume,Adj Close\r\n2024-01-15,34.5,34.5,34.5,34.5,1500,34.5\r\n");
  EXPECT_EQ(calls, 3);
  // Growing pauses between the tries, each at least the spacing of the service.
  EXPECT_EQ(pauses,
            (std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(1000), std::chrono::milliseconds(2000)}));

  // Three busy answers in a row fail the symbol and keep the file.
  calls = -5;
  answers["SPY"] = [&](httplib::Response& res) {
    ++calls;
    res.status = 500;
  };
  EXPECT_FALSE(d.DownloadStock("SPY", kEarly2024, kEnd2024, false));
  // Counting up from -5, three tries end at -2: the symbol is given up after the third.
  EXPECT_EQ(calls, -2);
  EXPECT_EQ(readFile(data / "SPY.txt"), file);

  // An unknown symbol: the service's reason in the debug log, no file.
  answers["NOPE"] = [](httplib::Response& res) {
    res.status = 404;
    res.set_content(R"({"chart":{"result":null,"error":{"code":"Not Found","description":"No data found"}}})",
                    "application/json");
  };
  EXPECT_FALSE(d.DownloadStock("NOPE", kEarly2024, kEnd2024, false));
  // The reason comes from the JSON body even though the status is 404, as it says more than the
  // number.
  EXPECT_TRUE(log.has(LogKind::Error, "No data found"));
  EXPECT_FALSE(std::filesystem::exists(data / "NOPE.txt"));
}

TEST_F(DownloadTest, RetriesShareTheOneTimeLimitOfTheSymbol) {
  config.priceSource = "chart";
  // The limit covers all tries of a symbol together with the pauses between them, not each request
  // alone.
  config.requestTimeout = 3;
  // Busy answers whose bodies drip for 0.6 s.
  answers["SPY"] = [](httplib::Response& res) {
    res.status = 503;
    // Made inside the handler so that each answer drips its own four pieces of 150 ms. It is
    // shared because the provider is called after the handler has returned.
    auto sent = std::make_shared<int>(0);
    res.set_chunked_content_provider("text/plain", [sent](size_t, httplib::DataSink& sink) {
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      sink.write("busy ", 5);
      if (++*sent == 4) sink.done();
      return true;
    });
  };
  // The pauses pass on the clock without being waited for.
  auto paused = std::make_shared<std::chrono::milliseconds>(0);
  DownloaderOptions options;
  options.pause = [this, paused](std::chrono::milliseconds ms) {
    pauses.push_back(ms);
    *paused += ms;
  };
  // Real time plus the pauses recorded so far: the slow bodies count as they happen, and a pause
  // counts in full without being slept.
  options.now = [paused] { return std::chrono::steady_clock::now() + *paused; };
  Downloader d(config, *http, &log, options);
  const auto began = options.now();
  EXPECT_FALSE(d.DownloadStock("SPY", kEarly2024, kEnd2024, false));
  // 0.6 s, a pause of 1 s, 0.6 s: the pause of 2 s before a third try would pass the limit.
  EXPECT_EQ(d.failureReason, "HTTP status 503");
  // The two tries and the pause take about 2.2 s. Another 2 s would reach 4.2 s, past the limit of
  // 3, so the symbol fails at once with the last status instead of waiting in vain.
  EXPECT_EQ(server.requests(), 2);
  EXPECT_EQ(pauses, std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(1000)});
  EXPECT_LT(options.now() - began, std::chrono::seconds(3));
}

TEST_F(DownloadTest, ChartRequestsAreSpacedHalfASecondApart) {
  config.priceSource = "chart";
  serve("AAA", chartJson(12, "AAA"));
  serve("BBB", chartJson(12, "BBB"));
  writeFile(lists / "two.inc", "AAA\r\nBBB\r\n");
  Downloader d = downloader();
  EXPECT_TRUE(d.DownloadWatchList(lists / "two.inc", kEarly2024, kEnd2024, false));
  // Two requests have one gap between them, so the first goes out without waiting. With the clock
  // standing still the whole spacing shows up as the pause.
  EXPECT_EQ(pauses, std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(500)});
}

TEST_F(DownloadTest, TheMetaNamesTheInstrumentOnceItsPricesAreWritten) {
  config.priceSource = "chart";
  serve("AAA", chartJson(12, "AAA"));
  serve("BBB", chartJson(12, "CCC"));  // another symbol's answer: no prices, no names
  serve("DDD", chartJson(12, "DDD"), 503);
  writeFile(lists / "three.inc", "AAA\r\nBBB\r\nDDD\r\n");
  std::vector<std::string> named;
  DownloaderOptions options;
  // The 503 for DDD leads to retries, and without this the test would sleep through their pauses.
  options.pause = [](std::chrono::milliseconds) {};
  options.onInstrument = [&](const std::string& symbol, const ChartInstrument& i) {
    named.push_back(symbol + ": " + i.longName + "|" + i.shortName + "|" + i.fullExchangeName + "|" + i.exchangeName);
  };
  Downloader d(config, *http, &log, options);
  EXPECT_FALSE(d.DownloadWatchList(lists / "three.inc", kEarly2024, kEnd2024, false));
  // One name is reported for three symbols: BBB and DDD had no prices written, so nothing may be
  // learnt from their answers.
  EXPECT_EQ(named, std::vector<std::string>{"AAA: AAA Holdings Inc.|AAA Hldgs|NasdaqGS|NMS"});

  // Only strings are names; a meta without them names nothing.
  const ChartAsk asked{"SPY", kEarly2024, kEnd2024};
  const ChartConversion odd = chartAnswerToHistory(
      R"({"chart":{"result":[{"meta":{"symbol":"SPY","longName":7,"shortName":null,"exchangeName":"PCX"},
        "timestamp":[]}],"error":null}})",
      asked);
  ASSERT_TRUE(odd.ok) << odd.error;
  // The number and the null leave their names empty instead of failing the conversion. An empty
  // list of timestamps is accepted too.
  EXPECT_EQ(odd.instrument.longName + "|" + odd.instrument.shortName + "|" + odd.instrument.exchangeName, "||PCX");
}

TEST_F(DownloadTest, ChartAnswersNotForTheRequestFailTheirSymbolAndKeepTheFile) {
  config.priceSource = "chart";
  // Builds an answer that reads the fixture's periods when it is called, not when it is set up, so
  // the bars fit the window the downloader really asked for. The extra stamp plants a stray day.
  const auto east = [this](const std::string& symbol, long long extra = 0) {
    return [this, symbol, extra](httplib::Response& res) {
      res.set_content(eastAnswer(symbol, period1, period2, extra), "application/json");
    };
  };
  answers["BHP.AX"] = east("BHP.AX");
  answers["CBA.AX"] = east("RIO.AX");                // another symbol's prices
  answers["WES.AX"] = east("WES.AX", 169999948800);  // a day in 7357
  answers["NAB.AX"] = [](httplib::Response& res) {
    res.status = 500;
    res.set_content("<html>down</html>", "text/html");
  };
  for (const char* s : {"CBA.AX", "WES.AX", "NAB.AX"}) writeFile(data / (std::string(s) + ".txt"), "old");
  writeFile(lists / "asx.inc", "BHP.AX\r\nCBA.AX\r\nWES.AX\r\nNAB.AX\r\n");
  std::vector<std::string> lines;
  DownloaderOptions options;
  options.pause = [](std::chrono::milliseconds) {};
  options.onDone = [&](const SymbolReport& r) { lines.push_back(symbolReportLine(r)); };
  Downloader d(config, *http, &log, options);
  EXPECT_FALSE(d.DownloadWatchList(lists / "asx.inc", dateFromYmd(2026, 11, 3), dateFromYmd(2026, 12, 11), false));
  // The reports come in list order, and one good symbol among three bad ones is still fetched. The
  // reasons are spelled out here, so a change in the wording the user sees shows up.
  EXPECT_EQ(lines,
            (std::vector<std::string>{"BHP.AX (1 of 4) fetched", "CBA.AX (2 of 4) failed: an answer for another symbol",
                                      "WES.AX (3 of 4) failed: days outside the range asked for",
                                      "NAB.AX (4 of 4) failed: HTTP status 500"}));
  EXPECT_EQ(downloadSummary(d.counts), "Fetched 1, skipped 0, failed 3");
  for (const char* s : {"CBA.AX", "WES.AX", "NAB.AX"})
    EXPECT_EQ(readFile(data / (std::string(s) + ".txt")), "old") << s;
  // The exchange's dates asked for, the first of them included.
  const std::string file = readFile(data / "BHP.AX.txt");
  // The file starts with the last date of the range and ends with the first. The latter's bar is
  // stamped on the UTC day before, so this covers the margin through a whole download.
  EXPECT_EQ(file.substr(43, 10), "2026-12-11");
  EXPECT_EQ(file.substr(file.rfind("\r\n", file.size() - 3) + 2, 10), "2026-11-03");
}

}  // namespace
}  // namespace zv
