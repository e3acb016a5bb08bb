// MainFrm: the main window. It owns the session (the settings, the stores, the current list and
// stock), the context of the stock on screen, the chart, the information panel and the secondary
// windows, which it gives only what they use.
#pragma once
#include <QMainWindow>
#include <QPointer>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/overlay_sink.h"
#include "analysis/trade_sink.h"
#include "app/navigation.h"
#include "app/prompter.h"
#include "app/scans.h"
#include "app/session.h"
#include "chart/stock_run.h"
#include "desktop/backtest_window.h"
#include "desktop/list_run_host.h"
#include "desktop/progress_window.h"
#include "settings/config.h"
#include "watchlists/watch_list_change.h"

class QActionGroup;
class QTabWidget;

namespace zv {

class BatchTestWindow;
class TodaysSignalsShow;
class TodaysSignalsWindow;
struct TodaysSignals;
class DownloadSchedule;
class ChartWidget;
class InfoPanelWidget;
class ListFiguresFill;
class ListRuns;
class LiveTradingWindow;
class StartPageWidget;
class StatusPanels;
class WatchListPanel;

struct MainFrmOptions {
  std::filesystem::path settingsFile;   // empty: the user's settings file
  std::filesystem::path debugLogFile;   // empty: the user's debug log
  Prompter* prompter = nullptr;         // null: message boxes and input boxes over the window
  std::function<void()> endProgram;     // null: leave the event loop at once
  std::filesystem::path sampleLibrary;  // empty: the sample that came with the program
};

class MainFrm : public QMainWindow, public ListRunHost, private CommandTarget {
  Q_OBJECT
 public:
  explicit MainFrm(QWidget* parent = nullptr);
  explicit MainFrm(MainFrmOptions options, QWidget* parent = nullptr);
  ~MainFrm() override;

 public slots:
  // "&Import Price Files..." and "&Downloader"; also the start page's ways on.
  virtual void importPriceFiles();
  virtual void showDownloader();

 public:
  // The settings, the stores, the current list and stock: what lies below the windows.
  Session& session() override { return session_; }

  // Shows the progress window without blocking: prefix + stock + suffix.
  void showMessage(const std::string& stock, const std::string& prefix, const std::string& suffix);
  void ShowView();
  // Opens the trade's stock in the shortest view that reaches back to the day bought, with the
  // trade marked until another stock is opened.
  void showTrade(const Trade& trade) override;
  void UpdateLights();
  void RefreshIncList();
  // After the program wrote a watch list: the drop-down offers it at once, and the list and
  // stock chosen stay.
  void offerNewWatchLists() override;
  void UpdateView();

  // The character-key handler (fed by the application's key events while this window is active).
  void handleKey(char32_t key);
  // An arrow key on the chart: Left and Right scroll it a tenth of its days, Up and Down move the
  // symbol table's current row. False for another key.
  bool chartArrowKey(int key);
  // A command of the table, as its menu entry gives it; false once the program is ending.
  bool runCommand(Command command);

  // A command of the Scans menu: the scan over HotList, the save dialog, RefreshIncList.
  void runScan(ScanKind kind);
  // "&BackTest WatchList" and the key B; the key D. Nothing when HotList is empty.
  void showBatchTest();
  void showLiveTrading();

  // The company-database commands of the Tools menu (company_actions.cpp); the long ones run
  // on the run controller.
  void downloadCompanyData();
  void computeEPSRank();
  void computeRSRank();
  void importCompanyData();
  // A rank scan of the Scans menu: the scan over the database, the save dialog, RefreshIncList.
  void runRankScan(ScanKind kind);

  // The long commands over HotList run one at a time on the run controller, each on data of its
  // own; meanwhile the commands that would read a stock are disabled. work runs on the run's
  // thread; progress (stock i of count) and finished (error: what work threw) on this thread.
  // Shows the stocks on the chart as they are read when the setting enableGraphUpdate is on.
  // stocksDone: stocks 0 .. done - 1 have finished. False while another run goes.
  bool startListRun(std::function<void(const RunOptions& options)> work, std::function<void(int i, int count)> progress,
                    std::function<void(const std::string& error)> finished,
                    std::function<void(int done, int count)> stocksDone = {}) override;
  bool runInProgress() const override;
  void cancelListRun() override;

