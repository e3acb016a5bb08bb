#include "run/list_run.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>

#include "analysis/backtest.h"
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

// A thread's own settings, the stock it read last and its read buffer.
struct RunWorker {
  RunWorker(const Config& c, int w) : config(c), slot(w) {}
  Config config;
  PreparedStock prepared;
  std::string readBuffer;  // reused by every file read of the thread
  int slot;                // the worker's number, 0 .. threads - 1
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

// runEach with each worker handed to the job.
RunStatus runWorkers(int count, const Config& config, const RunOptions& options,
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
    if (!worker) worker = std::make_unique<RunWorker>(config, w);
    job(*worker, static_cast<int>(u));
    if (options.rsMisalignments)
      options.rsMisalignments->record(static_cast<int>(u), worker->prepared.stock.series, worker->prepared.stock.rs);
    done.finished(static_cast<int>(u));
  };
  // Every stock handed out was finished, so the stocks run are 0 .. handed out - 1.
  status.stocksDone = static_cast<int>(runOrdered(work));
  status.cancelled = status.stocksDone < count;
  return status;
}

}  // namespace

RunStatus runEach(int count, const RunOptions& options, const std::function<void(int slot, int i)>& job) {
  // The workers' settings and stocks go unused.
  static const Config kUnused = defaultConfig();
  return runWorkers(count, kUnused, options, [&](RunWorker& worker, int i) { job(worker.slot, i); });
}

RunStatus walkList(const std::vector<std::string>& symbols, const Config& config, const IndexSeries& index,
                   const RunOptions& options, const std::function<void(WalkedStock& stock, int i, bool read)>& job) {
  StockWatch* const watch = options.watch;
  std::mutex readLock;  // one onStockRead at a time
  if (watch) watch->walkStarted();
  const RunStatus status = runWorkers(static_cast<int>(symbols.size()), config, options, [&](RunWorker& worker, int i) {
    // A stock that fails in any way (its file, memory, the analysis) is that stock's error row;
    // the run goes on with the next.
    bool read = false;
    try {
      std::optional<PreparedStock> prepared =
          prepareStock(worker.config, index, symbols[static_cast<size_t>(i)], worker.readBuffer);
      read = prepared.has_value();
      worker.prepared = read ? std::move(*prepared) : PreparedStock{};
    } catch (const std::exception&) {
      worker.prepared = PreparedStock{};
      read = false;
    }
    WalkedStock stock{worker.config, index, worker.prepared};
    auto runJob = [&] {
      try {
        job(stock, i, read);
      } catch (const std::exception&) {
        if (!read) throw;
        job(stock, i, false);
      }
    };
    if (read && options.onStockRead) {
      const std::lock_guard<std::mutex> hold(readLock);
      options.onStockRead(stock);
    }
    stock.overlays = read && watch ? watch->stockRead(stock, i) : nullptr;
    if (!stock.overlays) return runJob();
    try {
      runJob();
    } catch (...) {
      watch->jobDone(stock, i, false);
      throw;
    }
    watch->jobDone(stock, i, true);
  });
  if (watch) watch->walkEnded(symbols, config, index);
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

void runBackTest(const RunOptions& options, WalkedStock& stock, const BackTestOptions& backTestOptions,
                 const BackTestSinks& sinks, BackTestOutcome& outcome) {
  if (options.backTestFn) return options.backTestFn(stock, backTestOptions, sinks, outcome);
  PreparedStock& p = stock.prepared;
  if (backTestOptions.positiveRS) ensureRelativeStrength(p.stock, stock.index, stock.config);
  const BackTestInput input{stock.config,    stock.index,    p.stock,      p.found,
                            p.span.dayCount, stock.overlays, sinks.trades, sinks.memo};
  backTest(input, backTestOptions, outcome.results, outcome.log, outcome.report);
}

}  // namespace zv
