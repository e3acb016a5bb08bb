// One long command over a watch list at a time (a scan, a batch back-test, a live scan), run on
// a thread of its own so that the window stays responsive; its progress, its chart frames and
// its end reach the user-interface thread as queued calls.
#pragma once
#include <QImage>
#include <QObject>
#include <QSize>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "chart/chart.h"
#include "run/list_run.h"

namespace zv {

class QPainterSurface;

struct ListRunSetup {
  // Show the run's stocks on a surface of chartSize laid out as chart, at most one per
  // frameInterval (the latest read); the run uses every core either way.
  bool draw = false;
  std::chrono::nanoseconds frameInterval = std::chrono::milliseconds(33);
  QSize chartSize;
  ChartState chart;
  bool showOpen = true;
  // On the user-interface thread: before stock i of count is started.
  std::function<void(int i, int count)> progress;
  // On the user-interface thread: stocks 0 .. done - 1 of count have finished.
  std::function<void(int done, int count)> stocksDone;
  // On the user-interface thread: the picture of a stock just shown, with its bottomText
  // printed at (100, height - 20).
  std::function<void(const QImage& frame, const std::string& bottomText)> shown;
};

class ListRunController : public QObject {
 public:
  explicit ListRunController(QObject* parent = nullptr);
  ~ListRunController() override;  // cancels a run and waits for it

  bool running() const { return running_; }

  // Starts work on the run's thread with the options to hand to the core (progress, cancel,
  // and the frames the window draws of the stocks read). finished runs on the user-interface
  // thread once work has returned; error is what work threw, empty otherwise. False (nothing
  // started) while another run goes.
  bool start(ListRunSetup setup, std::function<void(const RunOptions& options)> work,
             std::function<void(const std::string& error)> finished);
  // Asks the run to stop before its next stock.
  void cancel();
  // Cancels the run and waits for its thread, at shut-down: its finished step does not run.
  void stop();

  // Called on the user-interface thread when a run starts (true) and after it has finished.
  std::function<void(bool running)> runningChanged;

 private:
  void finish(unsigned run);
  bool current(unsigned run) const { return running_ && run == run_; }
  std::function<void(int, int)> onThisThread(unsigned run, std::function<void(int, int)> callback);

  std::thread thread_;
  std::atomic<bool> cancel_{false};
  bool running_ = false;
  unsigned run_ = 0;  // which run a queued end belongs to
  std::unique_ptr<QPainterSurface> surface_;
  std::function<void(const std::string&)> finished_;
  std::shared_ptr<std::string> error_;
};

}  // namespace zv
