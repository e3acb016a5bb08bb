// The main window's runs over the current list, one at a time: the run controller, the progress
// window (its Cancel, or closing it, stops the run) and the chart that shows the stocks as they
// are read while the setting enableGraphUpdate is on.
#pragma once
#include <QObject>
#include <QPointer>
#include <functional>
#include <string>

#include "run/list_run.h"

class QWidget;

namespace zv {

class ChartWidget;
class ListRunController;
class ProgressWindow;
class Prompter;
struct Config;

class ListRuns : public QObject {
 public:
  // The progress window opens over owner; config is read as each run starts.
  ListRuns(QWidget& owner, const Config& config, Prompter& prompter);
  void setChart(ChartWidget* chart);

  // Starts work over count stocks; see ListRunHost::startListRun. A failure is told in an error
  // box, then finished runs. False while another run goes.
  bool start(int count, std::function<void(const RunOptions& options)> work,
             std::function<void(int i, int count)> progress, std::function<void(const std::string& error)> finished,
             std::function<void(int done, int count)> stocksDone);
  bool running() const;
  void cancel();
  // At shut-down: the progress window closed and the run stopped, its finished step not run.
  void stop();
  void shutDown();

  ProgressWindow* progressWindow() const { return progressWindow_; }
  // The progress window, made and shown when it is not.
  ProgressWindow* shownProgressWindow();

  std::function<void(bool running)> runningChanged;
  std::function<void()> ended;  // after a run, before its finished step

 private:
  QWidget& owner_;
  const Config& config_;
  Prompter& prompter_;
  ChartWidget* chart_ = nullptr;
  ListRunController* runner_;
  QPointer<ProgressWindow> progressWindow_;
};

}  // namespace zv
