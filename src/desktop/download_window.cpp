#include "desktop/download_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMetaObject>
#include <QPushButton>
#include <QStatusBar>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "app/prompter.h"
#include "common/symbol.h"
#include "common/text_forms.h"
#include "desktop/run_controller_qt.h"
#include "download/price_download.h"
#include "download/price_import.h"
#include "settings/config.h"
#include "watchlists/watch_list.h"

namespace zv {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

const QDate kSerialZero(1899, 12, 30);
QDate qdateOf(Date d) { return kSerialZero.addDays(d.serial); }
Date dateOf(const QDate& d) { return Date{static_cast<int32_t>(kSerialZero.daysTo(d))}; }

double timeOfDay(DateTime t) {
  const double fraction = std::fabs(t - std::trunc(t));
  return std::round(fraction * 86400.0) / 86400.0;
}

constexpr const char* kTitle = "Downloader";
const Date kNeverDownloaded = dateFromYmd(2000, 1, 1);
constexpr const char* kNoListsMessage =
    "The daily download has no watch lists: select them in the Downloader window and change a setting of the "
    "daily download, or download one of them by hand";

// What a run over one or more watch lists leaves for the window.
struct RunResult {
  bool ok = true;
  bool cancelled = false;
  int fetched = 0;
  std::string downloadLog;
};

void logTo(EventLog* log, LogKind kind, const std::string& text) {
  if (log) log->logEvent(kind, text);
}

}  // namespace

std::vector<std::string> autoDownloadListNames(const Config& config) {
  std::vector<std::string> names;
  size_t from = 0;
  const std::string& text = config.autoDownloadLists;
  while (from <= text.size()) {
    size_t semi = text.find(';', from);
    if (semi == std::string::npos) semi = text.size();
    std::string name = cleanWatchListLine(std::string_view(text).substr(from, semi - from));
    if (!name.empty()) names.push_back(std::move(name));
    from = semi + 1;
  }
  return names;
}

DownloadWindow::DownloadWindow(DownloadHooks hooks, QWidget* parent) : QDialog(parent), hooks_(std::move(hooks)) {
  setObjectName("downloadFrm");
  setWindowTitle(kTitle);
  runner_ = new ListRunController(this);
  runner_->runningChanged = [this](bool running) { setRunning(running); };
  buildWindow();
  load();
}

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
  buttons->addWidget(downloadBtn_);
  buttons->addWidget(cancelBtn_);
  right->addLayout(buttons);

  auto* frame3 = new QGroupBox(this);
  frame3->setObjectName("Frame3");
  auto* schedule = new QGridLayout(frame3);
  autoDownloadEnabled_ = new QCheckBox("Enable Automatic Downloading ", frame3);
  autoDownloadEnabled_->setObjectName("autoDownloadEnabled");
  downloadTime_ = new QTimeEdit(frame3);
  downloadTime_->setObjectName("downloadTime");
  downloadTime_->setDisplayFormat("h:mm AP");
  downloadDate_ = new QLabel("Data last downloaded on : ", frame3);
  downloadDate_->setObjectName("downloadDate");
  schedule->addWidget(autoDownloadEnabled_, 0, 0, 1, 2);
  schedule->addWidget(new QLabel("Automatically Download Data At", frame3), 1, 0);
  schedule->addWidget(downloadTime_, 1, 1);
  schedule->addWidget(downloadDate_, 2, 0, 1, 2);
  right->addWidget(frame3);
  right->addStretch(1);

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

  connect(autoPickList_, &QComboBox::activated, this, [this](int) { autoPickChosen(); });
  connect(downloadBtn_, &QPushButton::clicked, this, [this] { downloadBtnClick(); });
  connect(cancelBtn_, &QPushButton::clicked, this, [this] { runner_->cancel(); });
  connect(autoDownloadEnabled_, &QCheckBox::clicked, this, [this] { autoDownloadEnabledClick(); });
  connect(downloadTime_, &QTimeEdit::timeChanged, this, [this] { downloadTimeChange(); });
}

Date DownloadWindow::today() const { return datePart(hooks_.now ? hooks_.now() : currentDateTime()); }

void DownloadWindow::load() {
  const Config& c = *hooks_.config;
  autoPickList_->setCurrentIndex(0);
  autoPickChosen();
  toDate_->setDate(qdateOf(today()));
  incList_->clear();
  if (!c.IncFilePath.empty())
    for (const std::string& name : watchListCatalogue(c.IncFilePath)) incList_->addItem(qs(name));
  {
    const QSignalBlocker block(downloadTime_);
    downloadTime_->setTime(QTime(0, 0).addSecs(static_cast<int>(std::lround(timeOfDay(c.downloadTime) * 86400))));
  }
  showLastDownload();
  autoDownloadEnabled_->setChecked(c.enableAutoDownload);
  panel1_->setText("Ready");
  panel2_->clear();
}

