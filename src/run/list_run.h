// Running a per-stock job over a watch list on several threads. Every thread works on a context
// and a copy of the settings of its own; results are kept per list position, so the output of a
// run is the same on any number of threads and in list order.
#pragma once
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "analysis/backtest.h"
#include "analysis/prepared_stock.h"
#include "analysis/simulation.h"

namespace zv {

struct Config;
struct IndexSeries;
class RSMisalignmentTally;

// A stock a walk read, as its job sees it: what prepareStock returned, the settings and index it
// was read with, and where the job's overlays go (null: nowhere). A stock not read is empty.
struct WalkedStock {
  const Config& config;
  const IndexSeries& index;
  PreparedStock& prepared;  // the job may compute its relative strength
  OverlaySink* overlays = nullptr;
};

// What a back-test of a walked stock gives: its results, its log and its result rows.
struct BackTestOutcome {
  BackTestResults results;
  std::string log;  // CR LF line ends
  ResultRows report;
};

// The back-test entry a run calls; tests may put a stand-in here.
using BackTestFn = std::function<void(const WalkedStock& stock, const BackTestOptions& options,
                                      const BackTestSinks& sinks, BackTestOutcome& outcome)>;

// Watches the stocks a walk over a list reads (the desktop shows some of them), on the walk's
// threads. The walk computes every stock alike, watched or not.
class StockWatch {
 public:
  virtual ~StockWatch() = default;
  // Before a walk, on its calling thread: one watch may see several walks in turn.
  virtual void walkStarted() = 0;
  // Stock i (list position) was just read and its job runs next: where the job's overlays go
  // until jobDone (null: nowhere, and no jobDone).
  virtual OverlaySink* stockRead(const WalkedStock& stock, int i) = 0;
  // The job of stock i, given a sink by stockRead, returned (ended) or threw.
  virtual void jobDone(const WalkedStock& stock, int i, bool ended) = 0;
  // After the walk over symbols, on the walk's calling thread.
  virtual void walkEnded(const std::vector<std::string>& symbols, const Config& config, const IndexSeries& index) = 0;
};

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
  // Called for every stock a walk reads, before its job, one call at a time, on one of the
  // run's threads.
  std::function<void(const WalkedStock& stock)> onStockRead;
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

// Runs job(slot, i) for i = 0 .. count - 1 on the options' threads. Stocks are handed out in list
// order, so a cancelled run has run a prefix of the list. An exception thrown by a job stops the
// run and is rethrown here once every thread has ended. slot (0 .. runThreadCount - 1) names the thread a job runs on,
// for what a job keeps per thread.
RunStatus runEach(int count, const RunOptions& options, const std::function<void(int slot, int i)>& job);

// Runs over symbols as runEach, each thread with a copy of config of its own: prepareStock for
// each, the stock handed to the options' watch when it was read, then job(stock, i, read), its
// overlays where the watch says. A stock whose reading or job throws is run again as unread (its
// error row). What the jobs give does not depend on the watching.
RunStatus walkList(const std::vector<std::string>& symbols, const Config& config, const IndexSeries& index,
                   const RunOptions& options, const std::function<void(WalkedStock& stock, int i, bool read)>& job);

// Makes pieces 0 .. count - 1 on up to threads threads (0 or less: one per CPU), never more than
// a few ahead of the one taken, and hands each to take in order on the calling thread, which may
// free or reuse it. An exception of make or take ends the work and is rethrown here.
void makeInOrder(int count, int threads, const std::function<void(int i, std::string& piece)>& make,
                 const std::function<void(int i, std::string& piece)>& take);

// The back-test entry of the options; by default backTest of the stock over its span, its
// relative strength computed first when backTestOptions.positiveRS.
void runBackTest(const RunOptions& options, WalkedStock& stock, const BackTestOptions& backTestOptions,
                 const BackTestSinks& sinks, BackTestOutcome& outcome);

}  // namespace zv
