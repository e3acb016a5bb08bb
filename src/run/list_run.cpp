#include "run/list_run.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "analysis/analysis_context.h"
#include "analysis/backtest.h"
#include "chart/chart.h"
#include "platform/cpu_count.h"

namespace zv {

int runThreadCount(const RunOptions& options, int count) {
  if (count < 1) return 0;
  if (options.surface) return 1;
  int threads = options.threads;
  if (threads < 1) threads = usableCpuCount();
  return std::min(threads, count);
}

namespace {

// A thread's own settings, context and chart; each points at the one before, so none moves.
struct RunWorker {
  RunWorker(const Config& c, const IndexSeries& index, const RunOptions& options) : config(c), ctx(config, index) {
    if (!options.surface) return;
    chart.emplace(ctx, options.surface);
    chart->showOpen = options.showOpen;
    if (options.chart) chart->state = *options.chart;
    ctx.overlays = &*chart;
  }
  Config config;
  AnalysisContext ctx;
  std::optional<StockChart> chart;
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

  auto work = [&]() {
    auto worker = std::make_unique<RunWorker>(config, index, options);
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
      } catch (...) {
        {
          std::lock_guard<std::mutex> lock(failureLock);
          if (!failure) failure = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(handOut);
        stop = true;
        return;
      }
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
                  const std::function<void(AnalysisContext& ctx, int i)>& job) {
  return runWorkers(count, config, index, options, [&](RunWorker& worker, int i) { job(worker.ctx, i); });
}

bool prepareStock(AnalysisContext& ctx, const std::string& symbol, StockChart* chart) {
  if (!openSymbol(ctx, symbol)) return false;
  ShowView(ctx, chart);
  analyseBoxes(ctx, ctx.config->enableGraphUpdate);
  ctx.bottomText += ctx.boxes.lastBoxText;
  return true;
}

RunStatus walkList(const std::vector<std::string>& symbols, const Config& config, const IndexSeries& index,
                   const RunOptions& options, const std::function<void(AnalysisContext& ctx, int i, bool read)>& job) {
  std::mutex shown;
  return runWorkers(static_cast<int>(symbols.size()), config, index, options, [&](RunWorker& worker, int i) {
    StockChart* chart = worker.chart ? &*worker.chart : nullptr;
    // A stock that fails in any way (its file, memory, the analysis) is that stock's error row;
    // the run goes on with the next.
    bool read = false;
    try {
      read = prepareStock(worker.ctx, symbols[static_cast<size_t>(i)], chart);
    } catch (const std::exception&) {
      read = false;
    }
    if (read && options.onStockShown) {
      std::lock_guard<std::mutex> lock(shown);
      options.onStockShown(worker.ctx, chart);
    }
    try {
      job(worker.ctx, i, read);
    } catch (const std::exception&) {
      if (!read) throw;
      job(worker.ctx, i, false);
    }
  });
}

void runBackTest(const RunOptions& options, AnalysisContext& ctx, const BackTestOptions& backTestOptions) {
  if (options.backTestFn)
    options.backTestFn(ctx, backTestOptions);
  else
    backTest(ctx, backTestOptions);
}

}  // namespace zv
