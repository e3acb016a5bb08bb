// MainFrm: the main window. It owns the settings, the context of the stock on screen, the
// watch-list and symbol lists, the chart, the information panel and the secondary windows.
#pragma once
#include <QMainWindow>
#include <QPointer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/analysis_context.h"
#include "desktop/backtest_window.h"
#include "app/navigation.h"
#include "desktop/progress_window.h"
#include "app/prompter.h"
#include "app/scans.h"
#include "platform/debug_log.h"
#include "platform/settings_store.h"
#include "settings/config.h"
#include "testing/sweep.h"

class QActionGroup;
class QComboBox;
class QLabel;
class QListWidget;
class QTabWidget;

namespace zv {

class BatchTestWindow;
class DownloadSchedule;
class ChartWidget;
class InfoPanelWidget;
class ListRunController;
class LiveTradingWindow;

struct MainFrmOptions {
  std::filesystem::path settingsFile;  // empty: the user's settings file
  std::filesystem::path debugLogFile;  // empty: the user's debug log
  Prompter* prompter = nullptr;        // null: message boxes and input boxes over the window
  std::function<void()> endProgram;    // null: leave the event loop at once
};

class MainFrm : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainFrm(QWidget* parent = nullptr);
  explicit MainFrm(MainFrmOptions options, QWidget* parent = nullptr);
  ~MainFrm() override;

  // The one settings object; the context below reads it.
  Config configData;
  int currentHotListPos = 0;  // the step keys' cursor in the symbol list
  std::string incFile;        // the watch list last opened by name (key F)
  SweepRanges sweepRanges;    // of the batch back-test and the live scan; the key R sets the RS days
  std::string scanResults;    // the symbols the last scan found, each + CR LF

  // Shows the progress window without blocking: prefix + stock + suffix.
  void showMessage(const std::string& stock, const std::string& prefix, const std::string& suffix);
  void ShowView();
  void UpdateLights();
  void RefreshIncList();
  void UpdateView();

  // The character-key handler (fed by the application's key events while this window is active).
  void handleKey(char32_t key);

  // A command of the Scans menu: the scan over HotList, the save dialog, RefreshIncList.
  void runScan(ScanKind kind);
  // "&BackTest WatchList" and the key B; the key D. Nothing when HotList is empty.
  void showBatchTest();
  void showLiveTrading();

  // The long commands over HotList run one at a time on the run controller, each on data of its
  // own; meanwhile the commands that would read a stock are disabled. work runs on the run's
  // thread; progress (stock i of count) and finished (error: what work threw) on this thread.
  // Draws every stock on the chart when the setting enableGraphUpdate is on. False while
  // another run goes.
  bool startListRun(std::function<void(const RunOptions& options)> work, std::function<void(int i, int count)> progress,
                    std::function<void(const std::string& error)> finished);
  bool runInProgress() const;
  void cancelListRun();

  std::vector<std::string> hotListSymbols() const;
  const IndexSeries& indexSeries() const { return index_; }
  Prompter& prompter() { return *prompter_; }

  AnalysisContext& context() { return ctx_; }
  bool dataLoaded() const { return dataLoaded_; }
  BackTestWindow* backTestForm() const { return backTestForm_; }  // null until first used
  ProgressWindow* progressWindow() const { return progressWindow_; }
  BatchTestWindow* batchTestForm() const;
  LiveTradingWindow* liveTradingForm() const;
  ChartWidget* chart() const { return chart_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildWindow();
  void buildMenus();
  void startUp();
  void applyStoredSize();

  void watchListSelected();
  void symbolSelected(int row);
  void selectFirstSymbol();
  bool fillHotList(const std::filesystem::path& file);
  bool openStock(const std::string& symbol);
  void jump();
  void chooseView(int view);
  void openListByName();
  void stepSymbol(bool forward);
  void runBackTest(bool live);
  void editCurrentWatchList();
  bool saveSettings();
  void endProgram();
  void setStatusMessage(const std::string& text);
  ProgressWindow* shownProgressWindow();
  void setRunning(bool running);
  void saveScanResultAs(const std::string& name);

  IndexSeries index_;
  AnalysisContext ctx_;
  MainFrmOptions options_;
  std::unique_ptr<Prompter> ownPrompter_;
  Prompter* prompter_ = nullptr;
  DebugLog log_;
  std::unique_ptr<IniSettingsStore> store_;
  bool dataLoaded_ = false;

  QComboBox* incListBox_ = nullptr;
  QListWidget* hotList_ = nullptr;
  QTabWidget* stockInfo_ = nullptr;
  ChartWidget* chart_ = nullptr;
  InfoPanelWidget* infoBox_ = nullptr;
  QLabel* statusPanel1_ = nullptr;
  QLabel* statusPanel2_ = nullptr;
  QLabel* statusMessage_ = nullptr;
  QActionGroup* viewActions_ = nullptr;
  QPointer<BackTestWindow> backTestForm_;
  QPointer<ProgressWindow> progressWindow_;
  template <class Window>
  void showTestWindow(QPointer<Window>& window);
  QPointer<BatchTestWindow> batchTestForm_;
  QPointer<LiveTradingWindow> liveTradingForm_;
  ListRunController* runner_ = nullptr;
  DownloadSchedule* downloads_ = nullptr;  // downloadTimer and the downloader window
  std::vector<QAction*> stockActions_;  // the menu commands that read a stock

  const QEvent* lastKeyEvent_ = nullptr;
  QPointer<QWidget> lastKeyReceiver_;
};

}  // namespace zv
