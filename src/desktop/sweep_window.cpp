/*
 * Runs a sweep of stop loss and RS day settings over the session's hot list, from a shared window
 * base and two forms built on it. Starting a run copies the settings, hot list and ranges and
 * hands the work to the host; the report text goes through a feed into the view's store, and a
 * timer makes the view catch up. When the run ends, its report, request and settings are kept
 * together for saving and for reading a step's trades again. The feed's pointer tells runs apart,
 * so a finish whose feed was let go changes nothing.
 */
#include "desktop/sweep_window.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

#include "app/prompter.h"
#include "app/session.h"
#include "backtest/sweep_run.h"
#include "backtest/trade_tables.h"
#include "common/text.h"
#include "common/text_forms.h"
#include "desktop/backtest_window.h"
#include "desktop/list_run_host.h"
#include "desktop/results_tabs.h"
#include "settings/config.h"

namespace zv {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

std::string cancelledText(const RunStatus& status, int count) {
  return "Run cancelled after " + std::to_string(status.stocksDone) + " of " + std::to_string(count) + " stocks";
}

// How often the view takes in the lines written: each turn costs a few rows' insertion only.
constexpr int kFollowMs = 50;

}  // namespace

// Both forms get the same controls and differ only in the names, captions and tab width passed in.
// The derived class supplies runSweep, which the button reaches through a lambda, so it is looked
// up at the click and not while this constructor runs.
SweepWindow::SweepWindow(ListRunHost& host, QWidget* owner, const char* name, const char* caption,
                         const char* resultsName, const char* runName, int tabWidth)
    : QWidget(owner, Qt::Window), host_(host) {
  setObjectName(name);
  setWindowTitle(caption);

  results_ = new ReportView(tabWidth, this);
  results_->setObjectName(resultsName);
  // Created stopped: runSweepOf starts it once a run is accepted, and followFeed stops it when no
  // feed is left.
  feedTimer_ = new QTimer(this);
  feedTimer_->setInterval(kFollowMs);
  connect(feedTimer_, &QTimer::timeout, this, [this] { followFeed(); });

  auto* frame1 = new QGroupBox("Rules", this);
  frame1->setObjectName("Frame1");
  positiveRS_ = new QCheckBox("+ve Relative Strength", frame1);
  positiveRS_->setObjectName("PositiveRSEnabled");
  zorvane_ = new QCheckBox("Zorvane", frame1);
  zorvane_->setObjectName("ZorvaneEnabled");
  pyramiding_ = new QCheckBox("Pyramiding Boxes", frame1);
  pyramiding_->setObjectName("UnusualvolumeEnabled");
  auto* rules = new QVBoxLayout(frame1);
  rules->addWidget(positiveRS_);
  rules->addWidget(zorvane_);
  rules->addWidget(pyramiding_);
  rules->addStretch();

  auto* frame2 = new QGroupBox("Run", this);
  frame2->setObjectName("Frame2");
  auto button = [frame2](const char* objectName, const char* text) {
    auto* b = new QPushButton(text, frame2);
    b->setObjectName(objectName);
    b->setAutoDefault(false);
    return b;
  };
  run_ = button(runName, "&Run");
  levels_ = button("LevelCommand", "&Levels");
  rsLevels_ = button("RSLevelsBtn", "RS Da&ys");  // (Alt+R is Run)
  auto* saveIncBtn = button("saveInc", "Save &Inc");
  auto* saveResultsBtn = button("SaveResults", "&Save Results");
  // Blank until a run counts.
  stepCount_ = new QLabel(frame2);
  stepCount_->setObjectName("StepCount");
  stockCount_ = new QLabel(frame2);
  stockCount_->setObjectName("StockCount");
  for (QLabel* label : {stepCount_, stockCount_}) {
    label->setMinimumWidth(110);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
  status_ = new QLabel(frame2);
  status_->setObjectName("statusLabel");
  status_->setWordWrap(true);

  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {run_, levels_, rsLevels_, saveIncBtn, saveResultsBtn}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(stepCount_);
  buttons->addWidget(stockCount_);
  auto* runLayout = new QVBoxLayout(frame2);
  runLayout->addLayout(buttons);
  runLayout->addWidget(status_);
  runLayout->addStretch();

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(frame1);
  bottom->addWidget(frame2, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(results_, 1);
  layout->addLayout(bottom);

  connect(run_, &QPushButton::clicked, this, [this] { runSweep(); });
  connect(levels_, &QPushButton::clicked, this, [this] { LevelCommand(); });
  connect(rsLevels_, &QPushButton::clicked, this, [this] { RSLevelsBtn(); });
  connect(saveIncBtn, &QPushButton::clicked, this, [this] { saveInc(); });
  connect(saveResultsBtn, &QPushButton::clicked, this, [this] { SaveResults(); });

  // Loading the window starts from the current settings, for this window and the other one.
  host_.session().sweepRanges = defaultSweepRanges(host_.session().config);
  // A run started elsewhere may be going already when the window is made, so the buttons begin in
  // the state that fits.
  setRunning(host_.runInProgress());
  resize(860, 600);
}

BatchFlags SweepWindow::flags() const {
  BatchFlags f;
  f.bZorvaneEnabled = zorvane_->isChecked();
  f.pyramidingBoxes = pyramiding_->isChecked();
  f.bPositiveRSEnabled = positiveRS_->isChecked();
  return f;
}

// Concerns any run of the host, not just this window's, so true leaves ownRun_ alone; startRun
// sets it. The end of a run clears it, or a later close would cancel a run begun elsewhere.
void SweepWindow::setRunning(bool running) {
  for (QPushButton* b : {run_, levels_, rsLevels_}) b->setEnabled(!running);
  if (!running) ownRun_ = false;
}

void SweepWindow::closeEvent(QCloseEvent* event) {
  // The report goes with the window: a run of its own has nowhere left to write.
  if (ownRun_) host_.cancelListRun();
  // Letting the feed go here makes the finish callback of a run still ending return early, so it
  // cannot bring the old report back into the closed window.
  clearText();
  lastReport_.reset();
  showReport(nullptr);
  QWidget::closeEvent(event);
}

std::string SweepWindow::resultsText() const { return results_->lines()->store()->text(); }

// The feed is closed before the pointer is dropped, because the running work holds its own
// reference and would otherwise go on with an open feed. Only then is the view emptied.
void SweepWindow::clearText() {
  if (feed_) feed_->open = false;
  feed_.reset();
  feedTimer_->stop();
  writing_ = false;
  results_->lines()->reset();
}

void SweepWindow::followFeed() {
  // Comes before the checks below so that a turn after the feed is gone still takes in the last
  // lines before the timer stops.
  results_->follow();
  if (writing_ && feed_) {
    // Millions, not powers of two: a store size of 2500000 is shown as 2.5 MB.
    const double mb = static_cast<double>(results_->lines()->store()->size()) / 1e6;
    setStatus("Writing the report... " + std::to_string(results_->lines()->rowCount()) + " lines, " +
              formatFixed(mb, 1, true, false) + " MB");
  }
  if (!feed_) feedTimer_->stop();
}

void SweepWindow::setStatus(const std::string& text) { status_->setText(qs(text)); }

void SweepWindow::showRanges() {
  const SweepRanges& r = host_.session().sweepRanges;
  setStatus("Stoploss settings starting" + stopLossRangeText(r) + "; RS settings starting" + rsDaysRangeText(r) + " (" +
            std::to_string(sweepStepCount(r)) + " steps)");
}

void SweepWindow::LevelCommand() {
  const auto answer = host_.prompter().ask(kStopLossPromptTitle, kStopLossPrompt);
  // The parser gets the session's own ranges, so an accepted answer holds for the other form too.
  // It returns a reason when it refuses the answer, and nothing when the new ranges can be shown.
  if (auto reason = parseStopLossRange(answer, host_.session().sweepRanges))
    setStatus(*reason);
  else
    showRanges();
}

void SweepWindow::RSLevelsBtn() {
  const auto answer = host_.prompter().ask("RS Days ...", kRSDaysPrompt);
  if (auto reason = parseRSDaysRange(answer, host_.session().sweepRanges))
    setStatus(*reason);
  else
    showRanges();
}

void SweepWindow::saveInc() {
  const auto file = host_.prompter().saveFile(watchListSaveRequest(host_.session().config.incFilePath));
  // No name means the dialog was left without a choice, so nothing is written and the status
  // stays.
  if (!file || file->empty()) return;
  std::string error;
  // The symbols come from the last run that reached its finish, a cancelled one included; a failed
  // run leaves those of the run before.
  if (saveReportFile(*file, saveIncText(collectedSymbols_), &error)) {
    setStatus("Saved the watch list " + *file);
    host_.offerNewWatchLists();
  } else
    host_.prompter().error("Error", error.empty() ? "The watch list could not be written: " + *file : error);
}

// A name ending in .csv takes the last run's trades or buy signals; any other the report text.
void SweepWindow::SaveResults() {
  SaveFileRequest request;
  request.defaultSuffix = "txt";
  request.filter = "Text Files (*.txt);;CSV Files (*.csv)";
  const auto file = host_.prompter().saveFile(request);
  if (!file || file->empty()) return;
  // The length is tested first because size() - 4 would wrap round for a shorter name and substr
  // would throw. "a.csv" has 5 characters, so the last 4 from position 1 are compared.
  const bool csv = file->size() >= 4 && equalsIgnoringCase(std::string_view(*file).substr(file->size() - 4), ".csv");
  // A new run drops lastReport_ as it starts, so CSV is refused until that run finishes, while the
  // report text can still be saved at any time.
  if (csv && !lastReport_) {
    setStatus("There is no finished run to save as CSV yet");
    return;
  }
  if (csv) {
    // Asked before writing, so a refused CSV leaves the chosen file untouched.
    if (auto why = csvRefusal(*lastReport_)) {
      setStatus(*why);
      return;
    }
  }
  std::string error;
  if (saveReportFile(*file, csv ? resultsCsv(*lastReport_) : saveResultsText(resultsText()), &error))
    setStatus((csv ? "Saved the last run as CSV " : "Saved the report ") + *file);
  else
    host_.prompter().error("Error", error.empty() ? "The report could not be written: " + *file : error);
}

bool SweepWindow::startRun(std::function<void(const RunOptions& options)> work, std::function<void()> finished,
                           int steps) {
  // The host may call back after the window was destroyed; QPointer turns null then, and each
  // callback tests it. finished is called without that test, so it has to make its own.
  QPointer<SweepWindow> self(this);
  const bool started = host_.startListRun(
      std::move(work), {},
      [self, finished = std::move(finished)](const std::string& error) {
        if (error.empty()) finished();
        if (self && !error.empty()) {
          self->setStatus(error);
          // A failed run adds nothing more to the report.
          if (self->feed_) self->feed_->open = false;
          self->feed_.reset();
          self->writing_ = false;
          // Takes in the lines written before the failure, as the timer will stop for want of a
          // feed.
          self->results_->follow();
        }
      },
      [self](int done, int count) {
        if (self) self->showProgress(done, count);
      });
  // Set only once the host has accepted the run: after a refusal the run going belongs to someone
  // else, and closing this window must not cancel it.
  if (started) {
    ownRun_ = true;
    runSteps_ = steps;
    setStatus({});
  }
  return started;
}

// Each stock runs every step (the files are read once), so the steps advance with the stocks.
void SweepWindow::showProgress(int done, int count) {
  stockCount_->setText(qs(stockCountCaption(sweepStockInProgress(done, count), count)));
  stepCount_->setText(qs(stepCountCaption(sweepStepInProgress(done, count, runSteps_), runSteps_)));
  // The steps' blocks are written once every stock is done.
  writing_ = count > 0 && done >= count;
  // An optional hook, called after the captions are up to date.
  if (progressShown) progressShown();
}

// One sweep over HotList on the run controller, on a copy of the settings. A sweep is an
// experiment: the main window's stop loss and RS days stay as they were, and no step is saved.
void SweepWindow::runSweepOf(SweepReportKind kind, bool append) {
  // Shared ownership, because the work and the finish callback outlive this function. Both see the
  // same request, which is not changed after the start.
  auto request = std::make_shared<SweepRequest>();
  request->kind = kind;
  request->symbols = host_.session().hotList();
  request->ranges = host_.session().sweepRanges;
  request->flags = flags();
  request->incFile = host_.session().hotListName();
  request->now = currentDateTime();
  const int count = static_cast<int>(request->symbols.size());
  auto config = std::make_shared<const Config>(host_.session().config);
  // Referred to and not copied, unlike the settings, so the session must keep its index in place
  // until the run ends.
  const IndexSeries& index = host_.session().index;
  // The product with count is taken in long long below: 50000 stocks by 50000 steps make
  // 2500000000, more than a 32-bit int holds.
  const int steps = sweepStepCount(request->ranges);
  // A big batch keeps no trades (they would take gigabytes); a step's are run again when shown.
  request->collectTrades =
      kind == SweepReportKind::Live || static_cast<long long>(count) * static_cast<long long>(steps) <= tradesBudget_;
  auto report = std::make_shared<SweepReport>();
  // The batch report goes on growing below the old; the live one starts anew.
  if (!append && !host_.runInProgress()) clearText();
  // Each run gets a feed of its own, even when the text goes on below the old, so that comparing
  // pointers is enough to recognise the run.
  auto feed = std::make_shared<ReportFeed>(results_->lines()->store());
  QPointer<SweepWindow> self(this);
  const bool started = startRun(
      [=, &index](const RunOptions& options) {
        *report = zv::runSweep(*request, *config, index, options, [feed](std::string_view piece) { feed->add(piece); });
      },
      [=] {
        // The feed differs when the text was cleared or the window closed meanwhile; the report is
        // then dropped whole.
        if (!self || self->feed_ != feed) return;
        self->feed_.reset();
        self->writing_ = false;
        self->results_->follow();
        self->collectedSymbols_ = report->collectedSymbols;
        self->lastReport_ = report;
        self->lastRequest_ = request;
        self->lastConfig_ = config;
        // A cancelled run keeps the progress it had made.
        if (report->status.cancelled) {
          self->setStatus(cancelledText(report->status, count));
        } else {
          self->stepCount()->setText(qs(stepCountCaption(report->stepsRun, steps)));
          self->setStatus(noStrategyReason(request->flags));
        }
        self->showReport(report);
      },
      steps);
  if (!started) return;
  // A new run gives back what the last one held.
  lastReport_.reset();
  // Set after startRun has returned, so the finish callback has to arrive later than this line;
  // its comparison with feed_ would fail before it.
  feed_ = feed;
  writing_ = false;
  feedTimer_->start();
  if (count > 0)
    showProgress(0, count);
  else
    stepCount()->setText(qs(stepCountCaption(0, steps)));
}

// ---- BatchTest ----

BatchTestWindow::BatchTestWindow(ListRunHost& host, QWidget* owner)
    : SweepWindow(host, owner, "BatchTest", "Back Testing", "Results", "GoCommand", 16) {  // rows line up
  // The base constructor has already put a QVBoxLayout here with the report view on top. The view
  // is taken out, handed to the tabs, and the tabs go in at the same place with the same stretch.
  auto* box = static_cast<QVBoxLayout*>(layout());
  box->removeWidget(results());
  tabs_ = new ResultsTabs(results(), this);
  box->insertWidget(0, tabs_, 1);
  tabs_->tradeOpened = [this](const Trade& trade) { host_.showTrade(trade); };
  tabs_->stepTradesWanted = [this](int step, const SweepStep& values) { fetchStepTrades(step, values); };
}

std::string BatchTestWindow::resultsCsv(const SweepReport& report) const { return tradesCsv(report); }

void BatchTestWindow::showReport(const std::shared_ptr<const SweepReport>& report) { tabs_->setReport(report); }

// Without kept trades a CSV would have no rows to show for the steps, so the text explains the
// limit and where the trades can be seen instead.
std::optional<std::string> BatchTestWindow::csvRefusal(const SweepReport& report) const {
  if (report.tradesKept) return std::nullopt;
  return "This sweep was too big to keep its trades (more than " + formatFixed(double(tradesBudget()), 0, true, false) +
         " stock-steps): the Trades tab shows a step's when the step is chosen";
}

// Runs one step of the last sweep again, this time keeping its trades. It works from the request
// and settings kept with that report, not from the present controls, so later changes to rules or
// settings do not alter the step.
void BatchTestWindow::fetchStepTrades(int step, const SweepStep& values) {
  if (!lastRequest_ || !lastConfig_ || !lastReport_) return;
  auto request = std::make_shared<SweepRequest>(*lastRequest_);
  // Each range starts and ends at the same value, leaving one step: a stop loss of 8 with 90 RS
  // days gives 8 to 8 by 1 and 90 to 90 by 1.
  request->ranges = SweepRanges{values.stopLossLimit, values.stopLossLimit, 1, values.rsDayCurr, values.rsDayCurr, 1};
  request->collectTrades = true;
  auto result = std::make_shared<SweepReport>();
  const std::shared_ptr<const Config> config = lastConfig_;
  const IndexSeries& index = host_.session().index;
  const std::shared_ptr<const SweepReport> shown = lastReport_;
  QPointer<BatchTestWindow> self(this);
  // Goes straight to the host and not through startRun: no text is added to the report, the
  // captions stay, and ownRun_ is not set, so closing the window does not cancel this run.
  const bool started = host_.startListRun(
      [=, &index](const RunOptions& options) { *result = zv::runSweep(*request, *config, index, options); }, {},
      [=](const std::string& error) {
        // A new sweep or a close replaces or drops lastReport_; the step number would then point
        // into another report, so the result is ignored.
        if (!self || self->lastReport_ != shown) return;
        if (!error.empty() || result->status.cancelled) {
          self->setStatus(error.empty() ? "The trades of the step were not read: cancelled" : error);
          return;
        }
        self->setStatus({});
        self->tabs_->setStepReport(step, result);
      });
  // Steps count from 0 inside and from 1 on screen: step 0 reads as "step 1".
  setStatus(started ? "Reading the trades of step " + std::to_string(step + 1) + "..."
                    : "The trades of step " + std::to_string(step + 1) + " can be read once the run going ends");
}

void BatchTestWindow::runSweep() {
  // The report only grows between runs.
  runSweepOf(SweepReportKind::Batch, true);
}

// ---- LiveTradingForm ----

LiveTradingWindow::LiveTradingWindow(ListRunHost& host, QWidget* owner)
    : SweepWindow(host, owner, "LiveTradingForm", "Scan", "LiveResults", "GoBtn", 8) {}

std::string LiveTradingWindow::resultsCsv(const SweepReport& report) const { return signalsCsv(report); }

// Passing false empties the view first, unless a run is already going, whose text must stay.
void LiveTradingWindow::runSweep() { runSweepOf(SweepReportKind::Live, false); }

}  // namespace zv
