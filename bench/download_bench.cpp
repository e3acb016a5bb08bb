// The price download over loopback: 500 symbols of 1,001 days served by a local server. The
// whole run against the bare transfers of the same answers (and against curl in a shell loop),
// and the per-symbol work beyond the transfer (check, parse, atomic write) on its own.
// Then a market: 8,000 symbols from a chart service, without pace, at a pace against a server
// that takes 20 ms per answer, and a day's update against a full run. The servers send their
// answers uncompressed, so the figures are the program's cost, not the server's compression.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_library.h"
#include "download/price_download.h"
#include "platform/file_system.h"
#include "support/test_http_server.h"

namespace {

constexpr int kSymbols = 500;

struct LoopbackService {
  zv::test::TestHttpServer server{1000000, std::chrono::seconds(3600)};
  std::map<std::string, std::string> answers;
  std::vector<std::string> symbols;
  std::string base;
  std::filesystem::path root;

  LoopbackService() {
    const auto& lib = zv::bench::benchLibrary(kSymbols);
    root = lib.root.parent_path() / "download";
    std::filesystem::create_directories(root / "data");
    std::string text;
    for (const std::string& s : lib.symbols) {
      zv::readWholeFile(lib.dataDir / (s + ".txt"), text);
      // The service ends its lines with LF.
      std::string lf;
      for (char c : text)
        if (c != '\r') lf += c;
      answers[s] = std::move(lf);
      symbols.push_back(s);
    }
    server.server().Get("/table.csv", [this](const httplib::Request& req, httplib::Response& res) {
      auto it = answers.find(req.get_param_value("s"));
      if (it == answers.end())
        res.status = 404;
      else
        // A type the server does not compress: the figure is the program's, not the server's gzip.
        res.set_content(it->second, "application/octet-stream");
    });
    // (Without it the server's small last segment waits for the client's delayed ACK.)
    server.server().set_tcp_nodelay(true);
    base = server.start();
    zv::writeFileAtomic(root / "all.inc", [&] {
      std::string list;
      for (const auto& s : symbols) list += s + "\r\n";
      return list;
    }());
  }
  zv::Config config() const {
    zv::Config c = zv::defaultConfig();
    c.priceSource = "classic";
    c.priceHistoryAddress = base;
    c.stockFilePath = (root / "data").string();
    c.requestsPerSecond = 0;  // the program's cost, no pace
    return c;
  }
};

LoopbackService& service() {
  static LoopbackService s;
  return s;
}

using Clock = std::chrono::steady_clock;

// Milliseconds of real time per symbol over the iterations that started at since.
double perSymbolMs(const benchmark::State& state, Clock::time_point since) {
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - since).count();
  return ms / (static_cast<double>(state.iterations()) * kSymbols);
}

// The days of the generated library (1,001 trading days up to 17 December 2026): an answer is
// held to the days asked for.
const zv::Date kFrom = zv::dateFromYmd(2023, 1, 1), kTo = zv::dateFromYmd(2026, 12, 31);

