// The download at market scale: the pace of a host, several requests at once, only the new
// days, and a run that goes on where an interrupted one stopped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "download/price_download.h"
#include "platform/request_pacer.h"
#include "support/test_http_server.h"
#include "support/test_support.h"

namespace zv {
namespace {

using namespace std::chrono_literals;
using test::readFile;
using test::TempDir;
using test::TestHttpServer;
using test::writeFile;

TEST(RetryAfterTest, SecondsAreReadAndBounded) {
  const struct {
    const char* header;
    long long ms;
  } cases[] = {{"1", 1000}, {" 7 ", 7000}, {"0", 0},    {"61", 60000}, {"99999999999999999999", 60000},
               {"", -1},    {"-3", -1},    {"2.5", -1}, {"soon", -1},  {"Wed, 21 Oct 2015 07:28:00 GMT", -1}};
  for (const auto& c : cases) EXPECT_EQ(retryAfterWait(c.header).count(), c.ms) << c.header;
}

TEST(HostPacerTest, SpacesStartsAndWidensWhenTurnedAway) {
  using Clock = HostPacer::Clock;
  const Clock::time_point t0{};
  HostPacer pacer;
  EXPECT_EQ(pacer.reserve(50, t0), 0ms);
  EXPECT_EQ(pacer.reserve(50, t0), 20ms);      // the second waits its turn
  EXPECT_EQ(pacer.reserve(50, t0), 40ms);      // and the third after it
  EXPECT_EQ(pacer.reserve(50, t0 + 1s), 0ms);  // a host left alone owes nothing
  // Turned away: the host's wait first, then twice the spacing (at least a second apart).
  pacer.turnedAway(3s, t0 + 1s);
  EXPECT_EQ(pacer.slowdown(), 2);
  EXPECT_EQ(pacer.reserve(50, t0 + 1s), 3000ms);
  EXPECT_EQ(pacer.reserve(50, t0 + 4s), 2000ms);
  for (int i = 0; i < 20; ++i) pacer.answered();
  EXPECT_EQ(pacer.slowdown(), 1);
  // No pace: no wait, whatever came before.
  HostPacer free;
  EXPECT_EQ(free.reserve(0, t0), 0ms);
  EXPECT_EQ(free.reserve(0, t0), 0ms);
  // Each host on its own.
  PacerRegistry registry;
  EXPECT_EQ(&registry.forUrl("http://a.example/x?1"), &registry.forUrl("HTTP://A.example:80/y"));
  EXPECT_NE(&registry.forUrl("http://a.example/x"), &registry.forUrl("http://b.example/x"));
  EXPECT_NE(&registry.forUrl("http://a.example/x"), &registry.forUrl("https://a.example/x"));
}

constexpr int32_t kUnixEpochSerial = 25569;
const Date kFirst = dateFromYmd(2024, 1, 2);
Date day(int i) { return Date{kFirst.serial + i}; }

struct Bar {
  double open, high, low, close, adj;
  long long volume;
};

// A chart service over a history per symbol (a bar every calendar day from kFirst on), which
// answers the days a request asks for and counts its requests.
class ChartService {
 public:
  struct Request {
    std::string symbol;
    Date from, to;  // the first day asked for, margin included, and the last without it
    std::chrono::steady_clock::time_point at;
    size_t bytes;
  };
  std::map<std::string, std::map<int32_t, Bar>> history;
  std::function<void(const std::string&, httplib::Response&, bool&)> before;  // may answer instead
  std::chrono::milliseconds latency{0};
  TestHttpServer server{3000, std::chrono::seconds(60)};
  std::string base;

