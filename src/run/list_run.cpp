#include "run/list_run.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>

#include "analysis/backtest.h"
#include "chart/chart.h"
#include "chart/stock_run.h"
#include "platform/cpu_count.h"
#include "run/work_queue.h"

namespace zv {

int runThreadCount(const RunOptions& options, int count) {
  if (count < 1) return 0;
  int threads = options.threads;
  if (threads < 1) threads = usableCpuCount();
  return std::min(threads, count);
}

namespace {

// A thread's own settings and context, and its chart on the run's surface (not the context's
// sink: the stocks are computed without drawing); each points at the one before, so none moves.
struct RunWorker {
  RunWorker(const Config& c, const IndexSeries& index, const RunOptions& options) : config(c), ctx(config, index) {
    if (!options.surface) return;
    chart.emplace(ctx, options.surface);
    chart->showOpen = options.showOpen;
    if (options.chart) chart->state = *options.chart;
  }
  Config config;
  StockRun ctx;
  std::optional<StockChart> chart;
};

// Stocks finish in any order; stocksDone hears of the finished start of the list, on the thread
// that finished it (the calling thread need not wake for every stock).
class DoneCounter {
 public:
  DoneCounter(int count, const RunOptions& options) : options_(options), finished_(static_cast<size_t>(count), 0) {}

  void finished(int i) {
    if (!options_.stocksDone) return;
    std::lock_guard<std::mutex> lock(lock_);
    finished_[static_cast<size_t>(i)] = 1;
    const int before = done_;
    const int count = static_cast<int>(finished_.size());
    while (done_ < count && finished_[static_cast<size_t>(done_)]) ++done_;
    if (done_ > before) options_.stocksDone(done_, count);
  }

 private:
  const RunOptions& options_;
  std::mutex lock_;
  std::vector<char> finished_;
  int done_ = 0;
};

// runList with each worker handed to the job.
RunStatus runWorkers(int count, const Config& config, const IndexSeries& index, const RunOptions& options,
                     const std::function<void(RunWorker& worker, int i)>& job) {
  RunStatus status;
  const int threads = runThreadCount(options, count);
  if (threads == 0) return status;
  std::vector<std::unique_ptr<RunWorker>> workers(static_cast<size_t>(threads));
  DoneCounter done(count, options);
  OrderedWork work;
  work.units = static_cast<size_t>(count);
  work.threads = threads;
  // Stocks are handed out, and progress reported, in list order.
  work.start = [&](size_t u) {
    if (options.cancel && options.cancel->load(std::memory_order_relaxed)) return false;
    if (options.progress) options.progress(static_cast<int>(u), count);
    return true;
  };
  work.work = [&](size_t u, int w) {
    std::unique_ptr<RunWorker>& worker = workers[static_cast<size_t>(w)];
    if (!worker) worker = std::make_unique<RunWorker>(config, index, options);
    job(*worker, static_cast<int>(u));
    if (options.rsMisalignments)
      options.rsMisalignments->record(static_cast<int>(u), worker->ctx.stock.series, worker->ctx.stock.rs);
    done.finished(static_cast<int>(u));
  };
  // Every stock handed out was finished, so the stocks run are 0 .. handed out - 1.
  status.stocksDone = static_cast<int>(runOrdered(work));
  status.cancelled = status.stocksDone < count;
  return status;
}

// The context's overlays go to sink while this lives, whatever is thrown.
class OverlaysOn {
 public:
  OverlaysOn(StockRun& ctx, OverlaySink* sink) : ctx_(ctx), old_(ctx.overlays) { ctx.overlays = sink; }
  ~OverlaysOn() { ctx_.overlays = old_; }
  OverlaysOn(const OverlaysOn&) = delete;
  OverlaysOn& operator=(const OverlaysOn&) = delete;

 private:
  StockRun& ctx_;
  OverlaySink* old_;
};

// The drawing ShowView and analyseBoxes do, for a stock prepareStock has read: the chart base and
// bars, then the box pass again with the chart as its sink (it finds the same boxes).
void drawPreparedStock(StockRun& ctx, StockChart& chart) {
  drawView(chart);
  OverlaysOn overlays(ctx, &chart);
  analyseBoxes(ctx, ctx.config->enableGraphUpdate);
}

// Which stocks of a walk are shown, and the showing: on a surface, the first stock read, then
// one per frame interval (whichever worker reads a stock first once the interval has passed
// draws it), and the last stock read in list order at the end; without one, every stock read.
class StockShow {
 public:
  explicit StockShow(const RunOptions& options) : options_(options) {}

