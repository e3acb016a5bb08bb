// The two test windows over the current watch list: BatchTest (the batch back-test with its
// sweeps) and LiveTradingForm (today's buy signals). They share their controls, the range
// prompts, the saving of the report and of the collected symbols, and the run on the main
// window's run controller; they differ in what a run does with the report.
#pragma once
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backtest/batch_test.h"
#include "backtest/sweep_run.h"
#include "desktop/report_view.h"

namespace zv {

class ListRunHost;
class ResultsTabs;

// A run's way into its window's report: written straight into the report's store on the run's
// thread, until the window closes that way (a failed run, a closed window, a new report).
struct ReportFeed {
  explicit ReportFeed(std::shared_ptr<ReportStore> store) : store(std::move(store)) {}
  std::shared_ptr<ReportStore> store;
  std::atomic<bool> open{true};
  void add(std::string_view text) {
    if (open.load()) store->append(text);
  }
};

class SweepWindow : public QWidget {
  Q_OBJECT
 public:
  ReportView* results() const { return results_; }
  std::string resultsText() const;                             // as the core wrote it (CR LF)
  QString shownText() const { return results_->shownText(); }  // as the view shows it
  const std::string& collectedSymbols() const { return collectedSymbols_; }
  QLabel* stepCount() const { return stepCount_; }
  QLabel* stockCount() const { return stockCount_; }
  QLabel* status() const { return status_; }
  QPushButton* runButton() const { return run_; }
  BatchFlags flags() const;
  // While any run over the list goes, this window starts none and changes no range.
  void setRunning(bool running);
  // A batch sweep of more stock-steps (stocks x steps) than this keeps no trades: a step's come
  // when it is shown, run again for it.
  static constexpr long long kTradesBudget = 250000;
  void setTradesBudget(long long stockSteps) { tradesBudget_ = stockSteps; }
  long long tradesBudget() const { return tradesBudget_; }
  // Called after StepCount and StockCount have moved (for observers).
  std::function<void()> progressShown;

  // The buttons.
  void LevelCommand();
  void RSLevelsBtn();
  void saveInc();
  void SaveResults();

 protected:
  // tabWidth: characters between the report's tab stops.
  SweepWindow(ListRunHost& host, QWidget* owner, const char* name, const char* caption, const char* resultsName,
              const char* runName, int tabWidth);
  void closeEvent(QCloseEvent* event) override;

  // The "&Run" button.
  virtual void runSweep() = 0;
  // Starts work, a sweep of steps steps, on the main window's run controller; StepCount and
  // StockCount follow the stocks as they finish.
  bool startRun(std::function<void(const RunOptions& options)> work, std::function<void()> finished, int steps);
  // The report and its view emptied, and what they held given back.
  void clearText();
  // The view takes in the lines the run has written.
  void followFeed();
  void setStatus(const std::string& text);
  // A run of runSweep of this kind over HotList; its text is appended or replaces the old.
  void runSweepOf(SweepReportKind kind, bool append);
  // The finished run's report as data (a batch keeps its trades).
  virtual void showReport(const std::shared_ptr<const SweepReport>&) {}
  // The CSV of a finished run: its trades (a batch) or its buy signals (a live run).
  virtual std::string resultsCsv(const SweepReport& report) const = 0;
  // Why there is no such CSV of the run; nothing when there is.
  virtual std::optional<std::string> csvRefusal(const SweepReport&) const { return std::nullopt; }

  ListRunHost& host_;
  std::string collectedSymbols_;
  // The last finished run: "&Save Results" writes its trades or buy signals as CSV.
  std::shared_ptr<const SweepReport> lastReport_;
  // What the last run ran on, for running one of its steps again.
  std::shared_ptr<const SweepRequest> lastRequest_;
  std::shared_ptr<const Config> lastConfig_;

 private:
  void showRanges();
  // The sweep's progress once done of count stocks have finished.
  void showProgress(int done, int count);

  ReportView* results_;
  std::shared_ptr<ReportFeed> feed_;  // the running report's, while this window's run goes
  QTimer* feedTimer_;
  bool writing_ = false;  // every stock is done: the run writes its report
  QPushButton* run_;
  QPushButton* levels_;
  QPushButton* rsLevels_;
  QLabel* stepCount_;
  QLabel* stockCount_;
  QLabel* status_;
  QCheckBox* positiveRS_;
  QCheckBox* zorvane_;
  QCheckBox* pyramiding_;
  bool ownRun_ = false;  // the run going is this window's
  int runSteps_ = 0;     // N of that run's "Step k of N"
  long long tradesBudget_ = kTradesBudget;
};

// BatchTest, caption "Back Testing": a run appends the report of a batch sweep.
class BatchTestWindow : public SweepWindow {
  Q_OBJECT
 public:
  BatchTestWindow(ListRunHost& host, QWidget* owner);
  void GoCommand() { runSweep(); }
  ResultsTabs* resultsTabs() const { return tabs_; }

 protected:
  void runSweep() override;
  void showReport(const std::shared_ptr<const SweepReport>& report) override;
  std::string resultsCsv(const SweepReport& report) const override;
  std::optional<std::string> csvRefusal(const SweepReport& report) const override;

 private:
  // The trades of one step of a sweep that kept none: that step run again, into the tabs.
  void fetchStepTrades(int step, const SweepStep& values);

  ResultsTabs* tabs_;
};

// LiveTradingForm, caption "Scan": a run replaces the text by a live sweep's.
class LiveTradingWindow : public SweepWindow {
  Q_OBJECT
 public:
  LiveTradingWindow(ListRunHost& host, QWidget* owner);
  void GoBtn() { runSweep(); }

 protected:
  void runSweep() override;
  std::string resultsCsv(const SweepReport& report) const override;
};

}  // namespace zv
