// The buy-signal scan of the Scans menu over the 5,000-stock library, run the way the main window
// runs it: on the run controller, with a chart surface and frames handed to the window when
// drawing is on. Drawing on is reported against drawing off measured in this run:
//   x_off - time / the same scan with drawing off
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>

#include "app/scans.h"
#include "bench/bench_library.h"
#include "chart/chart.h"
#include "chart/stock_run.h"
#include "desktop/run_controller_qt.h"

namespace zv::bench {
namespace {

using Clock = std::chrono::steady_clock;

BenchSetup& setup() {
  static BenchSetup s;
  return s;
}

constexpr int kWidth = 1200, kHeight = 700;

// The layout of the main window's chart at that size.
ChartState windowLayout() {
  StockRun window(setup().config, setup().index);
  StockChart chart(window);
  initChart(chart);
  layoutChart(chart, kWidth, kHeight);
  return chart.state;
}

struct ScanRun {
  double seconds = 0;
  int frames = 0;
  size_t hits = 0;
};

// One scan on a controller; the window's chart keeps the latest frame, as the main window's does.
ScanRun runScan(bool draw) {
  BenchSetup& s = setup();
  Config config = s.config;
  config.enableGraphUpdate = draw;
  ListRunController controller;
  ListRunSetup run;
  run.draw = draw;
  run.chartSize = QSize(kWidth, kHeight);
  run.chart = windowLayout();
  QImage onScreen;
  ScanRun out;
  run.shown = [&](const QImage& frame, const std::string&) {
    onScreen = frame;
    ++out.frames;
  };
  bool finished = false;
  std::string error;
  ScanResult result;
  const auto t0 = Clock::now();
  const bool started = controller.start(
      std::move(run),
      [&](const RunOptions& options) {
        result = runPriceScan(ScanKind::BuySignal, s.lib.symbols, config, s.index, options);
      },
      [&](const std::string& e) {
        error = e;
        finished = true;
      });
  if (!started) throw std::runtime_error("the controller did not start");
  while (!finished) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  if (!error.empty()) throw std::runtime_error(error);
  out.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  out.hits = result.scanResults.size();
  return out;
}

double bestOf3(bool draw) {
  runScan(draw);  // warm the page cache
  double best = 1e30;
  for (int i = 0; i < 3; ++i) best = std::min(best, runScan(draw).seconds);
  return best;
}

double drawingOffSeconds() {
  static double s = bestOf3(false);
  return s;
}

void measure(benchmark::State& state, bool draw) {
  const double off = drawingOffSeconds();
  double total = 0;
  int frames = 0;
  for (auto _ : state) {
    const ScanRun r = runScan(draw);
    state.SetIterationTime(r.seconds);
    total += r.seconds;
    frames += r.frames;
  }
  const double mean = total / static_cast<double>(state.iterations());
  state.counters["x_off"] = mean / off;
  state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}

void BM_BuyScanDrawingOff(benchmark::State& state) { measure(state, false); }
void BM_BuyScanDrawingOn(benchmark::State& state) { measure(state, true); }

BENCHMARK(BM_BuyScanDrawingOff)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuyScanDrawingOn)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zv::bench
