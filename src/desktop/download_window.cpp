/*
 * Downloads the prices of a watch list by hand, fetches the daily lists on a timer and imports
 * price files from disk. Both kinds of download build a ListDownloadRequest, hand it to the
 * window's run controller and report progress through queued calls; a closing function then
 * updates the shared memory and the status panels. A start is ignored while a run is going on. The
 * schedule looks once a minute whether the daily download or a further try is due and starts it in
 * the window, which it opens if needed. The DownloadMemory it shares with each window keeps
 * results after a window is closed and deleted.
 */
#include "desktop/download_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "app/first_start.h"
#include "app/list_download.h"
#include "app/prompter.h"
#include "app/todays_signals.h"
#include "common/symbol.h"
#include "common/text_forms.h"
#include "desktop/run_controller_qt.h"
#include "download/price_download.h"
#include "download/price_import.h"
#include "platform/file_system.h"
#include "platform/text_editor.h"
#include "settings/config.h"
#include "watchlists/watch_list.h"

namespace zv {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The day with serial 0. Both conversions below count from it, so they undo each other: the serial
// kUnixEpochSerial gives 1 January 1970, and that day gives the same serial back.
const QDate kSerialZero = QDate(1970, 1, 1).addDays(-kUnixEpochSerial);
QDate qdateOf(Date d) { return kSerialZero.addDays(d.serial); }
Date dateOf(const QDate& d) { return Date{static_cast<int32_t>(kSerialZero.daysTo(d))}; }

constexpr const char* kTitle = "Downloader";
// As the last download day this stands for no download at all; showLastDownload prints "Unknown"
// for it.
const Date kNeverDownloaded = dateFromYmd(2000, 1, 1);
constexpr const char* kNoListsMessage =
    "The daily download has no watch lists: select them in the Downloader window and change a setting of the "
    "daily download, or download one of them by hand";

// A null log is allowed; the text is then dropped.
void logTo(EventLog* log, LogKind kind, const std::string& text) {
  if (log) log->logEvent(kind, text);
}

}  // namespace

// The memory is read from hooks_, not from the parameter, which has been moved from by then. This
// relies on hooks_ being declared before memory_ in the class. The widgets have to be built before
// load fills them.
DownloadWindow::DownloadWindow(DownloadHooks hooks, QWidget* parent)
    : QDialog(parent),
      hooks_(std::move(hooks)),
      memory_(hooks_.memory ? hooks_.memory : std::make_shared<DownloadMemory>()) {
  setObjectName("downloadFrm");
  setWindowTitle(kTitle);
  runner_ = new ListRunController(this);
  runner_->runningChanged = [this](bool running) { setRunning(running); };
  buildWindow();
  load();
}

// The callback is removed first, so that stopping the run does not call setRunning on a window
// being destroyed. The run is stopped here, while the widgets it holds raw pointers to still
// exist.
DownloadWindow::~DownloadWindow() {
  runner_->runningChanged = nullptr;
  runner_->stop();
}

