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
#include "platform/http_client.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QListWidget;
class QPushButton;
class QTimeEdit;
class QTimer;

namespace zv {

struct Config;
class ListRunController;
class Prompter;

// What the downloader takes from the main window.
struct DownloadHooks {
  Config* config = nullptr;                                     // the one settings object
  std::function<bool()> writeConfig;                            // WriteConfig; null: nothing is saved
  EventLog* log = nullptr;                                      // the debug log
  Prompter* prompter = nullptr;                                 // the message boxes
  std::function<DateTime()> now;                                // null: the local clock
  std::function<std::unique_ptr<HttpClient>()> makeHttpClient;  // null: libcurl
};

class DownloadWindow : public QDialog {
 public:
  explicit DownloadWindow(DownloadHooks hooks, QWidget* parent = nullptr);
  ~DownloadWindow() override;

  // The scheduled download: the watch lists of the setting autoDownloadLists over the last
  // twelve months, nothing skipped; today's date recorded when anything was fetched.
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
  QTimeEdit* downloadTime() const { return downloadTime_; }
  QLabel* downloadDate() const { return downloadDate_; }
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
  QTimeEdit* downloadTime_ = nullptr;
  QLabel* downloadDate_ = nullptr;
  QLabel* panel1_ = nullptr;
  QLabel* panel2_ = nullptr;
  Date noListsLogged_{};  // the day the daily download last said it had no lists
};

// The watch lists of the setting autoDownloadLists (names joined by ";").
std::vector<std::string> autoDownloadListNames(const Config& config);

// The main window's downloadTimer (every 60 s from start-up) and the downloader window it and
// the menu entry open.
class DownloadSchedule : public QObject {
 public:
  DownloadSchedule(DownloadHooks hooks, QWidget* mainWindow);
  ~DownloadSchedule() override;  // ends the window and its run, which use the hooks

  // "&Downloader": the window shown modally, or brought to the front when the timer showed it.
  void showDownloader();
  // One tick: starts the daily download once a day after the set time. Does nothing while a
  // download runs or another window is modal; the next tick tries again.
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
