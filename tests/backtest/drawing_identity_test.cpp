// Showing the stocks on a chart while a run goes changes nothing it gives: every scan, the batch
// report with its trades and the live report are the same with drawing on as with drawing off,
// on any number of threads, whether every stock or one per frame is drawn.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/scans.h"
#include "backtest/sweep_run.h"
#include "chart/recording_surface.h"
#include "chart/stock_frames.h"
#include "settings/config.h"
#include "support/test_library.h"
#include "support/thread_counts.h"
#include "tools/sample_library.h"

namespace zv {
namespace {

struct Library : test::SampleEngineLibrary {
  Library() : SampleEngineLibrary(36) {
    config.currentView = 3;
    config.showRS = true;
    config.rsCheckEnabled = true;
    config.useUnusualVolume = true;
    symbols.insert(symbols.begin() + 7, "MISSING");
  }
};

// Everything a run gives, as text.
std::vector<std::string> outputs(const Library& lib, const Config& config, const RunOptions& options) {
  std::vector<std::string> out;
  for (ScanKind kind : {ScanKind::WeekHigh52, ScanKind::XHigh, ScanKind::UnusualVolume, ScanKind::Zorvane,
                        ScanKind::InBox, ScanKind::BelowStopLoss, ScanKind::BuySignal}) {
    const ScanResult r = runPriceScan(kind, lib.symbols, config, lib.index, options);
    std::string unread;
    for (const std::string& s : r.unreadSymbols) unread += s + ",";
    out.push_back(r.scanResults + "|" + unread);
  }
  for (SweepReportKind kind : {SweepReportKind::Batch, SweepReportKind::Live}) {
    SweepRequest request;
    request.kind = kind;
    request.symbols = lib.symbols;
    request.ranges = SweepRanges{0.5, 1.5, 0.5, 5, 10, 5};
    request.flags = BatchFlags{true, true, true};
    request.incFile = "L";
    request.collectTrades = true;
    const SweepReport r = runSweep(request, config, lib.index, options);
    out.push_back(r.text + "|" + r.collectedSymbols + "|" + std::to_string(r.bestStep));
    for (const SweepStepResult& step : r.steps)
      for (const Trade& t : step.trades)
        out.push_back(t.symbol + " " + std::to_string(t.step) + " " + std::to_string(t.position) + " " +
                      std::to_string(t.buyPrice) + " " + std::to_string(t.shares) + " " + std::to_string(t.sellPrice) +
                      " " + std::to_string(static_cast<int>(t.end)));
  }
  return out;
}

TEST(DrawingIdentity, ARunGivesTheSameWithDrawingOnAsOff) {
  Library lib;
  Config off = lib.config;
  off.enableGraphUpdate = false;
  RunOptions plain;
  plain.threads = 1;
  const std::vector<std::string> expected = outputs(lib, off, plain);
  ASSERT_NE(expected[6].find('\r'), std::string::npos);  // the buy scan finds something

  Config on = lib.config;
  on.enableGraphUpdate = true;
  test::onEveryThreadCount([&](int threads) {
    for (auto interval : {std::chrono::nanoseconds::zero(), std::chrono::nanoseconds(std::chrono::milliseconds(33))}) {
      RecordingSurface surface(800, 500);
      StockFrames frames(surface, nullptr, true);
      frames.frameInterval = interval;
      int shown = 0;
      frames.shown = [&](StockRun&, StockChart&) { ++shown; };
      RunOptions options;
      options.threads = threads;
      options.watch = &frames;
      EXPECT_EQ(outputs(lib, on, options), expected) << threads << " threads, interval " << interval.count();
      EXPECT_GT(shown, 0);
      EXPECT_FALSE(surface.calls().empty());
    }
  });
}

}  // namespace
}  // namespace zv