void DownloadWindow::buildWindow() {
  auto* outer = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  outer->addLayout(row, 1);

  auto* frame1 = new QGroupBox("WatchLists", this);
  frame1->setObjectName("Frame1");
  auto* listLayout = new QVBoxLayout(frame1);
  incList_ = new QListWidget(frame1);
  incList_->setObjectName("incList");
  incList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  listLayout->addWidget(incList_);
  row->addWidget(frame1, 1);

  auto* right = new QVBoxLayout;
  row->addLayout(right);
  auto* frame2 = new QGroupBox("Data Range", this);
  frame2->setObjectName("Frame2");
  auto* range = new QGridLayout(frame2);
  autoPickList_ = new QComboBox(frame2);
  autoPickList_->setObjectName("autoPickList");
  autoPickList_->setEditable(false);
  const char* choices[] = {"Last Year", "Last Six Months", "Last Three Months", "Last Month"};
  // The code is stored as item data and is one more than the index: "Last Three Months" has index
  // 2 and code 3. autoPickChosen goes by the code.
  for (int code = 1; code <= 4; ++code) autoPickList_->addItem(choices[code - 1], code);
  autoPickList_->installEventFilter(this);
  fromDate_ = new QDateEdit(frame2);
  fromDate_->setObjectName("fromDate");
  fromDate_->setCalendarPopup(true);
  toDate_ = new QDateEdit(frame2);
  toDate_->setObjectName("toDate");
  toDate_->setCalendarPopup(true);
  range->addWidget(new QLabel("AutoPick", frame2), 0, 0);
  range->addWidget(autoPickList_, 0, 1);
  range->addWidget(new QLabel("Start", frame2), 1, 0);
  range->addWidget(fromDate_, 1, 1);
  range->addWidget(new QLabel("End", frame2), 2, 0);
  range->addWidget(toDate_, 2, 1);
  existingFileCheck_ = new QCheckBox("Skip Existing Files", frame2);
  existingFileCheck_->setObjectName("existingFileCheck");
  range->addWidget(existingFileCheck_, 3, 0, 1, 2);
  right->addWidget(frame2);

  auto* buttons = new QHBoxLayout;
  downloadBtn_ = new QPushButton("&Download", this);
  downloadBtn_->setObjectName("downloadBtn");
  cancelBtn_ = new QPushButton("Cancel", this);
  cancelBtn_->setObjectName("cancelBtn");
  cancelBtn_->setEnabled(false);
  // Enter in the time box confirms the time; it must not start a download.
  downloadBtn_->setAutoDefault(false);
  cancelBtn_->setAutoDefault(false);
  buttons->addWidget(downloadBtn_);
  buttons->addWidget(cancelBtn_);
  right->addLayout(buttons);

  auto* frame3 = new QGroupBox(this);
  frame3->setObjectName("Frame3");
  auto* schedule = new QGridLayout(frame3);
  autoDownloadEnabled_ = new QCheckBox("Enable Automatic Downloading ", frame3);
  autoDownloadEnabled_->setObjectName("autoDownloadEnabled");
  // A line box, read as typed: a picker of sections turned "10:01 PM" typed into 4:01 PM.
  downloadTime_ = new QLineEdit(frame3);
  downloadTime_->setObjectName("downloadTime");
  downloadTime_->setToolTip("A time of day: 4:00 PM or 16:00");
  downloadDate_ = new QLabel("Data last downloaded on : ", frame3);
  downloadDate_->setObjectName("downloadDate");
  autoDownloadLists_ = new QLabel(frame3);
  autoDownloadLists_->setObjectName("autoDownloadLists");
  autoDownloadLists_->setWordWrap(true);
  schedule->addWidget(autoDownloadEnabled_, 0, 0, 1, 2);
  schedule->addWidget(new QLabel("Automatically Download Data At", frame3), 1, 0);
  schedule->addWidget(downloadTime_, 1, 1);
  schedule->addWidget(autoDownloadLists_, 2, 0, 1, 2);
  schedule->addWidget(downloadDate_, 3, 0, 1, 2);
  right->addWidget(frame3);
  right->addStretch(1);

  downloadReport_ = new QPlainTextEdit(this);
  downloadReport_->setObjectName("downloadReport");
  downloadReport_->setReadOnly(true);
  // Beyond this number of lines the oldest ones are dropped, so a long run of failures cannot grow
  // the report without end.
  downloadReport_->setMaximumBlockCount(5000);
  downloadReport_->setPlaceholderText("Failed symbols and the summary of a download appear here");
  downloadReport_->setFixedHeight(downloadReport_->fontMetrics().lineSpacing() * 6);
  outer->addWidget(downloadReport_);

  auto* status = new QStatusBar(this);
  status->setObjectName("StatusBarDownload");
  status->setSizeGripEnabled(false);
  panel1_ = new QLabel(status);
  panel1_->setObjectName("statusPanel1");
  panel1_->setMinimumWidth(220);
  panel2_ = new QLabel(status);
  panel2_->setObjectName("statusPanel2");
  status->addWidget(panel1_);
  status->addWidget(panel2_, 1);
  outer->addWidget(status);

  // The signals activated and clicked come from the user's actions, not from setCurrentIndex or
  // setChecked. So load can fill the widgets without writing the settings, but has to call
  // autoPickChosen itself.
  connect(autoPickList_, &QComboBox::activated, this, [this](int) { autoPickChosen(); });
  connect(downloadBtn_, &QPushButton::clicked, this, [this] { downloadBtnClick(); });
  connect(cancelBtn_, &QPushButton::clicked, this, [this] { runner_->cancel(); });
  connect(autoDownloadEnabled_, &QCheckBox::clicked, this, [this] { autoDownloadEnabledClick(); });
  // Sent on Enter and when the box loses the focus, so downloadTimeChange has to cope with a text
  // that did not change.
  connect(downloadTime_, &QLineEdit::editingFinished, this, [this] { downloadTimeChange(); });
}

