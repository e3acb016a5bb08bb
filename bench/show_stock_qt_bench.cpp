// Showing the next stock of a list: read the price file, relative strength, boxes and the
// whole one-year chart painted into a 1600 x 900 image. Each benchmark walks the first 200
// stocks of the benchmark library, one stock per iteration, and reports the median per stock.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <vector>

#include "analysis/stock_data.h"
#include "app/startup.h"
#include "bench/bench_library.h"
#include "chart/chart.h"
#include "chart/stock_run.h"
#include "desktop/qpainter_surface_qt.h"
#include "platform/file_system.h"

namespace zv {
namespace {

constexpr int kStocks = 200;
constexpr int kWidth = 1600, kHeight = 900;

struct Setup {
  Config config;
  IndexSeries index;
  std::vector<std::string> symbols;
};

Setup& setup() {
  static Setup s = [] {
    const auto& lib = bench::benchLibrary();
    Setup out;
    out.config.stockFilePath = lib.dataDir.string();
    out.config.incFilePath = (lib.root / "watchlists").string();
    out.config.currentView = 5;
    if (!applyStartupRules(out.config, out.index)) throw std::runtime_error("no index file in the library");
    out.symbols.assign(lib.symbols.begin(), lib.symbols.begin() + std::min<size_t>(kStocks, lib.symbols.size()));
    return out;
  }();
  return s;
}

// Times one call per iteration and reports the median as a counter (seconds, shown scaled).
template <typename Step>
void timePerStock(benchmark::State& state, Step step) {
  Setup& s = setup();
  std::vector<double> seconds;
  size_t next = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    step(s.symbols[next]);
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    next = (next + 1) % s.symbols.size();
  }
  std::nth_element(seconds.begin(), seconds.begin() + static_cast<long>(seconds.size() / 2), seconds.end());
  state.counters["median_per_stock"] = seconds.empty() ? 0 : seconds[seconds.size() / 2];
}

// The baseline: the bytes of the price file and nothing else.
void BM_ReadFileOnly(benchmark::State& state) {
  Setup& s = setup();
  std::string buffer;
  std::filesystem::path folder = s.config.stockFilePath;
  timePerStock(state, [&](const std::string& symbol) {
    readWholeFile(folder / (symbol + ".txt"), buffer);
    benchmark::DoNotOptimize(buffer.data());
  });
}

void BM_ShowStockWithoutSurface(benchmark::State& state) {
  Setup& s = setup();
  StockRun ctx(s.config, s.index);
  timePerStock(state, [&](const std::string& symbol) {
    if (!openSymbol(ctx, symbol)) state.SkipWithError("price file not read");
    showStock(ctx, nullptr, true);
    benchmark::DoNotOptimize(countOf(ctx.found.boxes));
  });
}

// The chart as drawn by default, or (fitted) with the setting fitChartToView.
void showStockPainted(benchmark::State& state, bool fitted) {
  Setup& s = setup();
  Config config = s.config;
  config.fitChartToView = fitted;
  QPainterSurface surface(kWidth, kHeight);
  StockRun ctx(config, s.index);
  StockChart chart(ctx, &surface);
  ctx.overlays = &chart;
  initChart(chart);
  layoutChart(chart, kWidth, kHeight);
  timePerStock(state, [&](const std::string& symbol) {
    if (!openSymbol(ctx, symbol)) state.SkipWithError("price file not read");
    showStock(ctx, &chart, true);
    benchmark::DoNotOptimize(surface.image().constBits());  // the painting is finished here
  });
}

void BM_ShowStockPainted(benchmark::State& state) { showStockPainted(state, false); }
void BM_ShowStockPaintedFitted(benchmark::State& state) { showStockPainted(state, true); }

BENCHMARK(BM_ReadFileOnly)->Iterations(4 * kStocks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShowStockWithoutSurface)->Iterations(4 * kStocks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShowStockPainted)->Iterations(4 * kStocks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShowStockPaintedFitted)->Iterations(4 * kStocks)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zv
