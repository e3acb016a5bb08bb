// The watch-list table's fill: the figures of the generated 5,000-stock list (every price file
// read once) on one thread and on every core, with the company rows of a database of those
// symbols. The goal is under a second on every core. Given also as a ratio to reading the same
// files' bytes in this run:
//   x_cat - time / reading the bytes of every file (readWholeFile), the floor of any walk
#include <benchmark/benchmark.h>

#include <chrono>

#include "app/list_figures.h"
#include "bench/bench_library.h"
#include "company/stock_data_store.h"
#include "platform/cpu_count.h"
#include "platform/file_system.h"

namespace zv::bench {
namespace {

using Clock = std::chrono::steady_clock;

BenchSetup& setup() { return quietBenchSetup(); }

// A company table with a row of ranks for every symbol, as a ranked database gives it.
const CompanyTable& company() {
  static const CompanyTable table = [] {
    CompanyTable t;
    int rank = 0;
    for (const std::string& symbol : setup().lib.symbols) {
      CompanyRecord& row = t.bySymbol[symbol];
      row.symbol = symbol;
      row.rsRank = rank % 100;
      row.epsRank = (rank * 7) % 100;
      ++rank;
    }
    return t;
  }();
  return table;
}

double catSeconds() {
  static const double seconds = [] {
    std::string buffer;
    double best = 1e30;
    for (int i = 0; i < 3; ++i) {
      const auto t0 = Clock::now();
      for (const std::string& symbol : setup().lib.symbols)
        readWholeFile(setup().lib.dataDir / (symbol + ".txt"), buffer);
      best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    return best;
  }();
  return seconds;
}

void fill(benchmark::State& state, int threads) {
  const double cat = catSeconds();
  RunOptions options;
  options.threads = threads;
  std::vector<ListFigures> figures;
  double total = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    fillListFigures(setup().lib.symbols, setup().config, &company(), options, figures);
    total += std::chrono::duration<double>(Clock::now() - t0).count();
    benchmark::DoNotOptimize(figures.data());
  }
  const double perIteration = total / static_cast<double>(state.iterations());
  state.counters["x_cat"] = perIteration / cat;
  state.counters["seconds"] = perIteration;
  state.counters["stocks"] = static_cast<double>(setup().lib.symbols.size());
  state.counters["threads"] = threads > 0 ? threads : usableCpuCount();
}

void BM_ListFiguresOneThread(benchmark::State& state) { fill(state, 1); }
void BM_ListFiguresAllCores(benchmark::State& state) { fill(state, 0); }

BENCHMARK(BM_ListFiguresOneThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ListFiguresAllCores)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
}  // namespace zv::bench

BENCHMARK_MAIN();