Date DownloadWindow::today() const { return datePart(hooks_.now ? hooks_.now() : currentDateTime()); }

void DownloadWindow::load() {
  const Config& c = *hooks_.config;
  // Index 0 is "Last Year", so a new window starts with a range from twelve months ago to today.
  autoPickList_->setCurrentIndex(0);
  autoPickChosen();
  toDate_->setDate(qdateOf(today()));
  incList_->clear();
  // Without a folder for the watch lists the list box stays empty, and a download by hand then
  // ends in the request to select a list.
  if (!c.incFilePath.empty())
    for (const std::string& name : watchListCatalogue(c.incFilePath)) incList_->addItem(qs(name));
  showDownloadTime();
  showAutoDownloadLists();
  showLastDownload();
  autoDownloadEnabled_->setChecked(c.enableAutoDownload);
  panel1_->setText("Ready");
  panel2_->clear();
}

void DownloadWindow::showDownloadTime() {
  // The stored time is a fraction of a day: 16/24 becomes 57600 seconds after midnight and is
  // shown as "4:00 PM".
  const QTime t = QTime(0, 0).addSecs(static_cast<int>(secondOfDay(hooks_.config->downloadTime)));
  downloadTime_->setText(t.toString("h:mm AP"));
}

void DownloadWindow::showAutoDownloadLists() {
  std::string names;
  // The separator goes before each name but the first, so two lists read "A; B".
  for (const std::string& name : autoDownloadListNames(*hooks_.config)) names += (names.empty() ? "" : "; ") + name;
  autoDownloadLists_->setText(qs("Daily watch lists: " + (names.empty() ? std::string("none") : names)));
}

void DownloadWindow::showLastDownload() {
  // The daily download's day, or a later download by hand.
  const Date last = std::max(datePart(hooks_.config->downloadDate), memory_->lastCompleted);
  downloadDate_->setText(qs(std::string(" Data last downloaded on : ") + "\r\n" +
                            (last == kNeverDownloaded ? std::string("Unknown") : formatShortDate(last))));
}

// Leaving the box applies its current entry again, even if none was picked, which replaces the
// start date. The event is still passed on, so the box handles its loss of focus as usual.
bool DownloadWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == autoPickList_ && event->type() == QEvent::FocusOut) autoPickChosen();
  return QDialog::eventFilter(watched, event);
}

// Codes 2, 3 and 4 give six, three and one months; code 1 and a missing code both give twelve.
// With today at 15 May, code 3 puts the start at 15 February. The end date is left alone.
void DownloadWindow::autoPickChosen() {
  const int code = autoPickList_->currentData().toInt();
  const int months = code == 2 ? 6 : code == 3 ? 3 : code == 4 ? 1 : 12;
  fromDate_->setDate(qdateOf(monthsBefore(today(), months)));
}

// The lists selected become the daily ones; with none selected the daily ones stay.
void DownloadWindow::storeSelectedLists() {
  // The names are joined by a semicolon without a space, the form kept in the settings: A and C
  // selected give "A;C". This changes the settings in memory only; the callers write them.
  std::string names;
  for (int i = 0; i < incList_->count(); ++i) {
    if (!incList_->item(i)->isSelected()) continue;
    if (!names.empty()) names += ';';
    names += incList_->item(i)->text().toStdString();
  }
  if (names.empty()) return;
  hooks_.config->autoDownloadLists = names;
  showAutoDownloadLists();
}

