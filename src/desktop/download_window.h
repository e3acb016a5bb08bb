// downloadFrm: the downloader window, where the user refreshes the price files of a watch list
// and sets up the daily download; and the schedule that the main window's downloadTimer drives.
#pragma once
#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/date.h"
#include "common/event_log.h"
#include "download/daily_retry.h"
#include "platform/http_client.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace zv {

struct Config;
class ListRunController;
class Prompter;
class StockDataStore;

// What outlives one opening of the window; the schedule keeps it for the whole run.
struct DownloadMemory {
  Date lastCompleted{};  // the day of the last download by hand that fetched something
  DailyRetry retry;      // the daily download's further tries
};

// What the downloader takes from the main window.
struct DownloadHooks {
  Config* config = nullptr;                                     // the one settings object
  std::function<bool()> writeConfig;                            // WriteConfig; null: nothing is saved
  EventLog* log = nullptr;                                      // the debug log
  Prompter* prompter = nullptr;                                 // the message boxes
  std::function<DateTime()> now;                                // null: the local clock
  std::function<std::unique_ptr<HttpClient>()> makeHttpClient;  // null: libcurl
  std::shared_ptr<DownloadMemory> memory;                       // null: the window keeps its own
  // Where the names the chart answers give are stored; null: nowhere.
  StockDataStore* stockData = nullptr;
  // After every run, which may have stored names; null: nothing follows.
  std::function<void()> runDone;
  // After a daily download that fetched something, with its lists; null: nothing follows.
  std::function<void(const std::vector<std::string>& lists)> dailyDownloadDone;
};

class DownloadWindow : public QDialog {
 public:
  explicit DownloadWindow(DownloadHooks hooks, QWidget* parent = nullptr);
  ~DownloadWindow() override;

  // The scheduled download: the watch lists of the setting autoDownloadLists over the last
  // twelve months, nothing skipped; today's date recorded at the end of the run. When nothing
  // could be fetched, a further try is planned (DailyRetry) and the status bar says when.
  void AutoDownload();
  bool running() const;

  QListWidget* incList() const { return incList_; }
  QComboBox* autoPickList() const { return autoPickList_; }
  QDateEdit* fromDate() const { return fromDate_; }
  QDateEdit* toDate() const { return toDate_; }
  QCheckBox* existingFileCheck() const { return existingFileCheck_; }
  QPushButton* downloadBtn() const { return downloadBtn_; }
  QPushButton* cancelBtn() const { return cancelBtn_; }
  QCheckBox* autoDownloadEnabled() const { return autoDownloadEnabled_; }
  // The time of day of the daily download, as typed ("4:00 PM", "16:00").
  QLineEdit* downloadTime() const { return downloadTime_; }
  QLabel* downloadDate() const { return downloadDate_; }
  QLabel* autoDownloadLists() const { return autoDownloadLists_; }
  // The failures of the last run with their reasons, then its summary.
  QPlainTextEdit* downloadReport() const { return downloadReport_; }
  QLabel* statusPanel1() const { return panel1_; }
  QLabel* statusPanel2() const { return panel2_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildWindow();
  void load();
  void autoPickChosen();
  void downloadBtnClick();
  void autoDownloadEnabledClick();
  void downloadTimeChange();
  void storeSelectedLists();
  void showLastDownload();
  void showDownloadTime();
  void showAutoDownloadLists();
  void setRunning(bool running);
  void resetStatus();
  Date today() const;

  DownloadHooks hooks_;
  ListRunController* runner_ = nullptr;
  QListWidget* incList_ = nullptr;
  QComboBox* autoPickList_ = nullptr;
  QDateEdit* fromDate_ = nullptr;
  QDateEdit* toDate_ = nullptr;
  QCheckBox* existingFileCheck_ = nullptr;
  QPushButton* downloadBtn_ = nullptr;
  QPushButton* cancelBtn_ = nullptr;
  QCheckBox* autoDownloadEnabled_ = nullptr;
  QLineEdit* downloadTime_ = nullptr;
  QLabel* downloadDate_ = nullptr;
  QLabel* autoDownloadLists_ = nullptr;
  QPlainTextEdit* downloadReport_ = nullptr;
  std::shared_ptr<DownloadMemory> memory_;
  QLabel* panel1_ = nullptr;
  QLabel* panel2_ = nullptr;
  Date noListsLogged_{};  // the day the daily download last said it had no lists
};

// The main window's downloadTimer (every 60 s from start-up) and the downloader window it and
// the menu entry open.
class DownloadSchedule : public QObject {
 public:
  DownloadSchedule(DownloadHooks hooks, QWidget* mainWindow);
  ~DownloadSchedule() override;  // ends the window and its run, which use the hooks

  // "&Downloader": the window shown modally, or brought to the front when the timer showed it.
  void showDownloader();
  // One tick: starts the daily download once a day after the set time, and its further tries
  // when one is due. Does nothing while a download runs or another window is modal; the next
  // tick tries again.
  void tick();
  DownloadWindow* window() const { return window_; }
  QTimer* downloadTimer() const { return timer_; }

 private:
  DownloadWindow* openWindow();

  DownloadHooks hooks_;
  QWidget* mainWindow_;
  QTimer* timer_;
  QPointer<DownloadWindow> window_;
  Date noListsLogged_{};
};

// "&Import Price Files...": a file dialog, then each file imported into the stock-file folder
// (made when missing); a message lists what was imported and what was refused. Returns the
// symbols imported.
std::vector<std::string> importPriceFilesDialog(const Config& config, Prompter& prompter, EventLog* log);

}  // namespace zv