void DownloadWindow::showLastDownload() {
  const Date last = datePart(hooks_.config->downloadDate);
  downloadDate_->setText(qs(std::string(" Data last downloaded on : ") + "\r\n" +
                            (last == kNeverDownloaded ? std::string("Unknown") : formatShortDate(last))));
}

bool DownloadWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == autoPickList_ && event->type() == QEvent::FocusOut) autoPickChosen();
  return QDialog::eventFilter(watched, event);
}

void DownloadWindow::autoPickChosen() {
  const int code = autoPickList_->currentData().toInt();
  const int months = code == 2 ? 6 : code == 3 ? 3 : code == 4 ? 1 : 12;
  fromDate_->setDate(qdateOf(monthsBefore(today(), months)));
}

void DownloadWindow::storeSelectedLists() {
  std::string names;
  for (int i = 0; i < incList_->count(); ++i) {
    if (!incList_->item(i)->isSelected()) continue;
    if (!names.empty()) names += ';';
    names += incList_->item(i)->text().toStdString();
  }
  hooks_.config->autoDownloadLists = names;
}

void DownloadWindow::autoDownloadEnabledClick() {
  hooks_.config->enableAutoDownload = autoDownloadEnabled_->isChecked();
  storeSelectedLists();
  if (hooks_.writeConfig) hooks_.writeConfig();
}

void DownloadWindow::downloadTimeChange() {
  const QTime t = downloadTime_->time();
  hooks_.config->downloadTime = (t.hour() * 3600 + t.minute() * 60 + t.second()) / 86400.0;
  storeSelectedLists();
  if (hooks_.writeConfig) hooks_.writeConfig();
}

bool DownloadWindow::running() const { return runner_->running(); }

void DownloadWindow::setRunning(bool running) {
  downloadBtn_->setEnabled(!running);
  cancelBtn_->setEnabled(running);
}

void DownloadWindow::resetStatus() {
  panel1_->setText("Ready");
  panel2_->clear();
}

namespace {

// The work of a run on the run's thread: each list in turn, the symbol being fetched and the
// list shown through queued calls.
std::function<void(const RunOptions&)> downloadWork(QObject* window, QLabel* panel1, QLabel* panel2,
                                                    DownloadHooks hooks, std::shared_ptr<const Config> config,
                                                    std::vector<std::string> lists, Date from, Date to, bool skip,
                                                    bool scheduled, std::shared_ptr<RunResult> result) {
  return [=](const RunOptions& options) {
    auto http = hooks.makeHttpClient ? hooks.makeHttpClient() : makeCurlHttpClient();
    DownloaderOptions downloadOptions;
    downloadOptions.cancel = options.cancel;
    downloadOptions.onSymbol = [window, panel2](const std::string& symbol, int, int) {
      QMetaObject::invokeMethod(
          window, [panel2, text = qs(symbol)] { panel2->setText(text); }, Qt::QueuedConnection);
    };
    Downloader downloader(*config, *http, hooks.log, downloadOptions);
    for (const std::string& name : lists) {
      if (options.cancel && options.cancel->load()) {
        result->cancelled = true;
        break;
      }
      if (scheduled)
        QMetaObject::invokeMethod(
            window, [panel1, text = qs("Automatically Downloading WatchList " + name)] { panel1->setText(text); },
            Qt::QueuedConnection);
      const bool ok = downloader.DownloadWatchList(watchListPath(config->IncFilePath, name), from, to, skip);
      result->ok = result->ok && ok;
      result->cancelled = result->cancelled || downloader.cancelled;
      result->fetched += downloader.counts.fetched;
      result->downloadLog += downloader.downloadLog;
    }
  };
}

}  // namespace

