// The chart redrawn after a wheel step: a stock of 1,001 days read once, shown with every day
// loaded, zoomed in and out by one Ctrl+wheel notch per iteration and painted whole (bars, the
// averages, boxes, RS) into a 1600 x 900 image, as the window does before its next frame. The
// baseline is the six-month view of the same stock redrawn. Run on one core: taskset -c 0.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <vector>

#include "analysis/stock_data.h"
#include "app/startup.h"
#include "bench/bench_library.h"
#include "chart/chart.h"
#include "chart/stock_run.h"
#include "desktop/qpainter_surface_qt.h"

namespace zv {
namespace {

constexpr int kWidth = 1600, kHeight = 900;
constexpr double kFrameSeconds = 0.016;

struct Setup {
  Config config = defaultConfig();
  IndexSeries index;
  std::string symbol;
};

Setup& setup() {
  static Setup s = [] {
    const auto& lib = bench::benchLibrary();
    Setup out;
    out.config.stockFilePath = lib.dataDir.string();
    out.config.incFilePath = (lib.root / "watchlists").string();
    out.config.currentView = 4;
    out.config.showRS = true;
    if (!applyStartupRules(out.config, out.index)) throw std::runtime_error("no index file in the library");
    out.symbol = lib.symbols.front();
    return out;
  }();
  return s;
}

// Times each redraw and reports the median (seconds) and its share of a 16 ms frame.
void redraw(benchmark::State& state, bool allDays, bool candles) {
  Setup& s = setup();
  Config config = s.config;
  config.candlesticks = candles;
  QPainterSurface surface(kWidth, kHeight);
  StockRun ctx(config, s.index);
  StockChart chart(ctx, &surface);
  ctx.overlays = &chart;
  initChart(chart);
  layoutChart(chart, kWidth, kHeight);
  if (!openSymbol(ctx, s.symbol) || ctx.stock.series.rowCount != kMaxDays) {
    state.SkipWithError("the stock has not 1,001 days");
    return;
  }
  if (allDays) chart.span.days = kMaxDays;
  showStock(ctx, &chart, true);
  std::vector<double> seconds;
  bool in = true;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (allDays) {
      zoomChart(chart, in ? 1.25 : 0.8, 500);  // one notch in, the next out again
      in = !in;
    }
    showStock(ctx, &chart, true);
    benchmark::DoNotOptimize(surface.image().constBits());  // the painting is finished here
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::nth_element(seconds.begin(), seconds.begin() + static_cast<long>(seconds.size() / 2), seconds.end());
  const double median = seconds.empty() ? 0 : seconds[seconds.size() / 2];
  state.counters["median_ms"] = median * 1000;
  state.counters["share_of_frame"] = median / kFrameSeconds;
}

void BM_RedrawSixMonthView(benchmark::State& state) { redraw(state, false, false); }
void BM_WheelStepRedrawAllDays(benchmark::State& state) { redraw(state, true, false); }
void BM_WheelStepRedrawAllDaysCandles(benchmark::State& state) { redraw(state, true, true); }

BENCHMARK(BM_RedrawSixMonthView)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WheelStepRedrawAllDays)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WheelStepRedrawAllDaysCandles)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zv
