#include "desktop/run_controller_qt.h"

#include <QMetaObject>
#include <algorithm>
#include <exception>

#include "chart/stock_frames.h"
#include "chart/stock_run.h"
#include "desktop/qpainter_surface_qt.h"

namespace zv {

ListRunController::ListRunController(QObject* parent) : QObject(parent) {}

ListRunController::~ListRunController() {
  cancel_ = true;
  if (thread_.joinable()) thread_.join();
}

// A count callback of the run's threads, called on this object's thread while the run is the
// current one; null stays null.
std::function<void(int, int)> ListRunController::onThisThread(unsigned run, std::function<void(int, int)> callback) {
  if (!callback) return {};
  auto shared = std::make_shared<std::function<void(int, int)>>(std::move(callback));
  ListRunController* self = this;
  return [self, run, shared](int a, int b) {
    QMetaObject::invokeMethod(
        self,
        [self, run, shared, a, b] {
          if (self->current(run)) (*shared)(a, b);
        },
        Qt::QueuedConnection);
  };
}

bool ListRunController::start(ListRunSetup setup, std::function<void(const RunOptions& options)> work,
                              std::function<void(const std::string& error)> finished) {
  if (running_) return false;
  if (thread_.joinable()) thread_.join();
  running_ = true;
  cancel_ = false;
  const unsigned run = ++run_;
  finished_ = std::move(finished);
  error_ = std::make_shared<std::string>();

  RunOptions options;
  options.cancel = &cancel_;
  // The thread ends before this object does (the destructor waits for it), and queued calls to
  // an object that is gone are dropped; calls of a run that was stopped are dropped here.
  ListRunController* self = this;
  options.progress = onThisThread(run, std::move(setup.progress));
  options.stocksDone = onThisThread(run, std::move(setup.stocksDone));
  surface_.reset();
  auto chart = std::make_shared<ChartState>(setup.chart);
  std::shared_ptr<StockFrames> frames;
  if (setup.draw) {
    surface_ =
        std::make_unique<QPainterSurface>(std::max(1, setup.chartSize.width()), std::max(1, setup.chartSize.height()));
    // The window draws the stocks the run reads: a frame of its own surface now and then.
    frames = std::make_shared<StockFrames>(*surface_, chart.get(), setup.showOpen);
    frames->frameInterval = setup.frameInterval;
    options.watch = frames.get();
    auto shown = std::make_shared<std::function<void(const QImage&, const std::string&)>>(std::move(setup.shown));
    QPainterSurface* surface = surface_.get();
    frames->shown = [self, run, shown, surface](StockRun& ctx, StockChart& chart) {
      printAt(chart, ctx.view.bottomText, 100, surface->scaleHeight() - 20);
      // A shared copy: the run's next drawing detaches from it. Taking it ends the painting, so
      // the next stock may be drawn from another of the run's threads.
      QImage frame = surface->image();
      if (!*shown) return;
      std::string text = ctx.view.bottomText;
      QMetaObject::invokeMethod(
          self,
          [self, run, shown, frame = std::move(frame), text = std::move(text)] {
            if (self->current(run)) (*shown)(frame, text);
          },
          Qt::QueuedConnection);
    };
  }

  if (runningChanged) runningChanged(true);
  auto error = error_;
  thread_ = std::thread([self, work = std::move(work), options, chart, frames, error, run] {
    try {
      work(options);
    } catch (const std::exception& e) {
      *error = e.what();
      if (error->empty()) *error = "The run failed";
    } catch (...) {
      *error = "The run failed";
    }
    QMetaObject::invokeMethod(
        self, [self, run] { self->finish(run); }, Qt::QueuedConnection);
  });
  return true;
}

void ListRunController::cancel() { cancel_ = true; }

void ListRunController::stop() {
  if (!running_) return;
  cancel_ = true;
  finished_ = nullptr;
  finish(run_);
}

void ListRunController::finish(unsigned run) {
  if (!running_ || run != run_) return;  // stopped already
  if (thread_.joinable()) thread_.join();
  running_ = false;
  surface_.reset();
  auto finished = std::move(finished_);
  finished_ = nullptr;
  const std::string error = error_ ? *error_ : std::string();
  if (finished) finished(error);
  if (runningChanged) runningChanged(false);
}

}  // namespace zv
