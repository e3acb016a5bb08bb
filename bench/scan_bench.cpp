// Scans and sweeps over the generated 5,000-stock library against reading the same files.
// Each figure is also given as a ratio to a baseline measured in this run:
//   x_cat  - time / reading the bytes of every file (readWholeFile), the floor of any walk
//   x_scan - time / the buy-signal scan on all cores (the library screen's goal: at most 1.5)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>

#include "analysis/relative_strength.h"
#include "app/scans.h"
#include "backtest/sweep_run.h"
#include "bench/bench_library.h"
#include "platform/cpu_count.h"
#include "platform/file_system.h"
#include "screener/library_screen.h"
#include "settings/config.h"

namespace zv::bench {
namespace {

using Clock = std::chrono::steady_clock;

// Library, config and index come from this one shared setup, and each benchmark hands a callable
// to measure(), which times it and divides its mean by baselines taken in the same process. The
// baselines are worked out on first use and then kept, so a run limited to the file-reading
// benchmarks never pays for the scan baseline.
BenchSetup& setup() { return quietBenchSetup(); }

// One buffer serves every file, so its memory is reused from file to file. A file that can't be
// read adds nothing to the total and doesn't stop the walk.
size_t readAll() {
  std::string buffer;
  size_t bytes = 0;
  for (const std::string& symbol : setup().lib.symbols) {
    if (readWholeFile(setup().lib.dataDir / (symbol + ".txt"), buffer)) bytes += buffer.size();
  }
  return bytes;
}

size_t catPipe() { return catPriceFiles(setup().lib); }

// A thread count of 0 means every usable core, the setting behind the x_scan baseline. Only the
// result text is returned; the rest of the scan's result is destroyed inside the timed call.
std::string buyScan(int threads) {
  RunOptions options;
  options.threads = threads;
  return scanBuySignal(setup().lib.symbols, setup().config, setup().index, options).scanResults;
}

// Calls f four times: the first is untimed, and the fastest of the other three counts, which keeps
// a passing disturbance out of the baseline.
template <class F>
double bestOf3(F f) {
  f();  // warm the page cache
  double best = 1e30;
  for (int i = 0; i < 3; ++i) {
    auto t0 = Clock::now();
    f();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
  }
  return best;
}

// The static keeps the first measurement for the whole process, so every x_cat divides by the same
// number.
double catSeconds() {
  static double s = bestOf3(readAll);
  return s;
}

double scanSeconds() {
  static double s = bestOf3([] { return buyScan(0); });
  return s;
}

// Runs f once per iteration and reports the ratios to the baselines.
template <class F>
void measure(benchmark::State& state, F f, bool againstScan) {
  // Both baselines are fetched before the loop, because the first call runs the whole library
  // several times and would otherwise be counted in an iteration.
  double cat = catSeconds();
  double scan = againstScan ? scanSeconds() : 0;
  double total = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(f());
    total += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  // This is a mean while the baselines are minimums, so even the baseline's own work tends to land
  // a little above 1: a mean of 2.2 s over a best of 2.0 s gives 1.1.
  double perIteration = total / static_cast<double>(state.iterations());
  state.counters["x_cat"] = perIteration / cat;
  if (againstScan) state.counters["x_scan"] = perIteration / scan;
  state.counters["stocks"] = static_cast<double>(setup().lib.symbols.size());
}

SweepRequest batchRequest(const SweepRanges& ranges) {
  SweepRequest request;
  request.symbols = setup().lib.symbols;
  request.ranges = ranges;
  request.flags = BatchFlags{true, true, true};
  request.incFile = "all";
  return request;
}

void BM_ReadFiles(benchmark::State& state) { measure(state, readAll, false); }
void BM_CatPipe(benchmark::State& state) { measure(state, catPipe, false); }
void BM_BuyScanOneThread(benchmark::State& state) {
  measure(
      state, [] { return buyScan(1); }, true);
}
void BM_BuyScanAllCores(benchmark::State& state) {
  state.counters["threads"] = static_cast<double>(usableCpuCount());
  measure(
      state, [] { return buyScan(0); }, true);
}
void BM_Sweep3x2AllCores(benchmark::State& state) {
  // From 0.125 to 1.125 in steps of 0.5 makes three values (0.125, 0.625, 1.125), and 5 to 15 in
  // steps of 10 makes two, so six combinations.
  const SweepRequest request = batchRequest(SweepRanges{0.125, 1.125, 0.5, 5, 15, 10});
  measure(
      state, [&] { return runSweep(request, setup().config, setup().index).text.size(); }, true);
}
void BM_BatchOneStepAllCores(benchmark::State& state) {
  const SweepRequest request = batchRequest(defaultSweepRanges(setup().config));
  measure(
      state, [&] { return runSweep(request, setup().config, setup().index).text.size(); }, true);
}

// A rejected option or value throws with the reason given, so a mistyped criterion can't quietly
// leave a looser screen to be timed.
ScreenCriteria screenOf(std::initializer_list<std::pair<const char*, const char*>> given) {
  ScreenCriteria criteria;
  for (auto [option, value] : given)
    if (auto why = setScreenCriterion(criteria, option, value)) throw std::runtime_error(*why);
  return criteria;
}

size_t libraryScreen(const ScreenCriteria& criteria) {
  return runLibraryScreen(setup().lib.symbols, criteria, nullptr, setup().config, setup().index).matches.size();
}

// An evening's screen: price and volume, trend, near the high, in a box.
void BM_LibraryScreenAllCores(benchmark::State& state) {
  const ScreenCriteria criteria =
      screenOf({{"price-min", "5"}, {"avgvol-min", "100000"}, {"above-ma", "50"}, {"near-high", "25"}, {"in-box", ""}});
  measure(
      state, [&] { return libraryScreen(criteria); }, true);
}
// Every figure of the price file computed for every stock (limits that all stocks meet), then
// the unusual-volume search.
void BM_LibraryScreenEveryFigureAllCores(benchmark::State& state) {
  // A price can't fall by more than 100 percent, so a change limit of -100 turns no stock away: a
  // drop from 50 to 5 is -90 and still passes.
  const ScreenCriteria criteria = screenOf({{"price-min", "0"},
                                            {"avgvol-min", "0"},
                                            {"volume-ratio-min", "0"},
                                            {"change-1d-min", "-100"},
                                            {"change-1m-min", "-100"},
                                            {"change-3m-min", "-100"},
                                            {"change-6m-min", "-100"},
                                            {"change-12m-min", "-100"},
                                            {"near-high", "100"},
                                            {"unusual-volume", ""}});
  measure(
      state, [&] { return libraryScreen(criteria); }, true);
}

// Real time matters for the threaded runs: by default the library goes by the main thread's CPU
// time, which leaves out work done on other threads.
BENCHMARK(BM_ReadFiles)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CatPipe)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BuyScanOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BuyScanAllCores)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BatchOneStepAllCores)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sweep3x2AllCores)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibraryScreenAllCores)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibraryScreenEveryFigureAllCores)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zv::bench

// Defines main, so it has to stand outside the namespaces.
BENCHMARK_MAIN();