// A click on the check box also takes over the selected lists. Both changes are made before
// writeConfig, so one write saves them together.
void DownloadWindow::autoDownloadEnabledClick() {
  hooks_.config->enableAutoDownload = autoDownloadEnabled_->isChecked();
  storeSelectedLists();
  if (hooks_.writeConfig) hooks_.writeConfig();
}

// A value counts days, so a time of day lies from 0 up to but not including 1: noon is 0.5 and
// passes, while a typed date has whole days and is refused. A refused text changes no setting.
void DownloadWindow::downloadTimeChange() {
  const std::optional<DateTime> typed = parseDateTime(downloadTime_->text().toStdString());
  if (!typed || *typed < 0 || *typed >= 1) {
    // Not a time of day: the box shows the stored time again and the status bar says why.
    panel1_->setText(qs("Not a time of day: " + downloadTime_->text().toStdString()));
    showDownloadTime();
    return;
  }
  // Only the parts within the day are compared, so whole days in the stored value do not count as
  // a change.
  const bool changed = timeOfDay(*typed) != timeOfDay(hooks_.config->downloadTime);
  if (changed) hooks_.config->downloadTime = timeOfDay(*typed);
  // The box is rewritten even when the time is the same, so a typed "16:00" turns into "4:00 PM".
  showDownloadTime();
  if (!changed) return;  // left the box without a new time
  storeSelectedLists();
  if (hooks_.writeConfig) hooks_.writeConfig();
}

bool DownloadWindow::running() const { return runner_->running(); }

// Called by the run controller at changes of its state; just one of the two buttons can be pressed
// at a time.
void DownloadWindow::setRunning(bool running) {
  downloadBtn_->setEnabled(!running);
  cancelBtn_->setEnabled(running);
}

void DownloadWindow::resetStatus() {
  panel1_->setText("Ready");
  panel2_->clear();
}

namespace {

// The work of a run on the run's thread: each list in turn; the symbol being fetched, the
// failures and each list's summary shown through queued calls.
struct RunWidgets {
  // The context of the queued calls: they run in this object's thread, and those still waiting
  // when it is destroyed are dropped.
  QObject* window;
  QLabel* panel1;
  QLabel* panel2;
  QPlainTextEdit* report;
};

// Returns without waiting for the window. The function runs later, so it has to own what it shows;
// the callers capture finished texts by value and never a reference to a callback's argument.
void showLater(QObject* window, std::function<void()> show) {
  QMetaObject::invokeMethod(window, std::move(show), Qt::QueuedConnection);
}

// Sets only what both kinds of download share. downloadWork adds the log, the client and the
// callbacks, and AutoDownload turns on update.
ListDownloadRequest listsRequest(std::vector<std::string> lists, Date from, Date to, bool skipExisting) {
  ListDownloadRequest request;
  request.lists = std::move(lists);
  request.from = from;
  request.to = to;
  request.skipExisting = skipExisting;
  return request;
}

// The request's reports go to the window's widgets through queued calls; scheduled: each list
// is named in panel 1 as it starts.
std::function<void(const RunOptions&)> downloadWork(RunWidgets ui, const DownloadHooks& hooks,
                                                    const std::shared_ptr<const Config>& config,
                                                    ListDownloadRequest request, bool scheduled,
                                                    const std::shared_ptr<ListDownloadResult>& result) {
  // The log and the stock data store are passed on as plain pointers, so both have to outlive the
  // run.
  request.log = hooks.log;
  request.makeHttpClient = hooks.makeHttpClient;
  request.companyNames = hooks.stockData;
  request.symbolStarted = [ui](const std::string& symbol, int i, int count) {
    // The index counts from 0: i = 0 with a count of 12 reads "(1 of 12)".
    const QString text = qs(symbol + " (" + std::to_string(i + 1) + " of " + std::to_string(count) + ")");
    showLater(ui.window, [panel2 = ui.panel2, text] { panel2->setText(text); });
  };
  request.symbolFailed = [ui](const std::string& line) {
    showLater(ui.window, [report = ui.report, line = qs(line)] { report->appendPlainText(line); });
  };
  if (scheduled)
    request.listStarted = [ui](const std::string& name) {
      showLater(ui.window, [panel1 = ui.panel1, text = qs("Automatically Downloading WatchList " + name)] {
        panel1->setText(text);
      });
    };
  request.listDone = [ui](const std::string& name, const std::string& summary) {
    showLater(ui.window, [report = ui.report, line = qs(name + ": " + summary)] { report->appendPlainText(line); });
  };
  // The copies captured here keep the settings and the result alive until the run is over. The
  // result is assigned only when downloadLists returns; if that throws, it keeps its initial
  // values, which is why the closing functions look at the error text as well.
  return [=](const RunOptions& options) { *result = downloadLists(*config, request, options.cancel); };
}

// The list a download by hand fetches: the current item when it is selected, else the first
// selected; null when none is (a current item stays after its selection is cleared).
QListWidgetItem* chosenList(QListWidget* list) {
  if (QListWidgetItem* current = list->currentItem(); current && current->isSelected()) return current;
  const QList<QListWidgetItem*> selected = list->selectedItems();
  return selected.isEmpty() ? nullptr : selected.front();
}

}  // namespace

