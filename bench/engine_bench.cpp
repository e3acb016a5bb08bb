// The box pass, the back-test and the relative strength over the 5,000 generated stocks, parsed
// once beforehand, on one thread. Only the analysis is timed: each stock is copied into the context and its view
// window computed outside the clock, so the figures are per stock with its data in cache, as
// in a batch run right after the read.
//   us_per_stock  - microseconds per stock for the timed part
//   stocks_per_s  - stocks per second for the timed part
//   x_copy        - time / copying the stock's series into the context (the untimed setup)
//   trades_per_stock - buys and sells per stock (batch rows only)
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <vector>

#include "analysis/price_file.h"
#include "bench/bench_library.h"
#include "chart/chart.h"
#include "chart/stock_run.h"
#include "platform/file_system.h"
#include "settings/config.h"

namespace zv::bench {
namespace {

using Clock = std::chrono::steady_clock;

struct Setup : BenchSetup {
  std::vector<PriceSeries> stocks;

  Setup() {
    stocks.resize(lib.symbols.size());
    std::string buffer;
    for (size_t i = 0; i < stocks.size(); ++i)
      if (!parseStockFile(stocks[i], (lib.dataDir / (lib.symbols[i] + ".txt")).string(), buffer))
        throw std::runtime_error("cannot read " + lib.symbols[i]);
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

enum Part { kBoxes = 1, kBackTest = 2 };

// One pass over every stock; returns the seconds spent in the timed parts.
double runAll(StockRun& ctx, int parts, bool batch, double* copySeconds = nullptr) {
  double timed = 0, copying = 0;
  for (const PriceSeries& stock : setup().stocks) {
    auto c0 = Clock::now();
    ctx.stock.series = stock;
    auto c1 = Clock::now();
    copying += std::chrono::duration<double>(c1 - c0).count();
    ShowView(ctx, nullptr);
    ctx.report.batchResults.clear();
    if (!(parts & kBoxes)) analyseBoxes(ctx, false);
    auto t0 = Clock::now();
    if (parts & kBoxes) analyseBoxes(ctx, false);
    if (parts & kBackTest) backTest(ctx, {.batch = batch, .zorvane = true, .pyramiding = true, .positiveRS = true});
    timed += std::chrono::duration<double>(Clock::now() - t0).count();
    benchmark::DoNotOptimize(ctx.results.profitLoss);
  }
  if (copySeconds) *copySeconds = copying;
  return timed;
}

void measure(benchmark::State& state, int parts, bool batch) {
  Setup& s = setup();
  Config config = s.config;
  auto ctx = std::make_unique<StockRun>(config, s.index);
  runAll(*ctx, parts, batch);  // warm up
  double total = 0, copy = 0;
  for (auto _ : state) {
    double c = 0;
    ctx->report.totals = BatchTotals{};
    const double t = runAll(*ctx, parts, batch, &c);
    state.SetIterationTime(t);
    total += t;
    copy += c;
  }
  const double stocks = static_cast<double>(s.stocks.size()) * static_cast<double>(state.iterations());
  state.counters["us_per_stock"] = total / stocks * 1e6;
  state.counters["stocks_per_s"] = stocks / total;
  state.counters["x_copy"] = total / copy;
  state.counters["trades_per_stock"] = ctx->report.totals.totalTrades / static_cast<double>(s.stocks.size());
}

void BM_BoxPass(benchmark::State& state) { measure(state, kBoxes, true); }
void BM_BackTestBatch(benchmark::State& state) { measure(state, kBackTest, true); }
void BM_BoxesAndBackTestBatch(benchmark::State& state) { measure(state, kBoxes | kBackTest, true); }
// With the back-test log written, for comparison: what quiet passes save.
void BM_BoxesAndBackTestWithLog(benchmark::State& state) { measure(state, kBoxes | kBackTest, false); }

// The relative strength of every stock paired by date (one merge of the days with the index's
// dated closes), against the same paired by position in the same iteration.
//   us_per_stock  - microseconds per stock by date
//   us_position   - microseconds per stock by position (every paired day's dates compared)
//   x_position    - time by date / time by position
void BM_RelativeStrengthByDate(benchmark::State& state) {
  Setup& s = setup();
  RSSeries rs;
  auto pass = [&](RSPairing pairing) {
    const auto t0 = Clock::now();
    for (const PriceSeries& stock : s.stocks) {
      computeRelativeStrength(rs, stock, s.index, pairing);
      benchmark::DoNotOptimize(rs.rsAverage);
    }
    return std::chrono::duration<double>(Clock::now() - t0).count();
  };
  pass(RSPairing::Date);  // warm up
  double byDate = 0, byPosition = 0;
  for (auto _ : state) {
    byPosition += pass(RSPairing::Position);
    const double t = pass(RSPairing::Date);
    state.SetIterationTime(t);
    byDate += t;
  }
  const double stocks = static_cast<double>(s.stocks.size()) * static_cast<double>(state.iterations());
  state.counters["us_per_stock"] = byDate / stocks * 1e6;
  state.counters["us_position"] = byPosition / stocks * 1e6;
  state.counters["x_position"] = byDate / byPosition;
}

BENCHMARK(BM_BoxPass)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_BackTestBatch)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_BoxesAndBackTestBatch)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_BoxesAndBackTestWithLog)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_RelativeStrengthByDate)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
}  // namespace zv::bench

BENCHMARK_MAIN();
