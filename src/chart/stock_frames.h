// The frames a window shows of a walk over a list: the stocks drawn on its surface as the walk
// reads them, at most one per frame interval.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>

#include "chart/chart.h"
#include "chart/stock_run.h"
#include "run/list_run.h"

namespace zv {

// What the frames read the time from; tests put a clock of their own here.
using RunClock = std::function<std::chrono::steady_clock::time_point()>;

// On a surface: the first stock read, then one per frame interval (whichever thread reads a
// stock first once the interval has passed draws it), and the last stock read in list order at
// the end if it was not the last drawn. A stock drawn keeps the surface while its job runs, so
// that a back-test's levels and marks are drawn on it too.
class StockFrames final : public StockWatch {
 public:
  // layout: that surface's chart layout and colours (the window's); null: the defaults.
  StockFrames(Surface& surface, const ChartState* layout, bool showOpen);

  std::chrono::nanoseconds frameInterval = std::chrono::milliseconds(33);
  RunClock clock;  // null: the steady clock
  // Each stock drawn, just after its drawing and its job's (chart drew it), one at a time, on
  // the thread that drew it.
  std::function<void(StockRun& ctx, StockChart& chart)> shown;

  void walkStarted() override;
  OverlaySink* stockRead(const WalkedStock& stock, int i) override;
  void jobDone(const WalkedStock& stock, int i, bool ended) override;
  void walkEnded(const std::vector<std::string>& symbols, const Config& config, const IndexSeries& index) override;

 private:
  static constexpr int64_t kNever = std::numeric_limits<int64_t>::min();

  bool claimFrame();
  // A stock and its chart, one for each thread's stock.
  struct Shown {
    Shown(const Config& config, const IndexSeries& index) : ctx(config, index) {}
    StockRun ctx;
    std::unique_ptr<StockChart> chart;
  };
  Shown& shownOf(const WalkedStock& stock);  // under lock_
  void draw(StockRun& ctx, StockChart& chart, int i);

  Surface& surface_;
  const ChartState* layout_;
  bool showOpen_;
  std::mutex lock_;  // one drawing on the surface at a time; held from stockRead to jobDone
  std::map<const PreparedStock*, std::unique_ptr<Shown>> shown_;  // by the thread's stock
  int lastDrawn_ = -1;                                            // list position of the stock on the surface
  std::atomic<int> lastRead_{-1};
  std::atomic<int64_t> lastFrame_{kNever};
};

}  // namespace zv
