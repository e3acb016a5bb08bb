// ListRunHost: what the windows over the current watch list need of the main window: the
// session, the message boxes, its one run controller, and the ways back to the list and chart.
#pragma once
#include <functional>
#include <string>

#include "analysis/trade_sink.h"
#include "run/list_run.h"

namespace zv {

class Prompter;
class Session;

class ListRunHost {
 public:
  virtual Session& session() = 0;
  virtual Prompter& prompter() = 0;
  // A run over the current list on the one run controller: work on the run's thread, progress
  // (stock i of count) and finished (error: what work threw) on the window's thread; stocksDone:
  // stocks 0 .. done - 1 have finished. False, with a word in the status bar, while another run goes.
  virtual bool startListRun(std::function<void(const RunOptions& options)> work,
                            std::function<void(int i, int count)> progress,
                            std::function<void(const std::string& error)> finished,
                            std::function<void(int done, int count)> stocksDone = {}) = 0;
  virtual bool runInProgress() const = 0;
  virtual void cancelListRun() = 0;
  // After a window wrote a watch list: the lists offer it at once, the list and stock chosen stay.
  virtual void offerNewWatchLists() = 0;
  // The trade's stock on the chart, the trade marked.
  virtual void showTrade(const Trade& trade) = 0;

 protected:
  ~ListRunHost() = default;
};

}  // namespace zv
