// Batch sweeps over the generated 5,000-stock library: peak memory and how the time scales with
// threads. Each run's report goes to a sink that only counts its bytes, as the command line's
// stdout would take it.
//   peak_MB          - the process's peak resident memory during the run above what it held before
//   bytes_per_cell   - that peak per stock and step
//   report_MB        - the size of the report text
//   tail_pct         - the share of the run after the last stock finished (joining and writing the steps)
//   tail_ms          - that part in milliseconds (BM_SweepTailToFile: the report going to a file)
//   x_8_threads      - time on 15 threads / time on 8 threads (same iteration)
//   speedup_15       - time on 1 thread / time on 15 threads (same iteration)
// Other work on the machine bends the thread figures; the load average is reported as `load`.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "backtest/sweep_run.h"
#include "bench/bench_library.h"

namespace zv::bench {
namespace {

using Clock = std::chrono::steady_clock;

BenchSetup& setup() { return quietBenchSetup(); }

// Resident set figures of this process from /proc, in bytes.
long long statusField(const char* name) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string key = std::string(name) + ":";
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::stoll(line.substr(key.size())) * 1024;
  return 0;
}

// Sets the peak back to the present size so that the next peak is the run's own. What earlier
// runs freed goes back to the system first: kept by the allocator, it would let this run grow
// without the resident size showing it.
void resetPeak() {
  malloc_trim(0);
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
}

double loadAverage() {
  std::ifstream in("/proc/loadavg");
  double load = 0;
  in >> load;
  return load;
}

// Stop loss 0.05 .. 0.05 * steps by 0.05, one RS setting.
SweepRequest request(int steps) {
  SweepRequest r;
  r.symbols = setup().lib.symbols;
  r.ranges = SweepRanges{0.05, 0.05 * steps, 0.05, 10, 10, 1};
  r.flags = BatchFlags{true, true, true};
  r.incFile = "all";
  return r;
}

struct Run {
  double seconds = 0;
  double tailSeconds = 0;  // after the last stock finished
  size_t reportBytes = 0;
};

// out: where the report goes as the command line writes it to a redirected stdout; null: only
// its bytes are counted.
Run sweep(const SweepRequest& r, int threads, std::FILE* out = nullptr) {
  RunOptions options;
  options.threads = threads;
  size_t bytes = 0;
  Clock::time_point stocksEnd{};
  options.stocksDone = [&](int done, int count) {
    if (done == count) stocksEnd = Clock::now();
  };
  const auto t0 = Clock::now();
  runSweep(r, setup().config, setup().index, options, [&](std::string_view piece) {
    bytes += piece.size();
    if (out) std::fwrite(piece.data(), 1, piece.size(), out);
  });
  if (out) std::fflush(out);
  const auto t1 = Clock::now();
  return {std::chrono::duration<double>(t1 - t0).count(), std::chrono::duration<double>(t1 - stocksEnd).count(), bytes};
}

void BM_SweepPeakMemory(benchmark::State& state) {
  const int steps = static_cast<int>(state.range(0));
  const SweepRequest r = request(steps);
  sweep(request(1), 0);  // warm the page cache
  long long peak = 0;
  size_t bytes = 0;
  double tail = 0, total = 0;
  for (auto _ : state) {
    resetPeak();
    const long long before = statusField("VmRSS");
    const Run run = sweep(r, static_cast<int>(state.range(1)));
    bytes = run.reportBytes;
    tail += run.tailSeconds;
    total += run.seconds;
    peak = std::max(peak, statusField("VmHWM") - before);
  }
  state.counters["tail_pct"] = 100 * tail / total;
  const double cells = static_cast<double>(r.symbols.size()) * steps;
  state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
  state.counters["bytes_per_cell"] = static_cast<double>(peak) / cells;
  state.counters["report_MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_SweepThreads(benchmark::State& state) {
  const SweepRequest r = request(static_cast<int>(state.range(0)));
  sweep(request(1), 0);
  double one = 0, eight = 0, fifteen = 0;
  for (auto _ : state) {
    one += sweep(r, 1).seconds;
    eight += sweep(r, 8).seconds;
    const double t = sweep(r, 15).seconds;
    fifteen += t;
    state.SetIterationTime(t);
  }
  state.counters["x_8_threads"] = fifteen / eight;
  state.counters["speedup_15"] = one / fifteen;
  state.counters["load"] = loadAverage();
}

// The tail as a user gets it: the report written to a file (stdout redirected), LF ends as the
// command line then writes them, the file flushed at the end.
void BM_SweepTailToFile(benchmark::State& state) {
  SweepRequest r = request(static_cast<int>(state.range(0)));
  r.sinkTakesLf = true;
  sweep(request(1), 0);
  const std::string path = (setup().lib.root.parent_path() / "sweep-report.txt").string();
  double tail = 0, total = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
      state.SkipWithError("cannot write the report file");
      break;
    }
    const Run run = sweep(r, 0, out);
    std::fclose(out);
    tail += run.tailSeconds;
    total += run.seconds;
    bytes = run.reportBytes;
  }
  std::remove(path.c_str());
  state.counters["tail_pct"] = total > 0 ? 100 * tail / total : 0;
  state.counters["tail_ms"] = 1000 * tail / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  state.counters["report_MB"] = static_cast<double>(bytes) / 1e6;
}

// Steps, threads (0: all cores).
BENCHMARK(BM_SweepPeakMemory)
    ->Args({100, 0})
    ->Args({400, 0})
    ->Args({1000, 0})
    ->Args({100, 1})
    ->Args({400, 8})
    ->Args({400, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(BM_SweepTailToFile)->Arg(400)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_SweepThreads)->Arg(40)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace
}  // namespace zv::bench

BENCHMARK_MAIN();