  // A stock just read; job runs its job. A stock drawn keeps the surface while its job runs, so
  // that the back-test's levels and marks are drawn on it too, as when every stock was drawn.
  void stockRead(RunWorker& worker, int i, const std::function<void()>& job) {
    if (!options_.surface) {
      if (options_.onStockShown) {
        std::lock_guard<std::mutex> lock(lock_);
        options_.onStockShown(worker.ctx, nullptr);
      }
      job();
      return;
    }
    for (int last = lastRead_.load(); last < i && !lastRead_.compare_exchange_weak(last, i);) {
    }
    if (!claimFrame()) {
      job();
      return;
    }
    std::lock_guard<std::mutex> lock(lock_);  // one drawing on the surface at a time
    drawPreparedStock(worker.ctx, *worker.chart);
    {
      OverlaysOn overlays(worker.ctx, &*worker.chart);
      job();
    }
    shown(worker, i);
  }

  // After the walk: the last stock read is the last one on the surface.
  void finish(const std::vector<std::string>& symbols, const Config& config, const IndexSeries& index) {
    const int last = lastRead_.load();
    if (!options_.surface || last < 0 || last == lastDrawn_) return;
    try {
      RunWorker worker(config, index, options_);
      if (prepareStock(worker.ctx, symbols[static_cast<size_t>(last)])) draw(worker, last);
    } catch (const std::exception&) {
      // Only the picture is missing; the run's results are complete.
    }
  }

 private:
  static constexpr int64_t kNever = std::numeric_limits<int64_t>::min();

  // True when the stock read now is to be drawn; it then holds the frame of this interval.
  bool claimFrame() {
    if (options_.frameInterval <= std::chrono::nanoseconds::zero()) return true;
    const auto now = options_.clock ? options_.clock() : std::chrono::steady_clock::now();
    const int64_t at = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
    int64_t last = lastFrame_.load(std::memory_order_relaxed);
    if (last != kNever && at - last < options_.frameInterval.count()) return false;
    return lastFrame_.compare_exchange_strong(last, at);
  }

  void draw(RunWorker& worker, int i) {
    std::lock_guard<std::mutex> lock(lock_);
    drawPreparedStock(worker.ctx, *worker.chart);
    shown(worker, i);
  }

  void shown(RunWorker& worker, int i) {
    lastDrawn_ = i;
    if (options_.onStockShown) options_.onStockShown(worker.ctx, &*worker.chart);
  }

  const RunOptions& options_;
  std::mutex lock_;
  int lastDrawn_ = -1;  // list position of the stock on the surface
  std::atomic<int> lastRead_{-1};
  std::atomic<int64_t> lastFrame_{kNever};
};

}  // namespace

RunStatus runList(int count, const Config& config, const IndexSeries& index, const RunOptions& options,
                  const std::function<void(StockRun& ctx, int i)>& job) {
  return runWorkers(count, config, index, options, [&](RunWorker& worker, int i) { job(worker.ctx, i); });
}

bool prepareStock(StockRun& ctx, const std::string& symbol, StockChart* chart) {
  if (!openSymbol(ctx, symbol)) return false;
  ShowView(ctx, chart);
  analyseBoxes(ctx, ctx.config->enableGraphUpdate);
  ctx.view.bottomText += ctx.found.lastBoxText;
  return true;
}

RunStatus walkList(const std::vector<std::string>& symbols, const Config& config, const IndexSeries& index,
                   const RunOptions& options, const std::function<void(StockRun& ctx, int i, bool read)>& job) {
  StockShow show(options);
  const RunStatus status =
      runWorkers(static_cast<int>(symbols.size()), config, index, options, [&](RunWorker& worker, int i) {
        // A stock that fails in any way (its file, memory, the analysis) is that stock's error row;
        // the run goes on with the next.
        bool read = false;
        try {
          read = prepareStock(worker.ctx, symbols[static_cast<size_t>(i)]);
        } catch (const std::exception&) {
          read = false;
        }
        auto runJob = [&] {
          try {
            job(worker.ctx, i, read);
          } catch (const std::exception&) {
            if (!read) throw;
            job(worker.ctx, i, false);
          }
        };
        if (read)
          show.stockRead(worker, i, runJob);
        else
          runJob();
      });
  show.finish(symbols, config, index);
  return status;
}

void makeInOrder(int count, int threads, const std::function<void(int i, std::string& piece)>& make,
                 const std::function<void(int i, std::string& piece)>& take) {
  if (count < 1) return;
  RunOptions counting;
  counting.threads = threads;
  OrderedWork work;
  work.units = static_cast<size_t>(count);
  work.threads = runThreadCount(counting, count);
  // Piece i is made into slot i % window, which piece i - window has left: it was taken.
  work.window = 2 * static_cast<size_t>(work.threads);
  std::vector<std::string> slots(work.window);
  work.work = [&](size_t u, int) {
    std::string& piece = slots[u % slots.size()];
    piece.clear();
    make(static_cast<int>(u), piece);
  };
  work.take = [&](size_t g) { take(static_cast<int>(g), slots[g % slots.size()]); };
  runOrdered(work);
}

void runBackTest(const RunOptions& options, StockRun& ctx, const BackTestOptions& backTestOptions) {
  if (options.backTestFn)
    options.backTestFn(ctx, backTestOptions);
  else
    backTest(ctx, backTestOptions);
}

}  // namespace zv
