#include "run/list_run.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "analysis/backtest.h"
#include "chart/stock_run.h"
#include "platform/cpu_count.h"

namespace zv {

int runThreadCount(const RunOptions& options, int count) {
  if (count < 1) return 0;
  int threads = options.threads;
  if (threads < 1) threads = usableCpuCount();
  return std::min(threads, count);
}

namespace {

// A thread's own settings and a context over them; the context points at the settings, so
// neither moves.
struct RunWorker {
  RunWorker(const Config& c, const IndexSeries& index) : config(c), ctx(config, index) {}
  Config config;
  StockRun ctx;
};

// Stocks finish in any order; stocksDone hears of the finished start of the list.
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
  int threads = runThreadCount(options, count);
  if (threads == 0) return status;

  std::mutex handOut;  // stocks are handed out, and progress reported, in list order
  int next = 0;
  bool stop = false;
  std::exception_ptr failure;
  std::mutex failureLock;
  DoneCounter done(count, options);

  auto work = [&]() {
    auto worker = std::make_unique<RunWorker>(config, index);
    for (;;) {
      int i;
      {
        std::lock_guard<std::mutex> lock(handOut);
        if (stop || next >= count) return;
        if (options.cancel && options.cancel->load(std::memory_order_relaxed)) {
          stop = true;
          return;
        }
        i = next++;
        if (options.progress) options.progress(i, count);
      }
      try {
        job(*worker, i);
        if (options.rsMisalignments) options.rsMisalignments->record(i, worker->ctx.stock.series, worker->ctx.stock.rs);
      } catch (...) {
        {
          std::lock_guard<std::mutex> lock(failureLock);
          if (!failure) failure = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(handOut);
        stop = true;
        return;
      }
      done.finished(i);
    }
  };

  if (threads == 1) {
    work();
  } else {
    std::vector<std::thread> pool;
    pool.reserve(static_cast<size_t>(threads));
    for (int t = 0; t < threads; ++t) pool.emplace_back(work);
    for (auto& th : pool) th.join();
  }
  if (failure) std::rethrow_exception(failure);
  // Every stock handed out was finished, so the stocks run are 0 .. next - 1.
  status.stocksDone = next;
  status.cancelled = next < count;
  return status;
}

}  // namespace

RunStatus runList(int count, const Config& config, const IndexSeries& index, const RunOptions& options,
                  const std::function<void(StockRun& ctx, int i)>& job) {
  return runWorkers(count, config, index, options, [&](RunWorker& worker, int i) { job(worker.ctx, i); });
}

RunStatus runEach(int count, const RunOptions& options, const std::function<void(int slot, int i)>& job) {
  std::mutex lock;
  std::vector<std::thread::id> threads;  // the slot of a thread: its place here
  auto slotOfThisThread = [&] {
    std::lock_guard<std::mutex> hold(lock);
    const auto found = std::find(threads.begin(), threads.end(), std::this_thread::get_id());
    if (found != threads.end()) return static_cast<int>(found - threads.begin());
    threads.push_back(std::this_thread::get_id());
    return static_cast<int>(threads.size()) - 1;
  };
  // The workers' settings and contexts go unused.
  static const Config kUnused = defaultConfig();
  const IndexSeries noIndex;
  return runWorkers(count, kUnused, noIndex, options, [&](RunWorker&, int i) { job(slotOfThisThread(), i); });
}

RunStatus walkList(const std::vector<std::string>& symbols, const Config& config, const IndexSeries& index,
                   const RunOptions& options, const std::function<void(StockRun& ctx, int i, bool read)>& job) {
  StockWatch* const watch = options.watch;
  std::mutex readLock;  // one onStockRead at a time
  if (watch) watch->walkStarted();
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
        if (read && options.onStockRead) {
          const std::lock_guard<std::mutex> hold(readLock);
          options.onStockRead(worker.ctx);
        }
        OverlaySink* const sink = read && watch ? watch->stockRead(worker.ctx, i) : nullptr;
        if (!sink) return runJob();
        try {
          OverlaysOn overlays(worker.ctx, sink);
          runJob();
        } catch (...) {
          watch->jobDone(worker.ctx, i, false);
          throw;
        }
        watch->jobDone(worker.ctx, i, true);
      });
  if (watch) watch->walkEnded(symbols, config, index);
  return status;
}

void makeInOrder(int count, int threads, const std::function<void(int i, std::string& piece)>& make,
                 const std::function<void(int i, std::string& piece)>& take) {
  if (count < 1) return;
  RunOptions counting;
  counting.threads = threads;
  const int workers = runThreadCount(counting, count);
  if (workers == 1) {
    std::string piece;
    for (int i = 0; i < count; ++i) {
      piece.clear();
      make(i, piece);
      take(i, piece);
    }
    return;
  }
  // Piece i is made into slot i % window once the piece window places before it was taken. A
  // slot that is freed wakes the workers waiting for it, and a piece made wakes the taking thread
  // only when it is the one that thread waits for, so that no change wakes every thread.
  struct Slot {
    std::string piece;
    bool ready = false;
    std::condition_variable freed;
  };
  const int window = 2 * workers;
  std::vector<Slot> slots(static_cast<size_t>(window));
  auto slotOf = [&](int i) -> Slot& { return slots[static_cast<size_t>(i % window)]; };
  std::mutex lock;
  std::condition_variable made;  // the taking thread's
  int next = 0, taken = 0;
  bool stop = false;
  std::exception_ptr failure;
  auto fail = [&] {
    std::lock_guard<std::mutex> hold(lock);
    if (!failure) failure = std::current_exception();
    stop = true;
    made.notify_all();
    for (Slot& slot : slots) slot.freed.notify_all();
  };
  auto work = [&] {
    std::string piece;
    for (;;) {
      int i;
      {
        std::unique_lock<std::mutex> hold(lock);
        if (stop || next >= count) return;
        i = next++;
        slotOf(i).freed.wait(hold, [&] { return stop || i < taken + window; });
        if (stop) return;
      }
      try {
        piece.clear();
        make(i, piece);
      } catch (...) {
        fail();
        return;
      }
      std::lock_guard<std::mutex> hold(lock);
      slotOf(i).piece.swap(piece);
      slotOf(i).ready = true;
      if (i == taken) made.notify_one();
    }
  };
  std::vector<std::thread> pool;
  pool.reserve(static_cast<size_t>(workers));
  for (int t = 0; t < workers; ++t) pool.emplace_back(work);
  std::string piece;
  for (int i = 0; i < count; ++i) {
    {
      std::unique_lock<std::mutex> hold(lock);
      made.wait(hold, [&] { return stop || slotOf(i).ready; });
      if (stop) break;
      piece.swap(slotOf(i).piece);
      slotOf(i).ready = false;
    }
    try {
      take(i, piece);
    } catch (...) {
      fail();
      break;
    }
    std::lock_guard<std::mutex> hold(lock);
    taken = i + 1;
    slotOf(i).freed.notify_all();
  }
  for (auto& th : pool) th.join();
  if (failure) std::rethrow_exception(failure);
}

void runBackTest(const RunOptions& options, StockRun& ctx, const BackTestOptions& backTestOptions,
                 const BackTestSinks& sinks) {
  if (options.backTestFn)
    options.backTestFn(ctx, backTestOptions, sinks);
  else
    backTest(ctx, backTestOptions, sinks);
}

}  // namespace zv