void BM_DownloadWatchList(benchmark::State& state) {
  auto& s = service();
  const zv::Config config = s.config();
  auto http = zv::makeCurlHttpClient();
  const auto since = Clock::now();
  for (auto _ : state) {
    zv::Downloader d(config, *http, nullptr);
    if (!d.DownloadWatchList(s.root / "all.inc", kFrom, kTo, false)) state.SkipWithError("a symbol failed");
  }
  state.counters["per_symbol_ms"] = perSymbolMs(state, since);
}
BENCHMARK(BM_DownloadWatchList)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The same requests, answers thrown away: the transfer alone.
void BM_TransferOnly(benchmark::State& state) {
  auto& s = service();
  const zv::Config config = s.config();
  auto http = zv::makeCurlHttpClient();
  for (auto _ : state) {
    for (const auto& symbol : s.symbols) {
      const auto r = http->get({zv::ConstructHistoryURL(config, symbol, kFrom, kTo), "", std::chrono::seconds(60)});
      benchmark::DoNotOptimize(r.body.data());
    }
  }
}
BENCHMARK(BM_TransferOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// A new connection for every request.
void BM_TransferNewConnection(benchmark::State& state) {
  auto& s = service();
  const zv::Config config = s.config();
  for (auto _ : state) {
    for (const auto& symbol : s.symbols) {
      auto http = zv::makeCurlHttpClient();
      const auto r = http->get({zv::ConstructHistoryURL(config, symbol, kFrom, kTo), "", std::chrono::seconds(60)});
      benchmark::DoNotOptimize(r.body.data());
    }
  }
}
BENCHMARK(BM_TransferNewConnection)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// curl started once per symbol from a shell loop, as a user's script would, asking for a
// compressed answer as the download does (the server sends it as it is all the same).
void BM_CurlShellLoop(benchmark::State& state) {
  auto& s = service();
  const zv::Config config = s.config();
  const auto script = s.root / "curl_loop.sh";
  {
    std::ofstream out(script);
    out << "while read -r url; do curl -s --compressed -o /dev/null \"$url\" || exit 1; done <<'EOF'\n";
    for (const auto& symbol : s.symbols) out << zv::ConstructHistoryURL(config, symbol, kFrom, kTo) << "\n";
    out << "EOF\n";
  }
  const std::string command = "sh '" + script.string() + "'";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("curl failed");
}
BENCHMARK(BM_CurlShellLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The work beyond the transfer, on the answers already in memory: the 12-piece test, the
// kept lines, the day-line check and the atomic replacement of the file.
void BM_WriteHistory(benchmark::State& state) {
  auto& s = service();
  const zv::Config config = s.config();
  auto http = zv::makeCurlHttpClient();  // not used
  zv::Downloader d(config, *http, nullptr);
  const auto since = Clock::now();
  for (auto _ : state)
    for (const auto& symbol : s.symbols)
      if (!d.writeHistory(s.root / "data" / (symbol + ".txt"), s.answers[symbol])) state.SkipWithError("refused");
  state.counters["per_symbol_ms"] = perSymbolMs(state, since);
}
BENCHMARK(BM_WriteHistory)->Unit(benchmark::kMillisecond)->UseRealTime();

// The chart service's answer of 1,001 days turned into the classic layout.
void BM_ChartAnswerToHistory(benchmark::State& state) {
  std::string ts, p, v;
  for (int i = 0; i < 1001; ++i) {
    const std::string sep = i ? "," : "";
    ts += sep + std::to_string(1609770600 + i * 86400);
    p += sep + std::to_string(100 + i % 37) + ".12999725341797";
    v += sep + std::to_string(1000000 + i);
  }
  const std::string json = R"({"chart":{"result":[{"meta":{"symbol":"BENCH","gmtoffset":-18000},"timestamp":[)" + ts +
                           R"(],"indicators":{"quote":[{"open":[)" + p + "],\"high\":[" + p + "],\"low\":[" + p +
                           "],\"close\":[" + p + "],\"volume\":[" + v + "]}],\"adjclose\":[{\"adjclose\":[" + p +
                           "]}]}}],\"error\":null}}";
  const zv::ChartAsk asked{"BENCH", zv::dateFromYmd(2021, 1, 1), zv::dateFromYmd(2024, 12, 31)};
  for (auto _ : state) {
    auto c = zv::chartAnswerToHistory(json, asked);
    benchmark::DoNotOptimize(c.text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(json.size()));
}
BENCHMARK(BM_ChartAnswerToHistory)->Unit(benchmark::kMicrosecond);

// ---- a market from the chart service ----

constexpr int kMarket = 8000;
constexpr int kMarketDays = 253;  // a year of trading days, one a calendar day here
constexpr int32_t kUnixEpochSerial = 25569;
const zv::Date kMarketFirst = zv::dateFromYmd(2025, 1, 2);
zv::Date marketDay(int i) { return zv::Date{kMarketFirst.serial + i}; }

// A chart service of kMarket symbols (M0, M1, ...), each a history of kMarketDays days, answering
// the days asked for, after latency; it counts the bytes of its answers.
struct ChartLoopback {
  zv::test::TestHttpServer server{1000000, std::chrono::seconds(7200)};
  std::chrono::milliseconds latency{0};
  std::atomic<long long> bytes{0};
  std::atomic<int> days{kMarketDays};  // the service's newest day is days - 1
  std::vector<std::string> ts, prices, volumes;
  std::string base;

  ChartLoopback() {
    for (int i = 0; i < kMarketDays + 1; ++i) {
      ts.push_back(std::to_string((static_cast<long long>(marketDay(i).serial) - kUnixEpochSerial) * 86400 + 52200));
      // Single-precision values in full, as the service writes them.
      prices.push_back(std::to_string(40 + (i * 37) % 23) + "." + std::to_string(10 + i % 89) + "99983215332");
      volumes.push_back(std::to_string(100000 + i * 17));
    }
    server.server().Get(R"(/chart/([^/?]+))", [this](const httplib::Request& req, httplib::Response& res) {
      const int32_t from = static_cast<int32_t>(std::stoll(req.get_param_value("period1")) / 86400) + kUnixEpochSerial;
      const int32_t to = static_cast<int32_t>(std::stoll(req.get_param_value("period2")) / 86400) + kUnixEpochSerial;
      std::string body = answer(req.matches[1].str(), std::max(0, from - kMarketFirst.serial),
                                std::min(days.load(), to - kMarketFirst.serial));
      if (latency.count()) std::this_thread::sleep_for(latency);
      bytes += static_cast<long long>(body.size());
      res.set_content(std::move(body), "application/octet-stream");
    });
    server.server().set_tcp_nodelay(true);
    base = server.start();
  }
  // Days first..last-1, as the service's JSON.
  std::string answer(const std::string& symbol, int first, int last) const {
    std::string t, p, v;
    for (int i = first; i < last; ++i) {
      const char* sep = i > first ? "," : "";
      t += sep + ts[static_cast<size_t>(i)];
      p += sep + prices[static_cast<size_t>(i)];
      v += sep + volumes[static_cast<size_t>(i)];
    }
    return R"({"chart":{"result":[{"meta":{"symbol":")" + symbol +
           R"(","currency":"USD","exchangeName":"NMS","fullExchangeName":"NasdaqGS","instrumentType":"EQUITY",)"
           R"("gmtoffset":-18000},"timestamp":[)" +
           t + R"(],"indicators":{"quote":[{"open":[)" + p + "],\"high\":[" + p + "],\"low\":[" + p + "],\"close\":[" +
           p + "],\"volume\":[" + v + "]}],\"adjclose\":[{\"adjclose\":[" + p + "]}]}}],\"error\":null}}";
  }
};

struct Market {
  std::filesystem::path root;
  std::filesystem::path list;
  int symbols;
  explicit Market(int count, const std::string& name = "market") : symbols(count) {
    root = zv::bench::benchLibrary(kSymbols).root.parent_path() / (name + "-" + std::to_string(count));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "data");
    std::string text;
    for (int i = 0; i < count; ++i) text += "M" + std::to_string(i) + "\r\n";
    list = root / "market.inc";
    zv::writeFileAtomic(list, text);
  }
  zv::Config config(const ChartLoopback& service, double perSecond, int atOnce) const {
    zv::Config c = zv::defaultConfig();
    c.priceSource = "chart";
    c.chartAddress = service.base + "chart/";
    c.stockFilePath = (root / "data").string();
    c.requestsPerSecond = perSecond;
    c.requestsAtOnce = atOnce;
    return c;
  }
};