void DownloadWindow::downloadBtnClick() {
  if (running()) return;
  QListWidgetItem* current = chosenList(incList_);
  if (!current) {
    hooks_.prompter->error(kTitle, "Please select an inc list first");
    resetStatus();
    return;
  }
  const std::string name = current->text().toStdString();
  logTo(hooks_.log, LogKind::Information, "Downloading WatchList : " + name);
  panel1_->setText(qs("Downloading WatchList " + name));
  downloadReport_->clear();
  auto result = std::make_shared<ListDownloadResult>();
  // A copy, so settings changed in the window during the run do not reach it.
  auto config = std::make_shared<const Config>(*hooks_.config);
  // Taken at the start: a run that goes on past midnight counts for the day it began.
  const Date day = today();
  runner_->start({},
                 downloadWork({this, panel1_, panel2_, downloadReport_}, hooks_, config,
                              listsRequest({name}, dateOf(fromDate_->date()), dateOf(toDate_->date()),
                                           existingFileCheck_->isChecked()),
                              false, result),
                 [this, name, day, result](const std::string& error) {
                   // Comes first and for every outcome, because a cancelled or failed run may have
                   // stored names too.
                   if (hooks_.runDone) hooks_.runDone();
                   if (!error.empty()) {
                     hooks_.prompter->error(kTitle, error);
                   } else if (result->cancelled) {
                     logTo(hooks_.log, LogKind::Information, "Cancelled Downloading WatchList : " + name);
                     panel1_->setText("Cancelled");
                     panel2_->setText(qs(result->summary));
                     // Leaves before resetStatus, so that "Cancelled" and the summary stay in the
                     // panels; the other outcomes go back to "Ready".
                     return;
                   } else {
                     // Some success is enough: if 40 of 50 symbols were fetched, the day shown
                     // moves on although the error box still follows.
                     if (result->counts.fetched > 0) {
                       memory_->lastCompleted = day;
                       showLastDownload();
                     }
                     if (result->ok) {
                       hooks_.prompter->inform(kTitle, "Inc List Successfully download");
                       logTo(hooks_.log, LogKind::Information, "Done Downloading WatchList : " + name);
                     } else {
                       hooks_.prompter->error(kTitle, "Error downloading inc list - " + result->downloadLog);
                       logTo(hooks_.log, LogKind::Information, "Error Downloading WatchList : " + name);
                     }
                   }
                   resetStatus();
                 });
}