  ChartService() {
    server.server().Get(R"(/chart/([^/?]+))", [this](const httplib::Request& req, httplib::Response& res) {
      const auto at = std::chrono::steady_clock::now();
      const std::string symbol = req.matches[1].str();
      const Date from{static_cast<int32_t>(std::stoll(req.get_param_value("period1")) / 86400) + kUnixEpochSerial};
      const Date toExclusive{static_cast<int32_t>(std::stoll(req.get_param_value("period2")) / 86400) +
                             kUnixEpochSerial};
      if (latency.count()) std::this_thread::sleep_for(latency);
      bool answered = false;
      if (before) before(symbol, res, answered);
      std::string body;
      if (!answered) {
        body = answer(symbol, from, Date{toExclusive.serial - 2});
        // (Uncompressed, as a service on the other side of a slow line would not matter here.)
        res.set_content(body, "application/octet-stream");
      }
      std::lock_guard g(lock);
      requests.push_back({symbol, from, Date{toExclusive.serial - 2}, at, body.size()});
    });
    base = server.start();
  }
  void addDays(const std::string& symbol, int from, int to, double factor = 1) {
    // Single-precision values, as the service sends them (38.5099983215332 for 38.51).
    const auto f = [](double v) { return static_cast<double>(static_cast<float>(v)); };
    for (int i = from; i <= to; ++i) {
      const double p = (20.01 + i * 0.25) * factor;
      history[symbol][day(i).serial] = {f(p), f(p + 0.5), f(p - 0.5), f(p + 0.12), f(p + 0.06), 1000 + i};
    }
  }
  std::string answer(const std::string& symbol, Date from, Date to) {
    std::string ts, o, h, l, c, a, v;
    auto it = history.find(symbol);
    if (it != history.end()) {
      for (const auto& [serial, bar] : it->second) {
        if (serial < from.serial || serial > to.serial) continue;
        const std::string sep = ts.empty() ? "" : ",";
        // 14:30 UTC, the open in New York.
        ts += sep + std::to_string((static_cast<long long>(serial) - kUnixEpochSerial) * 86400 + 52200);
        o += sep + number(bar.open);
        h += sep + number(bar.high);
        l += sep + number(bar.low);
        c += sep + number(bar.close);
        a += sep + number(bar.adj);
        v += sep + std::to_string(bar.volume);
      }
    }
    return R"({"chart":{"result":[{"meta":{"symbol":")" + symbol + R"(","gmtoffset":-18000},"timestamp":[)" + ts +
           R"(],"indicators":{"quote":[{"open":[)" + o + "],\"high\":[" + h + "],\"low\":[" + l + "],\"close\":[" + c +
           "],\"volume\":[" + v + "]}],\"adjclose\":[{\"adjclose\":[" + a + "]}]}}],\"error\":null}}";
  }
  static std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", v);
    return text;
  }
  std::vector<Request> taken() {
    std::lock_guard g(lock);
    return requests;
  }

 private:
  std::mutex lock;
  std::vector<Request> requests;
};

class ScaleTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::filesystem::path data = dir / "data";
  std::filesystem::path lists = dir / "lists";
  ChartService service;
  Config config = defaultConfig();
  std::unique_ptr<HttpClient> http = makeCurlHttpClient();
  PacerRegistry pacers;  // of this test alone
  std::vector<std::chrono::milliseconds> pauses;

  void SetUp() override {
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(lists);
    config.stockFilePath = data.string();
    config.incFilePath = lists.string();
    config.priceSource = "chart";
    config.chartAddress = service.base + "chart/";
    config.requestTimeout = 10;
    config.requestsPerSecond = 0;
    config.requestsAtOnce = 1;
  }
  DownloaderOptions options(bool update = false) {
    DownloaderOptions o;
    o.pacers = &pacers;
    o.update = update;
    o.makeHttpClient = [] { return makeCurlHttpClient(); };
    return o;
  }
  // The file a full download of the days from..to writes, in a folder of its own.
  std::string fullFile(const std::string& symbol, Date from, Date to) {
    const auto other = dir / ("full-" + std::to_string(to.serial));
    std::filesystem::create_directories(other);
    Config c = config;
    c.stockFilePath = other.string();
    Downloader d(c, *http, nullptr, options());
    EXPECT_TRUE(d.DownloadStock(symbol, from, to, false)) << d.failureReason;
    return readFile(other / (symbol + ".txt"));
  }
  std::string list(const std::string& name, int symbols) {
    std::string text;
    for (int i = 0; i < symbols; ++i) text += "S" + std::to_string(i) + "\r\n";
    writeFile(lists / (name + ".inc"), text);
    return name;
  }
};