  // After the daily download (unless the setting signalsAfterDownload is off): the live scan over
  // its lists on the run controller, kept in the list folder and shown in "Today's Signals", with
  // one notice per list where the desktop can post one. A failure goes to the debug log.
  void scanTodaysSignals(const std::vector<std::string>& lists);
  // Trade > Today's Signals: the signals found today, read back from their file.
  void openTodaysSignals();
  TodaysSignalsWindow* todaysSignalsForm() const;  // null until a scan has shown it

  Prompter& prompter() override { return *prompter_; }

  StockRun& context() { return ctx_; }
  BackTestWindow* backTestForm() const { return backTestForm_; }  // null until first used
  ProgressWindow* progressWindow() const;
  BatchTestWindow* batchTestForm() const;
  LiveTradingWindow* liveTradingForm() const;
  ChartWidget* chart() const { return chart_; }
  StartPageWidget* startPage() const { return startPage_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildWindow();
  void buildMenus();
  void startUp();
  void applyStoredSize();

  // The watch lists of the list folder into the drop-down, the entry chosen selected (none
  // when there is no such entry), without reading a list.
  void fillIncListBox(const std::string& chosen);
  void watchListSelected();
  void symbolSelected(int row);
  bool fillHotList(const std::filesystem::path& file);
  void showHotList();  // the session's list into the symbol list, no row marked, its figures filled
  // The figures of the list shown filled anew (the company data changed).
  void fillListFigures();
  // Paints what a step through the lists and stocks left to show.
  void paint(const ShowStep& shown);
  void runBackTest(bool live);
  void editCurrentWatchList();
  // The watch-list commands of the Watch Lists menu (watch_list_actions.cpp): a new list, the
  // stock on screen added to a list or taken out of the current one.
  void newWatchList();
  void addToWatchList();
  void removeFromWatchList();
  // After an import: the symbols go into the current list, or into a new list "imported" when
  // there is none, and that list opens at the first of them.
  void addImportedStocks(const std::vector<std::string>& symbols);
  // Makes the change to the list name of the list folder: what it did, or nothing after saying
  // why it was refused.
  std::optional<std::string> changeList(const std::string& name, const WatchListChange& change);
  // Lists the watch lists anew and opens the list name at symbol (not in it or empty: at its
  // first stock).
  void openWatchList(const std::string& name, const std::string& symbol);
  // Reads the current list into HotList again; the stock on screen stays.
  void reloadHotList();
  // The symbol of the stock on screen, or of the one that could not be shown; empty when none.
  std::string shownSymbol() const;
  void showBooleanOperations();  // "&Boolean Operations": modal
  void showOptions();            // "&Options": modal
  bool saveSettings();
  // At the end of the program: a failed save offers Retry, Discard and Cancel; false on Cancel.
  bool saveSettingsBeforeEnd();
  void endProgram();
  void setStatusMessage(const std::string& text);
  // The status bar's two panels, of the stock on screen or the one that failed.
  void showStockStatus();
  void showWindowTitle();
  void showDayValues(int day);  // panel 2 while the mouse is over the chart
  ProgressWindow* shownProgressWindow();
  void setRunning(bool running);
  // A scan's result: how many stocks it found, the save dialog when there is something to save,
  // and the list saved shown (or the lists anew).
  void offerScanResult(const std::string& name);
  // Scans > Save Scan Results: the last scan's stocks offered again.
  void saveScanResults();
  // The start page, in place of the chart while the stock folder holds no price files.
  void buildStartPage();
  void updateStartPage();
  void openSampleLibrary();
  void openCompanyData();
  // Why there is no company database, in the status bar; the old complaint (before) goes once
  // there is one.
  void showCompanyDataMessage(const std::string& before);
  std::filesystem::path debugLogFile() const;
  void showCompanyInfo();
  bool startCompanyRun(const std::string& firstCaption, std::function<void(const RunOptions& options)> work,
                       std::function<void(int i, int count)> progress, std::function<void()> finished);

  // The handlers of the command table's rows.
  void onView(const CommandInfo& row) override;
  void onStep(const CommandInfo& row) override;
  void onJump(const CommandInfo& row) override;
  void onOpenList(const CommandInfo& row) override;
  void onRedraw(const CommandInfo& row) override;
  void onKeySetting(const CommandInfo& row) override;
  void onBackTest(const CommandInfo& row) override;
  void onBatchWindow(const CommandInfo& row) override;
  void onLiveWindow(const CommandInfo& row) override;
  void onQuit(const CommandInfo& row) override;
  void onZoom(const CommandInfo& row) override;
  void onScroll(const CommandInfo& row) override;
  void onChartToggle(const CommandInfo& row) override;
  void onImportPriceFiles(const CommandInfo& row) override;
  void onSaveChartPng(const CommandInfo& row) override;
  void onExit(const CommandInfo& row) override;
  void onScreener(const CommandInfo& row) override;
  void onDownloader(const CommandInfo& row) override;
  void onBooleanOperations(const CommandInfo& row) override;
  void onEditCurrentWatchList(const CommandInfo& row) override;
  void onNewWatchList(const CommandInfo& row) override;
  void onAddToWatchList(const CommandInfo& row) override;
  void onRemoveFromWatchList(const CommandInfo& row) override;
  void onTodaysSignals(const CommandInfo& row) override;
  void onScan(const CommandInfo& row) override;
  void onSaveScanResults(const CommandInfo& row) override;
  void onFitChartToView(const CommandInfo& row) override;
  void onDownloadCompanyData(const CommandInfo& row) override;
  void onComputeEPSRank(const CommandInfo& row) override;
  void onComputeRSRank(const CommandInfo& row) override;
  void onImportCompanyData(const CommandInfo& row) override;
  void onOptions(const CommandInfo& row) override;
  void onKeyboardHelp(const CommandInfo& row) override;
  void onAbout(const CommandInfo& row) override;
  bool ending_ = false;  // the command run has ended the program

  Session session_;
  StockRun ctx_;  // the stock on screen, over the session's settings and index
  MainFrmOptions options_;
  std::unique_ptr<Prompter> ownPrompter_;
  Prompter* prompter_ = nullptr;

  WatchListPanel* watchLists_ = nullptr;
  ListFiguresFill* figuresFill_ = nullptr;  // the symbol table's figures, filled on the run's threads
  std::unique_ptr<StatusPanels> status_;
  QTabWidget* stockInfo_ = nullptr;
  ChartWidget* chart_ = nullptr;
  InfoPanelWidget* infoBox_ = nullptr;
  QActionGroup* viewActions_ = nullptr;
  QAction* fitAction_ = nullptr;  // View > Fit Chart To View
  // The chart drawn again after a command changed its reading: a toggled setting, or the days shown.
  void redrawChart();
  void saveChartAsPng();
  QPointer<BackTestWindow> backTestForm_;
  template <class Window>
  void showTestWindow(QPointer<Window>& window);
  QPointer<BatchTestWindow> batchTestForm_;
  QPointer<LiveTradingWindow> liveTradingForm_;
  TodaysSignalsShow* todaysSignals_ = nullptr;
  ListRuns* runs_ = nullptr;               // the runs over the list, their progress window
  DownloadSchedule* downloads_ = nullptr;  // downloadTimer and the downloader window
  std::vector<QAction*> stockActions_;     // the menu commands that read a stock
  StartPageWidget* startPage_ = nullptr;
  std::string scanResultName_;  // the file name the last scan's save proposed
  // The overlays of the last back-test of the stock on screen, drawn again with every redraw.
  std::vector<std::function<void(OverlaySink&)>> backTestMarks_;

  const QEvent* lastKeyEvent_ = nullptr;
  QPointer<QWidget> lastKeyReceiver_;
};

}  // namespace zv