void DownloadWindow::AutoDownload() {
  if (running()) return;
  const std::vector<std::string> lists = autoDownloadListNames(*hooks_.config);
  if (lists.empty()) {
    // One entry a day is enough, however often the download is tried without lists.
    if (noListsLogged_ != today()) logTo(hooks_.log, LogKind::Information, kNoListsMessage);
    noListsLogged_ = today();
    return;
  }
  downloadBtn_->setEnabled(false);
  downloadReport_->clear();
  const Date day = today();
  auto result = std::make_shared<ListDownloadResult>();
  auto config = std::make_shared<const Config>(*hooks_.config);
  runner_->start({},
                 downloadWork(
                     {this, panel1_, panel2_, downloadReport_}, hooks_, config,
                     [&] {
                       // Only the new days: a day's run moves a day of prices per symbol.
                       ListDownloadRequest request = listsRequest(lists, monthsBefore(day, 12), day, false);
                       request.update = true;
                       return request;
                     }(),
                     true, result),
                 [this, day, result, lists](const std::string& error) {
                   if (hooks_.runDone) hooks_.runDone();
                   // The error goes to the log and not to a message box, which would hold up a run
                   // nobody is watching.
                   if (!error.empty()) logTo(hooks_.log, LogKind::Error, error);
                   // The day is recorded whatever the run fetched, so a day offline does not start
                   // a run every minute; the further tries are few and spaced.
                   hooks_.config->downloadDate = toDateTime(day);
                   // Written after the day is set, so the saved settings carry it. This holds for
                   // a cancelled run too, which the schedule therefore does not simply start again
                   // a minute later.
                   if (hooks_.writeConfig) hooks_.writeConfig();
                   showLastDownload();
                   resetStatus();
                   // True only for a run that was not cancelled, fetched no symbol and failed.
                   // Nothing fetched with ok set gives false, and so do five symbols fetched among
                   // failures; neither leads to the message about a further try.
                   const bool nothing =
                       !result->cancelled && result->counts.fetched == 0 && (!result->ok || !error.empty());
                   // Called after each outcome, not just a failed one, so the plan for further
                   // tries also learns of a run that needs none.
                   memory_->retry.planAfter(hooks_.now ? hooks_.now() : currentDateTime(), nothing);
                   if (result->cancelled) {
                     panel1_->setText("Cancelled");
                     panel2_->setText(qs(result->summary));
                     return;
                   }
                   if (!nothing) {
                     // Passes on the lists the run started with, not those in the settings by now,
                     // which may have changed meanwhile.
                     if (hooks_.dailyDownloadDone && result->counts.fetched > 0) hooks_.dailyDownloadDone(lists);
                     return;
                   }
                   logTo(hooks_.log, LogKind::Information, "The daily download fetched nothing");
                   // Has to follow both resetStatus, which would overwrite the panel, and
                   // planAfter, which settles what the status says.
                   panel1_->setText(qs(memory_->retry.status()));
                   downloadReport_->appendPlainText(qs(memory_->retry.status()));
                 });
}

void DownloadWindow::closeEvent(QCloseEvent* event) {
  // The run is stopped before the window closes, since a window opened by the schedule is deleted
  // on closing.
  runner_->stop();
  QDialog::closeEvent(event);
}

// ---- the schedule ----

DownloadSchedule::DownloadSchedule(DownloadHooks hooks, QWidget* mainWindow)
    : QObject(mainWindow), hooks_(std::move(hooks)), mainWindow_(mainWindow), timer_(new QTimer(this)) {
  // Made before any window exists, so each window gets the same memory with its copy of the hooks.
  // A memory of the window's own would be lost when it closes.
  if (!hooks_.memory) hooks_.memory = std::make_shared<DownloadMemory>();
  timer_->setObjectName("downloadTimer");
  // In milliseconds. The first tick comes one minute after the start, not at once.
  timer_->setInterval(60000);
  connect(timer_, &QTimer::timeout, this, [this] { tick(); });
  timer_->start();
}

// The window belongs to the main window and may be gone already, closed or deleted with its
// parent. The pointer is then null and the delete does nothing.
DownloadSchedule::~DownloadSchedule() { delete window_.data(); }

DownloadWindow* DownloadSchedule::openWindow() {
  // The pointer turns null when a closed window is deleted, so the next opening builds a new one
  // that reads the settings afresh.
  if (!window_) {
    window_ = new DownloadWindow(hooks_, mainWindow_);
    window_->setAttribute(Qt::WA_DeleteOnClose);
  }
  return window_;
}

void DownloadSchedule::showDownloader() {
  // A visible window is already open, perhaps shown by tick without being modal, so it is only
  // brought forward and exec is not entered again.
  if (window_ && window_->isVisible()) {
    window_->raise();
    window_->activateWindow();
    return;
  }
  openWindow()->exec();
}