TEST_F(ScaleTest, RequestsKeepThePaceOfTheSetting) {
  list("ten", 10);
  for (int i = 0; i < 10; ++i) service.addDays("S" + std::to_string(i), 0, 20);
  config.requestsPerSecond = 100;  // 10 ms apart
  Downloader d(config, *http, nullptr, options());
  ASSERT_TRUE(d.DownloadWatchList(lists / "ten.inc", day(0), day(20), false));
  const auto taken = service.taken();
  ASSERT_EQ(taken.size(), 10u);
  // Nine spacings of 10 ms between the first arrival and the last (a few ms for the loopback's
  // jitter, which can bring two arrivals closer than their starts were).
  EXPECT_GE(taken.back().at - taken.front().at, 85ms);
  EXPECT_FALSE(std::filesystem::exists(downloadProgressPath(lists / "ten.inc")));
}

TEST_F(ScaleTest, SeveralRequestsAtOnceAreToldInListOrder) {
  list("twelve", 12);
  for (int i = 0; i < 12; ++i) service.addDays("S" + std::to_string(i), 0, 20);
  service.latency = 60ms;
  config.requestsAtOnce = 4;
  std::vector<int> told;
  std::vector<std::string> named;
  DownloaderOptions o = options();
  o.onDone = [&](const SymbolReport& r) { told.push_back(r.index); };
  o.onInstrument = [&](const std::string& symbol, const ChartInstrument&) { named.push_back(symbol); };
  Downloader d(config, *http, nullptr, o);
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(d.DownloadWatchList(lists / "twelve.inc", day(0), day(20), false));
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(told, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  EXPECT_EQ(named.size(), 12u);
  EXPECT_EQ(named.front(), "S0");
  EXPECT_EQ(d.counts.fetched, 12);
  // Twelve answers of 60 ms four at a time: about three rounds, well under twelve.
  EXPECT_LT(took, 12 * 60ms * 3 / 4);
  for (int i = 0; i < 12; ++i)
    EXPECT_EQ(readFile(data / ("S" + std::to_string(i) + ".txt")), fullFile("S" + std::to_string(i), day(0), day(20)));
}

TEST_F(ScaleTest, TurnedAwayTheRunWaitsWhatTheHostAsksAndSlowsDown) {
  service.addDays("S0", 0, 20);
  service.addDays("S1", 0, 20);
  list("two", 2);
  int turnedAway = 0;
  service.before = [&](const std::string& symbol, httplib::Response& res, bool& answered) {
    if (symbol == "S0" && turnedAway++ == 0) {
      res.status = 429;
      res.set_header("Retry-After", "7");
      res.set_content("slow down", "text/plain");
      answered = true;
    }
  };
  // A clock that the pauses move, so the test waits for nothing.
  auto clock = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
  DownloaderOptions o = options();
  o.now = [clock] { return *clock; };
  o.pause = [this, clock](std::chrono::milliseconds wait) {
    pauses.push_back(wait);
    *clock += wait;
  };
  config.requestsPerSecond = 2;
  config.requestTimeout = 30;
  Downloader d(config, *http, nullptr, o);
  ASSERT_TRUE(d.DownloadWatchList(lists / "two.inc", day(0), day(20), false)) << d.downloadLog;
  // The host's seven seconds, then S1 at twice the spacing of the setting (a second between
  // requests when turned away, doubled).
  EXPECT_EQ(pauses, (std::vector<std::chrono::milliseconds>{7000ms, 2000ms}));
  EXPECT_EQ(pacers.forUrl(config.chartAddress).slowdown(), 2);
  EXPECT_EQ(service.taken().size(), 3u);

  // A Retry-After beyond the bound waits the bound; one beyond what the time limit leaves fails.
  pauses.clear();
  turnedAway = 0;
  service.before = [&](const std::string&, httplib::Response& res, bool& answered) {
    if (turnedAway++ == 0) {
      res.status = 503;
      res.set_header("Retry-After", "3600");
      answered = true;
    }
  };
  config.requestTimeout = 120;
  PacerRegistry fresh;
  o.pacers = &fresh;
  Downloader bounded(config, *http, nullptr, o);
  EXPECT_TRUE(bounded.DownloadStock("S0", day(0), day(20), false)) << bounded.failureReason;
  EXPECT_EQ(pauses, std::vector<std::chrono::milliseconds>{60000ms});
  turnedAway = 0;
  config.requestTimeout = 30;
  Downloader tooLong(config, *http, nullptr, o);
  EXPECT_FALSE(tooLong.DownloadStock("S0", day(0), day(20), false));
  EXPECT_EQ(tooLong.failureReason, "HTTP status 503");
}

TEST_F(ScaleTest, AnUpdateAsksOnlyTheNewDaysAndWritesWhatAFullDownloadWould) {
  service.addDays("S0", 0, 30);
  service.addDays("S1", 0, 30);
  list("two", 2);
  Downloader first(config, *http, nullptr, options());
  ASSERT_TRUE(first.DownloadWatchList(lists / "two.inc", day(0), day(28), false));
  // S1 has no file: the whole range.
  std::filesystem::remove(data / "S1.txt");
  const size_t before = service.taken().size();
  Downloader update(config, *http, nullptr, options(true));
  ASSERT_TRUE(update.DownloadWatchList(lists / "two.inc", day(0), day(30), false)) << update.downloadLog;
  const auto taken = service.taken();
  ASSERT_EQ(taken.size(), before + 2);
  EXPECT_EQ(taken[before].from, day(28));  // a day shared, to check, and no margin before it
  EXPECT_EQ(taken[before].to, day(30));
  EXPECT_EQ(taken[before + 1].from, day(-1));
  EXPECT_LT(taken[before].bytes * 5, taken[before + 1].bytes);
  EXPECT_EQ(readFile(data / "S0.txt"), fullFile("S0", day(0), day(30)));
  EXPECT_EQ(readFile(data / "S1.txt"), fullFile("S1", day(0), day(30)));
  EXPECT_TRUE(update.fetchedInFull.empty());

  // The file's older days stay; a file older than the range asked gets the whole range.
  Downloader later(config, *http, nullptr, options(true));
  ASSERT_TRUE(later.DownloadStock("S0", day(10), day(30), false));
  EXPECT_EQ(readFile(data / "S0.txt"), fullFile("S0", day(0), day(30)));
  service.addDays("S0", 31, 60);
  ASSERT_TRUE(later.DownloadStock("S0", day(45), day(60), false));
  EXPECT_EQ(service.taken().back().from, day(44));
  EXPECT_EQ(readFile(data / "S0.txt"), fullFile("S0", day(45), day(60)));
}

TEST_F(ScaleTest, AnUpdateFillsAGapTheAnswerLeaves) {
  service.addDays("S0", 0, 40);
  Downloader first(config, *http, nullptr, options());
  ASSERT_TRUE(first.DownloadStock("S0", day(0), day(20), false));
  // The service sends only its newest days at first, as one that caps its answers would.
  bool capped = true;
  service.before = [&](const std::string& symbol, httplib::Response& res, bool& answered) {
    if (!capped) return;
    capped = false;
    res.set_content(service.answer(symbol, day(36), day(40)), "application/octet-stream");
    answered = true;
  };
  const size_t before = service.taken().size();
  Downloader update(config, *http, nullptr, options(true));
  ASSERT_TRUE(update.DownloadStock("S0", day(0), day(40), false)) << update.failureReason;
  const auto taken = service.taken();
  ASSERT_EQ(taken.size(), before + 2);
  EXPECT_EQ(taken[before + 1].from, day(19));
  EXPECT_EQ(taken[before + 1].to, day(35));
  EXPECT_EQ(readFile(data / "S0.txt"), fullFile("S0", day(0), day(40)));
}

TEST_F(ScaleTest, AnUpdateWhoseSharedDayDisagreesFetchesInFull) {
  service.addDays("S0", 0, 20);
  service.addDays("S1", 0, 20);
  list("two", 2);
  Downloader first(config, *http, nullptr, options());
  ASSERT_TRUE(first.DownloadWatchList(lists / "two.inc", day(0), day(20), false));
  // A split of two for one: every price of S1's history halves; a new day for both.
  service.history.clear();
  service.addDays("S0", 0, 21);
  service.addDays("S1", 0, 21, 0.5);
  const size_t before = service.taken().size();
  Downloader update(config, *http, nullptr, options(true));
  ASSERT_TRUE(update.DownloadWatchList(lists / "two.inc", day(0), day(21), false));
  const auto taken = service.taken();
  ASSERT_EQ(taken.size(), before + 3);
  EXPECT_EQ(taken[before + 1].from, day(20));  // S1's update, then the whole range
  EXPECT_EQ(taken[before + 2].from, day(-1));
  EXPECT_EQ(update.fetchedInFull, std::vector<std::string>{"S1"});
  EXPECT_EQ(fetchedInFullText(update.fetchedInFull),
            "Fetched in full, their prices differ from the file's on the days both hold: S1");
  EXPECT_EQ(readFile(data / "S1.txt"), fullFile("S1", day(0), day(21)));
  EXPECT_EQ(readFile(data / "S0.txt"), fullFile("S0", day(0), day(21)));
}

TEST_F(ScaleTest, AResumedRunGoesOnFromTheFirstSymbolNotDone) {
  list("six", 6);
  for (int i = 0; i < 6; ++i) service.addDays("S" + std::to_string(i), 0, 20);
  std::atomic<bool> cancel{false};
  DownloaderOptions o = options();
  o.cancel = &cancel;
  o.onDone = [&](const SymbolReport& r) { cancel = r.index == 2; };
  Downloader d(config, *http, nullptr, o);
  EXPECT_FALSE(d.DownloadWatchList(lists / "six.inc", day(0), day(20), false));
  const auto progress = readDownloadProgress(lists / "six.inc");
  ASSERT_TRUE(progress);
  EXPECT_EQ(progress->done, (std::set<std::string>{"S0", "S1", "S2"}));
  EXPECT_EQ(progress->start, day(0));
  // Another range is another run: the progress is not taken for it.
  o.cancel = nullptr;
  o.onDone = nullptr;
  o.resume = true;
  const size_t before = service.taken().size();
  Downloader resumed(config, *http, nullptr, o);
  EXPECT_TRUE(resumed.DownloadWatchList(lists / "six.inc", day(0), day(20), false));
  const auto taken = service.taken();
  ASSERT_EQ(taken.size(), before + 3);
  EXPECT_EQ(taken[before].symbol, "S3");
  EXPECT_EQ(downloadSummary(resumed.counts), "Fetched 3, skipped 0, failed 0, 3 done before");
  EXPECT_FALSE(std::filesystem::exists(downloadProgressPath(lists / "six.inc")));
  // A torn last line (a kill in the middle of its write) is not a symbol done.
  writeFile(downloadProgressPath(lists / "six.inc"),
            "Zorvanes download progress 1\nrange 2024-01-02 2024-01-22\nskip 0\nupdate 0\ndone S0\ndone S");
  EXPECT_EQ(readDownloadProgress(lists / "six.inc")->done, std::set<std::string>{"S0"});
  writeFile(downloadProgressPath(lists / "six.inc"), "something else\n");
  EXPECT_FALSE(readDownloadProgress(lists / "six.inc"));
}

}  // namespace
}  // namespace zv
