/*
 * Runs work over the stocks of the current list through one ListRunController and shows how far it
 * has got. start collects what the run needs from the chart and the settings, opens the progress
 * window and hands the work over; when the run ends, the window is hidden, the chart leaves its
 * frames, and the callbacks of the caller follow. setChart must come before the first start, which
 * uses the chart without a check.
 */
#include "desktop/list_runs.h"

#include "app/prompter.h"
#include "app/scans.h"
#include "desktop/chart_widget.h"
#include "desktop/progress_window.h"
#include "desktop/run_controller_qt.h"
#include "desktop/window_placement.h"
#include "settings/config.h"

namespace zv {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

ListRuns::ListRuns(QWidget& owner, const Config& config, Prompter& prompter)
    : QObject(&owner), owner_(owner), config_(config), prompter_(prompter), runner_(new ListRunController(this)) {
  // The member is looked up when the state changes, so the owner may set runningChanged after
  // construction or leave it empty.
  runner_->runningChanged = [this](bool running) {
    if (runningChanged) runningChanged(running);
  };
}

void ListRuns::setChart(ChartWidget* chart) { chart_ = chart; }

bool ListRuns::running() const { return runner_->running(); }

void ListRuns::cancel() { runner_->cancel(); }

void ListRuns::stop() { runner_->stop(); }

void ListRuns::shutDown() {
  // Deleted while the controller still lives, because its destroyed signal calls cancel there. The
  // callback is then dropped before stop, so the owner, itself being destroyed, is not told of the
  // change.
  delete progressWindow_.data();
  runner_->runningChanged = nullptr;
  runner_->stop();
}

ProgressWindow* ListRuns::shownProgressWindow() {
  // The QPointer turns null once a closed window has been deleted, so the next run makes a new
  // one.
  if (!progressWindow_) {
    progressWindow_ = new ProgressWindow(&owner_);
    progressWindow_->setAttribute(Qt::WA_DeleteOnClose);
    // Cancel, or closing the window, stops the run over the list.
    // The controller is the receiver, so a window outliving it calls nothing.
    ListRunController* runner = runner_;
    connect(progressWindow_, &ProgressWindow::cancelled, runner, [runner] { runner->cancel(); });
    connect(progressWindow_, &QObject::destroyed, runner, [runner] { runner->cancel(); });
    placeOverOwner(progressWindow_, &owner_);
  }
  if (!progressWindow_->isVisible()) progressWindow_->show();
  return progressWindow_;
}

bool ListRuns::start(int count, std::function<void(const RunOptions& options)> work,
                     std::function<void(int i, int count)> progress,
                     std::function<void(const std::string& error)> finished,
                     std::function<void(int done, int count)> stocksDone) {
  if (runner_->running()) return false;
  ListRunSetup setup;
  setup.draw = config_.enableGraphUpdate;
  // The size and state of the chart are taken here, before the work starts on the run's own
  // thread.
  setup.chartSize = chart_->size();
  setup.chart = chart_->stockChart().state;
  setup.showOpen = chart_->stockChart().showOpen;
  setup.progress = [this, progress = std::move(progress)](int i, int count) {
    // i counts from 0 and the message from 1: i = 0 of 40 stocks is told as stock 1 of 40. The
    // window may have been closed meanwhile, hence the test.
    if (progressWindow_) progressWindow_->setMessage(qs(zv::showProgress(i + 1, count)));
    if (progress) progress(i, count);
  };
  setup.stocksDone = std::move(stocksDone);
  // The status bar stays with the stock on screen; the progress window tells of the run.
  setup.shown = [this](const QImage& frame, const std::string&) { chart_->showFrame(frame); };
  // (A run over no stock ends at once: no progress to show.)
  if (count > 0) {
    ProgressWindow* window = shownProgressWindow();
    // The window is kept between runs, so a Cancel from the run before has to be taken back first.
    window->resetCancel();
    window->setMessage(qs(zv::showProgress(1, count)));
  }
  return runner_->start(std::move(setup), std::move(work),
                        [this, finished = std::move(finished)](const std::string& error) {
                          // Hidden, not closed: closing would delete the window, and its destroyed
                          // signal would call cancel. The order matters below as well: the chart
                          // and the owner's status are back in place before an error box can hold
                          // things up, and finished comes last.
                          if (progressWindow_) progressWindow_->hide();
                          chart_->endFrames();
                          if (ended) ended();
                          if (!error.empty()) prompter_.error("Error", error);
                          if (finished) finished(error);
                        });
}

}  // namespace zv