void DownloadSchedule::tick() {
  const Config& c = *hooks_.config;
  const DateTime now = hooks_.now ? hooks_.now() : currentDateTime();
  const Date today = datePart(now);
  if (!c.enableAutoDownload) return;
  // Once a run has recorded the day, the daily download is no longer due, and only a planned
  // further try can start another run on that day.
  if (!dailyDownloadDue(c, now) && !hooks_.memory->retry.due(now)) return;
  if (window_ && window_->running()) return;
  // Checked before openWindow, so that no window appears just to find that there is nothing to
  // download. The day kept in noListsLogged_ turns the ticks of a whole day into one log entry.
  if (autoDownloadListNames(c).empty()) {
    if (noListsLogged_ != today) logTo(hooks_.log, LogKind::Information, kNoListsMessage);
    noListsLogged_ = today;
    return;
  }
  // Another modal window: this window could not be shown beside it; the next tick tries again.
  if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window_) return;
  // Also reached when the downloader itself is the modal window, opened from the menu; the daily
  // run then starts in it. Unlike exec, show returns at once, so the download begins within the
  // same tick.
  DownloadWindow* window = openWindow();
  if (!window->isVisible()) window->show();
  window->AutoDownload();
}

// ---- import ----

std::vector<std::string> importPriceFilesDialog(const Config& config, Prompter& prompter, EventLog* log) {
  // Asked before the file dialog, so the user does not choose files that have nowhere to go.
  if (config.stockFilePath.empty()) {
    prompter.error("Error", "Please set a default path before using this feature");
    return {};
  }
  const std::vector<std::string> files =
      prompter.openFiles("Import Price Files", "Price files (*.csv *.txt);;All files (*)");
  if (files.empty()) return {};
  // The folder is prepared only after files were chosen, so a cancelled dialog creates none.
  if (auto why = prepareLibraryFolder(config, LibraryFolder::Stock, FolderUse::Write)) {
    prompter.error("Import Price Files", "The price files cannot be imported: " + *why);
    return {};
  }
  // Without an answer nothing is imported. The choices hold for all the files picked, not for each
  // one separately.
  const auto choices = prompter.askImportChoices("Import Price Files", static_cast<int>(files.size()));
  if (!choices) return {};
  ImportOptions options;
  options.replace = choices->replace;
  options.decimalMark = choices->decimalMark;
  // The report folder is set only if it exists; otherwise the default of ImportOptions stays.
  if (!config.incFilePath.empty() && fileExists(config.incFilePath)) options.reportFolder = config.incFilePath;
  std::vector<std::string> symbols;
  std::string imported, refused;
  std::vector<std::filesystem::path> reports;
  for (const std::string& file : files) {
    // One file can give several results, and each is judged by itself: if A succeeds and B is
    // refused, A is among the returned symbols and B goes under "Refused".
    for (const ImportResult& r : importPriceFile(file, config.stockFilePath, options)) {
      if (r.ok) {
        symbols.push_back(r.symbol);
        imported += importReportText(r);
      } else {
        refused += importReportText(r);
        if (r.decimalMarkOpen) refused += "  choose the decimal mark in the import's box\n";
        logTo(log, LogKind::Error, "Import refused: " + r.error);
      }
      if (!r.report.empty()) reports.push_back(r.report);
    }
  }
  // What was imported comes first. With "A\n" imported and "B\n" refused the text is
  // "A\n\nRefused\nB\n"; when nothing was imported it begins with "Refused".
  const std::string text =
      refused.empty() ? imported : (imported.empty() ? "" : imported + "\n") + "Refused\n" + refused;
  // With reports this question takes the place of both message boxes below, even if some files
  // were refused.
  if (!reports.empty()) {
    // The message names a few rows; the rest are in the report, which the user may open.
    if (prompter.confirm("Import Price Files", text + "\nOpen the list of every row left out?"))
      for (const auto& report : reports) {
        std::string why;
        // A report that cannot be opened is announced, and the loop goes on to the next one.
        if (!openInTextEditor(report, &why)) prompter.error("Import Price Files", why);
      }
  } else if (refused.empty()) {
    prompter.inform("Import Price Files", text);
  } else {
    prompter.error("Import Price Files", text);
  }
  // In the order of import; a symbol found in two files appears twice.
  return symbols;
}

}  // namespace zv
