// The company database at 8,000 rows (EPS and RS ranks, a row lookup on stock selection) and the
// RS-average phase over the generated 5,000-stock library against `cat` of the same files
// (x_cat = time / the time cat takes to pipe every price file of the folder).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "analysis/relative_strength.h"
#include "bench/bench_library.h"
#include "company/ranking.h"
#include "company/stock_data_store.h"
#include "settings/config.h"
#include "tools/sample_library.h"

namespace zv::bench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRows = 8000;

// A database of kRows rows with EPS, estimates and averages, in the system's temporary folder.
struct Database {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "zorvanes_company_bench";
  StockDataStore store;
  Database() {
    std::filesystem::create_directories(folder);
    // Init must report Created below, so a file left by an earlier run has to go first.
    std::filesystem::remove(folder / kStockDataFileName);
    if (store.Init(folder / kStockDataFileName) != StockDataInit::Created) throw std::runtime_error("no database");
    // Any seed but zero will do: xorshift maps zero to itself, and every row would come out alike.
    uint64_t x = 88172645463325252ull;
    auto next = [&] {  // xorshift: the same rows every run
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      // A multiple of 0.00001 from 0 up to 0.99999, never 1.
      return static_cast<double>(x % 100000) / 100000;
    };
    store.inTransaction([&] {
      for (int i = 0; i < kRows; ++i) {
        const std::string symbol = sampleSymbol(i);
        // The cast leaves 0 to 599, so eps runs from -1.00 to 4.99 in steps of 0.01: a draw of 0.5
        // gives 300, then 200, then 2.00. With only 600 possible values, 8,000 rows are bound to
        // share some.
        const double eps = static_cast<double>(static_cast<int>(next() * 600) - 100) / 100;  // ties and losses
        store.SetStockData(symbol, "An invented company's summary", 0, 0, "Industry", "NYSE", "Name " + symbol, eps,
                           eps + 0.1, eps + 0.2);
        store.SetRSAvg(symbol, 0.5 + next(), 0.5 + next());
      }
      return true;
    });
  }
};

Database& database() {
  static Database db;
  return db;
}

void BM_ComputeEPSRank(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(database().store.ComputeEPSRank());
  state.counters["rows"] = kRows;
}

void BM_ComputeRSRank(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(database().store.ComputeRSRank());
  state.counters["rows"] = kRows;
}

void BM_GetStockData(benchmark::State& state) {
  int i = 0;
  std::string summary, industry, exchange, name;
  double rsRank = 0, epsRank = 0;
  for (auto _ : state) {
    // 7919 is prime and does not divide 8000, so the index visits every row once before repeating:
    // 7919, 7838, 7757 and so on. Neighbouring lookups thus land far apart in the symbol order,
    // not on consecutive rows.
    i = (i + 7919) % kRows;
    benchmark::DoNotOptimize(
        database().store.GetStockData(sampleSymbol(i), summary, rsRank, epsRank, industry, exchange, name));
  }
}

// ---- the RS-average phase ----

struct Library {
  const BenchLibrary& lib = benchLibrary(5000);
  Config config = defaultConfig();
  IndexSeries index;
  StockDataStore store;
  Library() {
    config.stockFilePath = lib.dataDir.string();
    if (!readIndexFile(index, (lib.dataDir / kIndexFileName).string())) throw std::runtime_error("no index file");
    // Kept beside the data folder, not in it, and started afresh each time so no rows of an
    // earlier run remain.
    const auto file = lib.root / "company_bench.mdb";
    std::filesystem::remove(file);
    store.Init(file);
    store.inTransaction([&] {
      // Every symbol of the library gets a row before the timed phase runs, with the same
      // placeholder figures for all.
      for (const std::string& symbol : lib.symbols) store.SetStockData(symbol, "", 0, 0, "", "", symbol, 1, 1, 1);
      return true;
    });
  }
};

Library& library() {
  static Library l;
  return l;
}

size_t catPipe() { return catPriceFiles(library().lib); }

// Measured once per process and then reused, as the fastest of three passes, which keeps a passing
// disturbance out of the divisor. The untimed first pass also absorbs the building of the library.
double catSeconds() {
  static const double seconds = [] {
    catPipe();  // warm the page cache
    double best = 1e30;
    for (int i = 0; i < 3; ++i) {
      const auto t0 = Clock::now();
      catPipe();
      best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    return best;
  }();
  return seconds;
}

void BM_RSAveragePhase(benchmark::State& state) {
  Library& l = library();
  // Taken before the loop, so neither the cat passes nor the library's construction count as time
  // of the phase.
  const double cat = catSeconds();
  double total = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(computeRSAverages(l.store, l.config, l.index));
    total += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  // Mean seconds per iteration over cat's best: 4 iterations taking 2 s in all, against a cat of
  // 0.1 s, give 0.5 / 0.1 = 5.
  state.counters["x_cat"] = total / static_cast<double>(state.iterations()) / cat;
  state.counters["files"] = static_cast<double>(l.lib.symbols.size());
}

void BM_CatPipe(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(catPipe());
}

}  // namespace

BENCHMARK(BM_ComputeEPSRank)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComputeRSRank)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetStockData)->Unit(benchmark::kMicrosecond);
// Real time, because cat works in a child process whose CPU time the benchmark's own thread does
// not show.
BENCHMARK(BM_CatPipe)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RSAveragePhase)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace zv::bench

BENCHMARK_MAIN();