void DownloadWindow::downloadBtnClick() {
  if (running()) return;
  QListWidgetItem* current = incList_->currentItem();
  if (!current) {
    hooks_.prompter->error(kTitle, "Please select an inc list first");
    resetStatus();
    return;
  }
  const std::string name = current->text().toStdString();
  logTo(hooks_.log, LogKind::Information, "Downloading WatchList : " + name);
  panel1_->setText(qs("Downloading WatchList " + name));
  storeSelectedLists();
  if (hooks_.writeConfig) hooks_.writeConfig();
  auto result = std::make_shared<RunResult>();
  auto config = std::make_shared<const Config>(*hooks_.config);
  runner_->start({},
                 downloadWork(this, panel1_, panel2_, hooks_, config, {name}, dateOf(fromDate_->date()),
                              dateOf(toDate_->date()), existingFileCheck_->isChecked(), false, result),
                 [this, name, result](const std::string& error) {
                   if (!error.empty()) {
                     hooks_.prompter->error(kTitle, error);
                   } else if (result->cancelled) {
                     logTo(hooks_.log, LogKind::Information, "Cancelled Downloading WatchList : " + name);
                   } else if (result->ok) {
                     hooks_.prompter->inform(kTitle, "Inc List Successfully download");
                     logTo(hooks_.log, LogKind::Information, "Done Downloading WatchList : " + name);
                   } else {
                     hooks_.prompter->error(kTitle, "Error downloading inc list - " + result->downloadLog);
                     logTo(hooks_.log, LogKind::Information, "Error Downloading WatchList : " + name);
                   }
                   resetStatus();
                 });
}

void DownloadWindow::AutoDownload() {
  if (running()) return;
  const std::vector<std::string> lists = autoDownloadListNames(*hooks_.config);
  if (lists.empty()) {
    if (noListsLogged_ != today()) logTo(hooks_.log, LogKind::Information, kNoListsMessage);
    noListsLogged_ = today();
    return;
  }
  downloadBtn_->setEnabled(false);
  const Date day = today();
  auto result = std::make_shared<RunResult>();
  auto config = std::make_shared<const Config>(*hooks_.config);
  runner_->start(
      {}, downloadWork(this, panel1_, panel2_, hooks_, config, lists, monthsBefore(day, 12), day, false, true, result),
      [this, day, result](const std::string& error) {
        if (!error.empty()) logTo(hooks_.log, LogKind::Error, error);
        // A run that fetched nothing leaves the day open for the next tick.
        if (result->fetched > 0) {
          hooks_.config->downloadDate = toDateTime(day);
          if (hooks_.writeConfig) hooks_.writeConfig();
          showLastDownload();
        } else {
          logTo(hooks_.log, LogKind::Information, "The daily download fetched nothing");
        }
        resetStatus();
      });
}

void DownloadWindow::closeEvent(QCloseEvent* event) {
  runner_->stop();
  QDialog::closeEvent(event);
}

// ---- the schedule ----

DownloadSchedule::DownloadSchedule(DownloadHooks hooks, QWidget* mainWindow)
    : QObject(mainWindow), hooks_(std::move(hooks)), mainWindow_(mainWindow), timer_(new QTimer(this)) {
  timer_->setObjectName("downloadTimer");
  timer_->setInterval(60000);
  connect(timer_, &QTimer::timeout, this, [this] { tick(); });
  timer_->start();
}

DownloadSchedule::~DownloadSchedule() { delete window_.data(); }

DownloadWindow* DownloadSchedule::openWindow() {
  if (!window_) {
    window_ = new DownloadWindow(hooks_, mainWindow_);
    window_->setAttribute(Qt::WA_DeleteOnClose);
  }
  return window_;
}

void DownloadSchedule::showDownloader() {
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
  if (!(timeOfDay(now) > timeOfDay(c.downloadTime) && datePart(c.downloadDate) < today && c.enableAutoDownload)) return;
  if (window_ && window_->running()) return;
  if (autoDownloadListNames(c).empty()) {
    if (noListsLogged_ != today) logTo(hooks_.log, LogKind::Information, kNoListsMessage);
    noListsLogged_ = today;
    return;
  }
  // Another modal window: this window could not be shown beside it; the next tick tries again.
  if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window_) return;
  DownloadWindow* window = openWindow();
  if (!window->isVisible()) window->show();
  window->AutoDownload();
}

// ---- import ----

void importPriceFilesDialog(QWidget* parent, const Config& config, Prompter& prompter, EventLog* log) {
  if (config.StockFilePath.empty()) {
    prompter.error("Error", "Please set a default path before using this feature");
    return;
  }
  const QStringList files = QFileDialog::getOpenFileNames(parent, "Import Price Files", QString(),
                                                          "Price files (*.csv *.txt);;All files (*)");
  if (files.isEmpty()) return;
  std::string imported, refused;
  for (const QString& file : files) {
    const ImportResult r = importPriceFile(file.toStdString(), config.StockFilePath);
    if (r.ok) {
      imported += importReportText(r);
    } else {
      refused += importReportText(r);
      logTo(log, LogKind::Error, "Import refused: " + r.error);
    }
  }
  if (refused.empty())
    prompter.inform("Import Price Files", imported);
  else
    prompter.error("Import Price Files", (imported.empty() ? "" : imported + "\n") + "Refused\n" + refused);
}

}  // namespace zv