// One watch-list run of the market; false when a symbol failed.
bool runMarket(const zv::Config& config, const Market& market, bool update, zv::Date to) {
  auto http = zv::makeCurlHttpClient();
  zv::DownloaderOptions options;
  options.update = update;
  options.makeHttpClient = [] { return zv::makeCurlHttpClient(); };
  std::string firstFailure;
  options.onDone = [&](const zv::SymbolReport& r) {
    if (r.outcome == zv::StockOutcome::Failed && firstFailure.empty()) firstFailure = std::string(r.reason);
  };
  zv::Downloader d(config, *http, nullptr, options);
  const bool ok = d.DownloadWatchList(market.list, marketDay(0), to, false);
  if (!ok) std::fprintf(stderr, "a symbol failed: %s\n", firstFailure.c_str());
  return ok;
}

double maxOf(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

// The seconds of a full run of the market, each iteration timed (the last one's).
double timedFullRuns(benchmark::State& state, const zv::Config& config, const Market& market) {
  double seconds = 0;
  for (auto _ : state) {
    const auto since = Clock::now();
    if (!runMarket(config, market, false, marketDay(kMarketDays - 1))) state.SkipWithError("a symbol failed");
    seconds = std::chrono::duration<double>(Clock::now() - since).count();
  }
  return seconds;
}

// Without pace: the program's own cost per symbol (the goal: 8,000 symbols under 30 s).
void BM_MarketWithoutPace(benchmark::State& state) {
  static ChartLoopback service;
  Market market(kMarket);
  const zv::Config config = market.config(service, 0, static_cast<int>(state.range(0)));
  const double seconds = timedFullRuns(state, config, market);
  state.counters["run_s"] = seconds;
  state.counters["per_symbol_ms"] = seconds * 1000 / kMarket;
}
BENCHMARK(BM_MarketWithoutPace)
    ->ArgName("at_once")
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(2)
    ->ComputeStatistics("max", maxOf);

// At a pace against a server that answers in 20 ms: the run's time against the pace's own
// (symbols / requests per second); the worst repetition is the figure ("_max").
void BM_PacedRun(benchmark::State& state) {
  static ChartLoopback service;
  service.latency = std::chrono::milliseconds(20);
  const int symbols = static_cast<int>(state.range(0));
  const double perSecond = static_cast<double>(state.range(1));
  Market market(symbols);
  const zv::Config config = market.config(service, perSecond, static_cast<int>(state.range(2)));
  const double seconds = timedFullRuns(state, config, market);
  state.counters["run_s"] = seconds;
  state.counters["pace_s"] = symbols / perSecond;
  state.counters["run_to_pace"] = seconds / (symbols / perSecond);
}
BENCHMARK(BM_PacedRun)
    ->ArgNames({"symbols", "per_second", "at_once"})
    ->Args({1000, 50, 1})
    ->Args({1000, 50, 2})
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(2)
    ->ComputeStatistics("max", maxOf);
// The market at 20 requests per second, 4 at once (the goal: under 7 minutes); about 400 s,
// so it runs only with ZORVANES_BENCH_LONG=1 in the environment.
const bool kPacedMarketRegistered = [] {
  if (!std::getenv("ZORVANES_BENCH_LONG")) return false;
  benchmark::RegisterBenchmark("BM_PacedMarket", BM_PacedRun)
      ->ArgNames({"symbols", "per_second", "at_once"})
      ->Args({kMarket, 20, 4})
      ->Unit(benchmark::kSecond)
      ->UseRealTime()
      ->Iterations(1);
  return true;
}();

// A day's update of a market whose files are a day behind, against the full run of the same
// days: the bytes of the answers and the time.
void BM_MarketUpdate(benchmark::State& state) {
  static ChartLoopback service;
  service.latency = std::chrono::milliseconds(0);
  Market market(kMarket);
  const zv::Config config = market.config(service, 0, 4);
  const zv::Date newest = marketDay(kMarketDays - 1);
  double seconds = 0;
  long long fullBytes = 0, updateBytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    service.days = kMarketDays - 1;  // the files end a day before the service's newest
    if (!runMarket(config, market, false, newest)) state.SkipWithError("a symbol failed");
    service.days = kMarketDays;
    long long before = service.bytes;
    // The same days in full, as the measure of what the update saves.
    Market full(kMarket, "full");
    if (!runMarket(full.config(service, 0, 4), full, false, newest)) state.SkipWithError("a symbol failed");
    fullBytes = service.bytes - before;
    state.ResumeTiming();
    before = service.bytes;
    const auto since = Clock::now();
    if (!runMarket(config, market, true, newest)) state.SkipWithError("a symbol failed");
    seconds = std::chrono::duration<double>(Clock::now() - since).count();
    updateBytes = service.bytes - before;
  }
  state.counters["update_s"] = seconds;
  state.counters["update_mb"] = static_cast<double>(updateBytes) / 1e6;
  state.counters["full_mb"] = static_cast<double>(fullBytes) / 1e6;
  state.counters["bytes_pct_of_full"] = 100.0 * static_cast<double>(updateBytes) / static_cast<double>(fullBytes);
}
BENCHMARK(BM_MarketUpdate)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
