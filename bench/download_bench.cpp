// The price download over loopback: 500 symbols of 1,001 days served by a local server. The
// whole run against the bare transfers of the same answers (and against curl in a shell loop),
// and the per-symbol work beyond the transfer (check, parse, atomic write) on its own.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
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
        res.set_content(it->second, "text/csv");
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
// compressed answer as the download does (the server then compresses each answer).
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

}  // namespace

BENCHMARK_MAIN();
