// Running a per-stock job over a watch list on several threads. Every thread works on a context
// and a copy of the settings of its own; results are kept per list position, so the output of a
// run is the same on any number of threads and in list order.
#pragma once
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "analysis/backtest.h"

namespace zv {

struct StockRun;
struct BackTestSinks;
struct Config;
struct IndexSeries;
class RSMisalignmentTally;
class StockWatch;

// The back-test entry a run calls (the signature of backTest); tests may put a stand-in here.
using BackTestFn = std::function<void(StockRun& ctx, const BackTestOptions& options, const BackTestSinks& sinks)>;

struct RunOptions {
  // Threads to use; 0 or less: one per CPU the process may run on. A run never uses more threads than stocks.
  int threads = 0;
  // Called before stock i (0-based) of count is started: in increasing i, one call at a time,
  // on one of the run's threads. A window shows it as "Processing stock #" i " of " count - 1
  // (showProgress).
  std::function<void(int i, int count)> progress;
  // Called as stocks finish: stocks 0 .. done - 1 have all finished (done rises, each value once,
  // one call at a time, on one of the run's threads).
  std::function<void(int done, int count)> stocksDone;
  // Read before each stock; once true, no further stock is started and the run ends cleanly.
  const std::atomic<bool>* cancel = nullptr;
  // Watches the stocks a walk reads (a window draws some of them). Null: none is watched.
  StockWatch* watch = nullptr;
  // Called for every stock a walk reads, with bottomText complete, before its job, one call at
  // a time, on one of the run's threads.
  std::function<void(StockRun& ctx)> onStockRead;
  // Null: backTest.
  BackTestFn backTestFn;
  // Where each stock's relative strength goes once its job is done, when computed for it. Null: nowhere.
  RSMisalignmentTally* rsMisalignments = nullptr;
};

struct RunStatus {
  int stocksDone = 0;  // stocks 0 .. stocksDone - 1 were run, all of them when not cancelled
  bool cancelled = false;
};

// The number of threads a run of count stocks with these options uses.
int runThreadCount(const RunOptions& options, int count);

// Runs job(ctx, i) for i = 0 .. count - 1. Each thread owns a copy of config and a context over
// it and index; nothing is drawn. Stocks are handed out in list order, so a cancelled run has run
// a prefix of the list.
// An exception thrown by a job stops the run and is rethrown here once every thread has ended.
RunStatus runList(int count, const Config& config, const IndexSeries& index, const RunOptions& options,
                  const std::function<void(StockRun& ctx, int i)>& job);

// Runs job(slot, i) for i = 0 .. count - 1, handed out, reported and cancelled as runList;
// slot (0 .. runThreadCount - 1) names the thread a job runs on, for what a job keeps per thread.
RunStatus runEach(int count, const RunOptions& options, const std::function<void(int slot, int i)>& job);

// runList over symbols: prepareStock for each (without a chart), the stock handed to the
// options' watch when it was read, then job(ctx, i, read), its overlays where the watch says. A
// stock whose reading or job throws is run again as unread (its error row). What the jobs give
// does not depend on the watching.
RunStatus walkList(const std::vector<std::string>& symbols, const Config& config, const IndexSeries& index,
                   const RunOptions& options, const std::function<void(StockRun& ctx, int i, bool read)>& job);

// Makes pieces 0 .. count - 1 on up to threads threads (0 or less: one per CPU), never more than
// a few ahead of the one taken, and hands each to take in order on the calling thread, which may
// free or reuse it. An exception of make or take ends the work and is rethrown here.
void makeInOrder(int count, int threads, const std::function<void(int i, std::string& piece)>& make,
                 const std::function<void(int i, std::string& piece)>& take);

// The back-test entry of the options.
void runBackTest(const RunOptions& options, StockRun& ctx, const BackTestOptions& backTestOptions,
                 const BackTestSinks& sinks);

}  // namespace zv
