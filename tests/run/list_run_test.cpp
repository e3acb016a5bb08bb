// A list walk: one stock's failure of any kind is that stock's alone; the stocks shown on a
// surface while it runs, and the finished count it reports.
#include "run/list_run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "chart/chart.h"
#include "chart/recording_surface.h"
#include "chart/stock_frames.h"
#include "chart/stock_run.h"
#include "settings/config.h"
#include "support/test_library.h"
#include "support/test_support.h"
#include "support/thread_counts.h"
#include "tools/sample_library.h"

namespace zv {
namespace {

TEST(WalkList, AStockThatFailsInAnyWayIsUnreadAndTheRunGoesOn) {
  test::EngineLibrary lib;
  for (const char* s : {"AAA", "BBB", "CCC"}) lib.writePrices(s, "2024-06-28,10,11,9,10.5,1000\r\n");
  const Config& config = lib.config;
  const IndexSeries& index = lib.index;
  test::onEveryThreadCount([&](int threads) {
    std::vector<int> read(4, -1);
    RunOptions options;
    options.threads = threads;
    walkList({"AAA", "BBB", "NONE", "CCC"}, config, index, options, [&](WalkedStock& stock, int i, bool ok) {
      if (ok && stock.prepared.stock.series.stockSymbol == "BBB")
        throw std::bad_alloc();  // e.g. out of memory in its analysis
      read[static_cast<size_t>(i)] = ok ? 1 : 0;
    });
    EXPECT_EQ(read, (std::vector<int>{1, 0, 0, 1})) << threads << " threads";
  });
}

// count one-day stocks S0 .. S<count - 1>, then (withMissing) one without a price file.
struct ShowLibrary : test::EngineLibrary {
  std::vector<std::string> symbols;
  ShowLibrary(int count, bool withMissing) {
    config.enableGraphUpdate = true;
    for (int i = 0; i < count; ++i) {
      symbols.push_back("S" + std::to_string(i));
      writePrices(symbols.back(), "2024-06-28,10,11,9,10.5,1000\r\n");
    }
    if (withMissing) symbols.push_back("NONE");
  }
};

// How the frames of a walk are taken.
struct FrameSetup {
  std::chrono::nanoseconds interval = std::chrono::milliseconds(33);
  RunClock clock = nullptr;
};

// The list positions of the stocks shown, in the order they were shown.
std::vector<int> shownStocks(
    const ShowLibrary& lib, RunOptions options, const FrameSetup& setup,
    const std::function<void(int i)>& job = [](int) {}) {
  RecordingSurface surface(400, 300);
  StockFrames frames(surface, nullptr, true);
  frames.frameInterval = setup.interval;
  frames.clock = setup.clock;
  options.watch = &frames;
  std::vector<int> shown;
  std::mutex lock;
  frames.shown = [&](StockRun& ctx, StockChart&) {
    std::lock_guard<std::mutex> hold(lock);
    shown.push_back(std::stoi(ctx.stock.series.stockSymbol.substr(1)));
  };
  walkList(lib.symbols, lib.config, lib.index, options, [&](WalkedStock&, int i, bool) { job(i); });
  EXPECT_FALSE(surface.calls().empty());
  return shown;
}

TEST(WalkList, ShowsAtMostOneStockPerFrameIntervalAndTheLastStockReadAtTheEnd) {
  ShowLibrary lib(20, false);
  // Each stock takes 10 ms on a clock of the test's own: with 33 ms between frames, one stock in
  // four is drawn, and the last one at the end.
  using Clock = std::chrono::steady_clock;
  Clock::time_point now{};
  RunOptions options;
  options.threads = 1;
  FrameSetup setup{.clock = [&] { return now; }};
  EXPECT_EQ(shownStocks(lib, options, setup, [&](int) { now += std::chrono::milliseconds(10); }),
            (std::vector<int>{0, 4, 8, 12, 16, 19}));
  // No interval: every stock, once.
  setup.interval = {};
  std::vector<int> every(20);
  for (int i = 0; i < 20; ++i) every[static_cast<size_t>(i)] = i;
  EXPECT_EQ(shownStocks(lib, options, setup), every);
}

// A drawn stock's job draws on the surface too (a back-test adds its levels and marks); the others
// draw nothing.
TEST(WalkList, TheJobOfAStockDrawnHasTheChartAsItsOverlays) {
  ShowLibrary lib(20, false);
  std::chrono::steady_clock::time_point now{};
  RecordingSurface surface(400, 300);
  StockFrames frames(surface, nullptr, true);
  frames.clock = [&] { return now; };
  RunOptions options;
  options.threads = 1;
  options.watch = &frames;
  std::vector<int> drawing;
  walkList(lib.symbols, lib.config, lib.index, options, [&](WalkedStock& stock, int i, bool) {
    now += std::chrono::milliseconds(10);
    if (!stock.overlays) return;
    const auto* chart = dynamic_cast<const StockChart*>(stock.overlays);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->surface, &surface);
    drawing.push_back(i);
  });
  EXPECT_EQ(drawing, (std::vector<int>{0, 4, 8, 12, 16}));  // the last stock is drawn again at the end, without it
}

TEST(WalkList, OnAnyNumberOfThreadsTheLastFrameIsTheLastStockRead) {
  ShowLibrary lib(30, true);  // NONE, last in the list, is not read
  RunOptions options;
  const FrameSetup setup{.interval = std::chrono::hours(1)};
  test::onEveryThreadCount([&](int threads) {
    options.threads = threads;
    const std::vector<int> shown = shownStocks(lib, options, setup);
    ASSERT_FALSE(shown.empty());
    EXPECT_LE(shown.size(), 2u) << threads;  // the first stock read, and S29 if that was not it
    EXPECT_EQ(shown.back(), 29) << threads;
  });
}

// One window's frames see the walks of a run in turn (today's signals walk list after list):
// each walk shows its own first and last stock.
TEST(WalkList, EachWalkOfOneWatchShowsItsOwnFirstAndLastStock) {
  ShowLibrary lib(20, false);
  RecordingSurface surface(400, 300);
  StockFrames frames(surface, nullptr, true);
  frames.frameInterval = std::chrono::hours(1);
  std::vector<int> shown;
  frames.shown = [&](StockRun& ctx, StockChart&) {
    shown.push_back(std::stoi(ctx.stock.series.stockSymbol.substr(1)));
  };
  RunOptions options;
  options.threads = 1;
  options.watch = &frames;
  walkList(lib.symbols, lib.config, lib.index, options, [](WalkedStock&, int, bool) {});
  const std::vector<std::string> shorter(lib.symbols.begin(), lib.symbols.begin() + 5);
  walkList(shorter, lib.config, lib.index, options, [](WalkedStock&, int, bool) {});
  EXPECT_EQ(shown, (std::vector<int>{0, 19, 0, 4}));
}

TEST(WalkList, ADrawnStockIsThePictureOfShowingItWhileReading) {
  test::SampleEngineLibrary lib(4);
  ASSERT_TRUE(lib.ok);
  lib.config.enableGraphUpdate = true;
  const std::vector<std::string>& symbols = lib.symbols;

  // The old way: the chart is the context's sink while the stock is read.
  RecordingSurface old(640, 400);
  std::vector<std::vector<std::string>> expected;
  {
    StockRun ctx(lib.config, lib.index);
    StockChart chart(ctx, &old);
    ctx.overlays = &chart;
    for (const std::string& symbol : symbols) {
      ASSERT_TRUE(openSymbol(ctx, symbol));
      showStock(ctx, &chart, true);
      expected.push_back(old.lines());
      old.reset();
    }
  }
  RecordingSurface surface(640, 400);
  StockFrames frames(surface, nullptr, true);
  frames.frameInterval = {};
  RunOptions options;
  options.threads = 1;
  options.watch = &frames;
  std::vector<std::vector<std::string>> drawn;
  frames.shown = [&](StockRun&, StockChart&) {
    drawn.push_back(surface.lines());
    surface.reset();
  };
  walkList(symbols, lib.config, lib.index, options, [](WalkedStock&, int, bool) {});
  EXPECT_EQ(drawn, expected);
}

TEST(WalkList, StocksDoneRisesToTheCountOnAnyNumberOfThreads) {
  ShowLibrary lib(40, true);
  test::onEveryThreadCount([&](int threads) {
    RunOptions options;
    options.threads = threads;
    std::vector<int> done;
    options.stocksDone = [&](int d, int count) {
      EXPECT_EQ(count, 41);
      done.push_back(d);  // one call at a time
    };
    walkList(lib.symbols, lib.config, lib.index, options, [](WalkedStock&, int, bool) {});
    ASSERT_FALSE(done.empty());
    for (size_t k = 1; k < done.size(); ++k) EXPECT_LT(done[k - 1], done[k]) << threads;
    EXPECT_EQ(done.back(), 41) << threads;
    if (threads == 1) {
      EXPECT_EQ(done.size(), 41u);
    }
  });
}

// A job keeps state per slot: each stock runs once, on a slot no other job holds meanwhile.
TEST(RunEach, EveryStockOnceAndASlotOneJobAtATime) {
  constexpr int kCount = 200;
  for (int threads : {1, 3, 8}) {
    RunOptions options;
    options.threads = threads;
    const int slots = runThreadCount(options, kCount);
    std::vector<std::atomic<int>> busy(static_cast<size_t>(slots));
    std::vector<std::atomic<int>> runs(kCount);
    std::atomic<bool> clash{false}, outside{false};
    const RunStatus status = runEach(kCount, options, [&](int slot, int i) {
      if (slot < 0 || slot >= slots) {
        outside = true;
        return;
      }
      if (busy[static_cast<size_t>(slot)].fetch_add(1) != 0) clash = true;
      ++runs[static_cast<size_t>(i)];
      busy[static_cast<size_t>(slot)].fetch_sub(1);
    });
    EXPECT_EQ(status.stocksDone, kCount) << threads;
    EXPECT_FALSE(outside || clash) << threads;
    for (const auto& n : runs) EXPECT_EQ(n.load(), 1) << threads;
  }
}

}  // namespace
}  // namespace zv
