#include "desktop/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "analysis/backtest.h"
#include "app/first_start.h"
#include "app/key_settings.h"
#include "app/rank_scans.h"
#include "app/startup.h"
#include "app/window_size.h"
#include "backtest/backtest_stats.h"
#include "chart/chart.h"
#include "chart/view_window.h"
#include "common/symbol.h"
#include "common/text.h"
#include "common/text_forms.h"
#include "common/version.h"
#include "desktop/backtest_window.h"
#include "desktop/boolean_window.h"
#include "desktop/chart_widget.h"
#include "desktop/download_window.h"
#include "desktop/info_panel_widget.h"
#include "desktop/list_figures_fill.h"
#include "desktop/list_runs.h"
#include "desktop/options_dialog.h"
#include "desktop/progress_window.h"
#include "desktop/prompter_qt.h"
#include "desktop/screener_window.h"
#include "desktop/start_page_widget.h"
#include "desktop/status_panels.h"
#include "desktop/sweep_window.h"
#include "desktop/todays_signals_window.h"
#include "desktop/watch_list_panel.h"
#include "desktop/window_placement.h"
#include "platform/text_editor.h"
#include "watchlists/watch_list.h"

namespace zv {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// A box of Help over owner, its text selectable; monospace: in columns.
void openHelpBox(QWidget* owner, const char* name, const char* title, const std::string& text, bool monospace) {
  // Made on the heap and opened without blocking, so the function returns while the box is up;
  // WA_DeleteOnClose frees it.
  auto* box = new QMessageBox(QMessageBox::Information, title, qs(text), QMessageBox::Ok, owner);
  box->setObjectName(name);
  box->setAttribute(Qt::WA_DeleteOnClose);
  if (monospace) box->setStyleSheet("QLabel { font-family: monospace; }");
  box->setTextInteractionFlags(Qt::TextSelectableByMouse);
  box->open();
}

// The marks a back-test of the stock on screen leaves on its chart (stop levels, trades, the
// boxes it traded), kept to be drawn again with every redraw of that stock.
class BackTestMarkRecorder final : public OverlaySink {
 public:
  std::vector<std::function<void(OverlaySink&)>> marks;
  void boxOutline(int) override {}      // the chart draws these itself
  void zorvaneOutline(int) override {}  // (as above)
  void unusualVolumeBar(int day) override {
    marks.emplace_back([day](OverlaySink& s) { s.unusualVolumeBar(day); });
  }
  void boxHighlight(int box) override {
    marks.emplace_back([box](OverlaySink& s) { s.boxHighlight(box); });
  }
  void levelLine(int fromDay, int toDay, double price) override {
    marks.emplace_back([=](OverlaySink& s) { s.levelLine(fromDay, toDay, price); });
  }
  void tradeMark(int day, TradeMark kind, PassMode pass) override {
    marks.emplace_back([=](OverlaySink& s) { s.tradeMark(day, kind, pass); });
  }
};

}  // namespace

MainFrm::MainFrm(QWidget* parent) : MainFrm(MainFrmOptions{}, parent) {}

MainFrm::MainFrm(MainFrmOptions options, QWidget* parent)
    : QMainWindow(parent), ctx_(session_.config, session_.index), options_(std::move(options)) {
  setObjectName("MainFrm");
  setWindowTitle("Zorvanes");
  if (options_.prompter) {
    prompter_ = options_.prompter;
  } else {
    ownPrompter_ = std::make_unique<QtPrompter>(this);
    prompter_ = ownPrompter_.get();
  }
  runs_ = new ListRuns(*this, session_.config, *prompter_);
  runs_->runningChanged = [this](bool running) { setRunning(running); };
  runs_->ended = [this] { showStockStatus(); };
  todaysSignals_ = new TodaysSignalsShow(
      *this, *this,
      [this](const std::string& symbol) {
        ShowStep shown = session_.showStockAt(symbol, session_.rowOf(symbol), ctx_.stock);
        shown.repaint = shown.raised = true;
        paint(shown);
      },
      [this](const std::string& text) { setStatusMessage(text); });
  buildWindow();
  qApp->installEventFilter(this);
  startUp();
}

MainFrm::~MainFrm() {
  qApp->removeEventFilter(this);
  // The child windows go before the run controller they call (children die in the order they
  // were made, and the controller was made first).
  // The run reads this window's index series: it ends before the members go.
  runs_->shutDown();
  figuresFill_->stop();  // it reads the company database
  delete downloads_;     // its download reads the debug log
}

// ---- window ----

void MainFrm::buildWindow() {
  auto* central = new QWidget(this);
  auto* outer = new QVBoxLayout(central);
  outer->setContentsMargins(6, 0, 6, 4);
  outer->setSpacing(4);
  auto* line1 = new QFrame(central);
  line1->setObjectName("Line1");
  line1->setFrameShape(QFrame::HLine);
  line1->setFrameShadow(QFrame::Sunken);
  outer->addWidget(line1);

  auto* row = new QHBoxLayout;
  row->setSpacing(6);
  outer->addLayout(row, 1);

  watchLists_ = new WatchListPanel(central);
  watchLists_->listChosen = [this] { watchListSelected(); };
  watchLists_->symbolChosen = [this](int row) { symbolSelected(row); };
  // The step keys and Jump To go through the table in the order it shows.
  watchLists_->orderChanged = [this] { session_.setListOrder(watchLists_->rowsInOrder()); };
  figuresFill_ = new ListFiguresFill(this);
  figuresFill_->arrived = [this](int first, const std::vector<ListFigures>& figures) {
    watchLists_->showFigures(first, figures);
  };
  row->addWidget(watchLists_);

  stockInfo_ = new QTabWidget(central);
  stockInfo_->setObjectName("stockInfo");
  chart_ = new ChartWidget(ctx_);
  runs_->setChart(chart_);
  infoBox_ = new InfoPanelWidget;
  stockInfo_->addTab(chart_, "Graph");
  stockInfo_->addTab(infoBox_, "Information");
  row->addWidget(stockInfo_, 1);
  buildStartPage();
  row->addWidget(startPage_, 1);
  setCentralWidget(central);

  status_ = std::make_unique<StatusPanels>(statusBar());

  buildMenus();

  connect(chart_, &ChartWidget::resized, this, [this] { UpdateView(); });
  connect(chart_, &ChartWidget::dayHovered, this, [this](int day) { showDayValues(day); });
  connect(chart_, &ChartWidget::hoverEnded, this, [this] { showStockStatus(); });
  connect(chart_, &ChartWidget::spanChanged, this, [this] { UpdateView(); });
}

void MainFrm::buildMenus() {
  viewActions_ = new QActionGroup(this);
  for (const MenuInfo& info : menuTable()) {
    QMenu* menu = menuBar()->addMenu(info.caption);
    menu->setObjectName(info.name);
    for (const Command command : info.entries) {
      if (command == Command::None) {
        menu->addSeparator();
        continue;
      }
      QAction* action = menu->addAction(qs(menuCaption(command)));
      action->setObjectName(commandInfo(command)->menuName);
      connect(action, &QAction::triggered, this, [this, command] { runCommand(command); });
      // An import opens the stocks it brought in: not while a run reads stocks, like the others.
      if (readsStock(command)) stockActions_.push_back(action);
      const CommandInfo& row = *commandInfo(command);
      if (row.action.view) {
        action->setCheckable(true);
        action->setData(row.action.view);
        viewActions_->addAction(action);
      }
      if (command == Command::FitChartToView) fitAction_ = action;
      // The check follows the setting whenever the menu opens.
      if (bool Config::*setting = row.action.toggle) {
        action->setCheckable(true);
        connect(menu, &QMenu::aboutToShow, action,
                [this, action, setting] { action->setChecked(session_.config.*setting); });
      }
    }
  }
}

// ---- start-up and shut-down ----

void MainFrm::startUp() {
  const DesktopStart start = session_.startDesktop(
      options_.settingsFile.empty() ? defaultSettingsFile() : options_.settingsFile, debugLogFile(), *prompter_);
  showCompanyDataMessage({});
  DownloadHooks downloadHooks;
  downloadHooks.config = &session_.config;
  downloadHooks.writeConfig = [this] { return saveSettings(); };
  downloadHooks.log = &session_.log;
  downloadHooks.prompter = prompter_;
  downloadHooks.stockData = &session_.stockData;
  downloadHooks.runDone = [this] { showCompanyInfo(); };
  downloadHooks.dailyDownloadDone = [this](const std::vector<std::string>& lists) { scanTodaysSignals(lists); };
  downloads_ = new DownloadSchedule(std::move(downloadHooks), this);
  initChart(chart_->stockChart());
  chart_->stockChart().showOpen = true;
  RefreshIncList();
  updateStartPage();
  applyStoredSize();
  session_.markSaved();  // the values start-up forces are no change of the user's
  watchLists_->focusSymbols();
  // A missing index is told in the status bar, not by a box at every start; in an empty stock
  // folder the start page says what to do, and a missing index is no news then.
  if (!start.indexRead && !start.emptyLibrary) setStatusMessage(indexMissingAdvice(session_.config));
  if (!start.fallbacks.empty()) setStatusMessage(start.fallbacks);
}

std::filesystem::path MainFrm::debugLogFile() const {
  return options_.debugLogFile.empty() ? defaultDebugLogFile() : options_.debugLogFile;
}

void MainFrm::applyStoredSize() {
  // Used only when neither the window nor the application has a screen.
  QRect available(0, 0, 1600, 1000);
  if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) available = s->availableGeometry();
  // The stored numbers are what resizeEvent wrote with storedTwips, not pixels; openingSize makes
  // a pixel size of them, given the room on the screen.
  const PixelSize size =
      openingSize(session_.config.windowWidth, session_.config.windowHeight, {available.width(), available.height()});
  resize(size.width, size.height);
}

void MainFrm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // A minimized window says nothing about the size wanted at the next start, so nothing is stored.
  if (isMinimized()) return;
  // Below the smallest inner size the layout needs, the window snaps to the smallest outer size.
  if (belowSmallestInner({width(), height()})) {
    // smallestWindow is an outer size while resize takes an inner one, so the frame is subtracted.
    // If the frame added 2 by 30 pixels, an outer 800 by 600 would become an inner 798 by 570. The
    // size refused here is not stored.
    const QSize frame = frameGeometry().size() - size();
    resize(QSize(smallestWindow().width, smallestWindow().height) - frame);
    return;
  }
  session_.config.windowWidth = storedTwips(width());
  session_.config.windowHeight = storedTwips(height());
}

bool MainFrm::saveSettings() { return session_.saveSettings(*prompter_); }

bool MainFrm::saveSettingsBeforeEnd() { return session_.saveSettingsBeforeEnd(*prompter_); }

void MainFrm::closeEvent(QCloseEvent* event) {
  // Cancel keeps the program, and its settings, open.
  if (!saveSettingsBeforeEnd()) {
    event->ignore();
    return;
  }
  // Only after the settings are dealt with is anything taken down. The run is stopped before the
  // windows it reports to are closed.
  runs_->stop();
  if (liveTradingForm_) liveTradingForm_->close();
  if (backTestForm_) backTestForm_->close();
  if (batchTestForm_) batchTestForm_->close();
  // The progress window may never have been made, or may be deleted already; progressWindow then
  // gives null.
  if (ProgressWindow* progress = runs_->progressWindow()) progress->close();
  event->accept();
}

void MainFrm::endProgram() {
  // The options can replace the way the program ends. Nothing is saved here, so Quit calls
  // saveSettingsBeforeEnd first.
  if (options_.endProgram) {
    options_.endProgram();
  } else {
    QCoreApplication::exit(0);
  }
}

// ---- start page ----

void MainFrm::buildStartPage() {
  // Made without a parent; buildWindow adds it to the row, which makes it a child of the central
  // widget. It starts hidden, which updateStartPage relies on to tell a start from a later change.
  startPage_ = new StartPageWidget;
  startPage_->hide();
  connect(startPage_, &StartPageWidget::openSampleRequested, this, [this] { openSampleLibrary(); });
  // importPriceFiles returns early when no symbol came in, so the page is brought up to date here
  // in either case.
  connect(startPage_, &StartPageWidget::importRequested, this, [this] {
    importPriceFiles();
    updateStartPage();
  });
  connect(startPage_, &StartPageWidget::downloadRequested, this, [this] {
    showDownloader();
    updateStartPage();
  });
  connect(startPage_, &StartPageWidget::libraryMayHaveChanged, this, [this] { updateStartPage(); });
}

// Chooses between start page and tabs by whether the stock folder has price files. It can be
// called at any time: the index and lists are read again only at the change from an empty folder
// to a filled one.
void MainFrm::updateStartPage() {
  const bool empty = !hasPriceFiles(session_.config.stockFilePath);
  // isHidden tells whether the page itself was hidden. isVisible would also be false while the
  // main window is not yet on screen.
  const bool wasShown = !startPage_->isHidden();
  if (empty) {
    startPage_->setStockFolder(qs(session_.config.stockFilePath));
    // An empty folder text tells the page that there is no sample to offer.
    const bool haveSample =
        !options_.sampleLibrary.empty() || findSampleLibrary(QCoreApplication::applicationDirPath().toStdString());
    startPage_->setSampleCopyFolder(haveSample ? qs(sampleCopyFolder().string()) : QString());
  }
  startPage_->setVisible(empty);
  stockInfo_->setVisible(!empty);
  // Nothing more to do while the folder is empty, or when the tabs were showing already.
  if (empty || !wasShown) return;
  // Price files arrived: read the index and the lists as a start would.
  const bool indexRead = session_.readIndex();
  RefreshIncList();
  if (!indexRead) setStatusMessage(indexMissingAdvice(session_.config));
}

void MainFrm::openSampleLibrary() {
  std::optional<std::filesystem::path> sample = options_.sampleLibrary;
  if (sample->empty()) sample = findSampleLibrary(QCoreApplication::applicationDirPath().toStdString());
  const std::string before = session_.companyDataMessage;
  figuresFill_->stop();  // it reads the company database, which the sample's replaces
  if (!session_.useSampleLibrary(sample, *prompter_)) return;
  showCompanyDataMessage(before);
  updateStartPage();
}

void MainFrm::importPriceFiles() {
  std::vector<std::string> symbols;
  {
    // Files arriving while the result box is up are taken once it is closed, not under it.
    const QSignalBlocker wait(startPage_);
    symbols = importPriceFilesDialog(session_.config, *prompter_, &session_.log);
  }
  // Signals blocked above are dropped, not queued, so the start page has to be updated by hand
  // once the block has ended.
  if (symbols.empty()) return;
  updateStartPage();
  addImportedStocks(importedStocks(symbols));
}

void MainFrm::showDownloader() {
  if (downloads_) downloads_->showDownloader();
}

// ---- public operations ----

ProgressWindow* MainFrm::shownProgressWindow() { return runs_->shownProgressWindow(); }

ProgressWindow* MainFrm::progressWindow() const { return runs_->progressWindow(); }

void MainFrm::showMessage(const std::string& stock, const std::string& prefix, const std::string& suffix) {
  shownProgressWindow()->setMessage(qs(prefix + stock + suffix));
}

// "QZAR — Six Month View — Zorvanes" while a stock is drawn, "Zorvanes" otherwise.
void MainFrm::showWindowTitle() {
  setWindowTitle(
      qs(windowTitleText(session_.config.currentView, session_.dataLoaded(), ctx_.stock.series.stockSymbol)));
}

void MainFrm::showDayValues(int day) {
  if (!session_.dataLoaded()) return;
  const std::string text = dayValuesText(ctx_, day);
  if (!text.empty()) status_->setPanel2(text);
}

void MainFrm::showStockStatus() {
  showWindowTitle();
  const std::string pairing =
      session_.dataLoaded() ? rsPairingStatusText(ctx_.stock, ctx_.config->showRS) : std::string();
  status_->setRSPairing(pairing);
  if (!session_.dataLoaded() && !session_.failedSymbol().empty()) {
    // Name the symbol that could not be shown, not the stock before it.
    const bool missing = ctx_.stock.series.problem == PriceFileProblem::Missing;
    status_->setPanel1(session_.failedSymbol() + ": " + (missing ? "no price file" : "no day line read"));
    status_->setPanel2({});
    return;
  }
  if (session_.dataLoaded()) status_->setPanel2(ctx_.view.bottomText + " ");
  status_->setPanel1(chart_->stockChart().state.statusPanel1 + spanStatusText(chart_->stockChart()));
}

void MainFrm::ShowView() { zv::ShowView(ctx_, &chart_->stockChart()); }

void MainFrm::UpdateLights() {}

void MainFrm::fillIncListBox(const std::string& chosen) {
  // Without a list folder the box is emptied; no folder is searched.
  const std::string& folder = session_.config.incFilePath;
  watchLists_->showLists(folder.empty() ? std::vector<std::string>() : watchListCatalogue(folder), chosen);
}

// Forgets the choice made before: the box is filled with none chosen, then the first list is
// chosen and read. Without any list it stops there, and the symbols shown stay.
void MainFrm::RefreshIncList() {
  fillIncListBox({});
  if (watchLists_->listCount() == 0) return;
  watchLists_->chooseFirstList();
  watchListSelected();
}

void MainFrm::offerNewWatchLists() {
  fillIncListBox(watchLists_->chosenList());
  // With no list chosen before, the new one is read as a start would.
  if (watchLists_->chosenIndex() < 0 && watchLists_->listCount() > 0) RefreshIncList();
}

void MainFrm::UpdateView() {
  if (session_.dataLoaded()) {
    chart_->setNoticeVisible(false);
    if (session_.config.showRS) ensureRelativeStrength(ctx_);  // the options may pair it otherwise now
    showStock(ctx_, &chart_->stockChart(), true);
    if (session_.markedTrade()) markTrade(chart_->stockChart(), *session_.markedTrade());
    for (const auto& mark : backTestMarks_) mark(chart_->stockChart());
  } else {
    chart_->setNoticeVisible(true, session_.failedSymbol());
    chart_->surface().clear();
  }
  showStockStatus();
  for (QAction* action : viewActions_->actions())
    action->setChecked(action->data().toInt() == session_.config.currentView);
  chart_->update();
}

// ---- navigation ----

bool MainFrm::fillHotList(const std::filesystem::path& file) {
  if (!session_.readList(file)) return false;
  showHotList();
  return true;
}

void MainFrm::showHotList() {
  watchLists_->showSymbols(session_.hotList());
  fillListFigures();
}

void MainFrm::fillListFigures() { figuresFill_->start(session_.hotList(), session_.config, &session_.stockData); }

void MainFrm::watchListSelected() {
  if (watchLists_->chosenIndex() < 0) return;
  paint(session_.chooseList(watchLists_->chosenList(), ctx_.stock, *prompter_));
}

void MainFrm::symbolSelected(int row) { paint(session_.chooseSymbol(row, ctx_.stock, *prompter_)); }

void MainFrm::paint(const ShowStep& shown) {
  if (shown.symbolsRefilled) showHotList();
  if (shown.listChosen) fillIncListBox(*shown.listChosen);
  if (shown.selectedRow) {
    if (*shown.selectedRow >= 0)
      watchLists_->selectRow(*shown.selectedRow);
    else
      watchLists_->clearSelection();
  }
  if (shown.shownRow) watchLists_->markShownRow(*shown.shownRow);
  if (shown.infoChanged) showCompanyInfo();
  if (shown.marksDropped) backTestMarks_.clear();
  if (shown.spanReset) chart_->stockChart().span = {};
  if (shown.status) setStatusMessage(*shown.status);
  if (shown.repaint) UpdateView();
  if (shown.raised) {
    raise();
    activateWindow();
  }
}

void MainFrm::showTrade(const Trade& trade) { paint(session_.showTrade(trade, ctx_.stock)); }

void MainFrm::runBackTest(bool live) {
  if (const auto refusal = Session::backTestRefusal(ctx_.stock)) {
    setStatusMessage(*refusal);
    return;
  }
  TradeRecorder recorder(ctx_.stock.series.stockSymbol);
  BackTestMarkRecorder marks;
  const BackTestOptions options{
      .live = live, .zorvane = true, .pyramiding = true, .positiveRS = session_.config.rsCheckEnabled};
  if (options.positiveRS) ensureRelativeStrength(ctx_);
  // The marks are kept to be drawn with every redraw, not drawn on the chart once.
  BackTestInput input = backTestInput(ctx_);
  input.overlays = &marks;
  input.trades = &recorder;
  backTest(input, options, ctx_.results, ctx_.log, ctx_.report);
  backTestMarks_ = std::move(marks.marks);
  if (!backTestForm_) {
    backTestForm_ = new BackTestWindow(this);
    backTestForm_->setAttribute(Qt::WA_DeleteOnClose);
    // The user goes on typing keys in the main window.
    backTestForm_->setAttribute(Qt::WA_ShowWithoutActivating);
    placeOverOwner(backTestForm_, this);
  }
  backTestForm_->setLog(ctx_.log);
  // A signal run trades nothing: its header shows only the period.
  std::vector<TestedSpan> spans;
  if (auto span = testedSpanOf(ctx_.stock.series, ctx_.view.dayCount)) spans.push_back(*span);
  backTestForm_->setStatistics(backTestStats(recorder.take(), spans), live);
  backTestForm_->show();
  // Refilled, it comes up over the main window, still without taking the keys.
  backTestForm_->raise();
  paint(session_.backTestShown());
}

void MainFrm::editCurrentWatchList() {
  setStatusMessage({});
  // Both are needed to build the path: a chosen list for the name and a folder to find it in.
  if (watchLists_->chosenIndex() < 0 || session_.config.incFilePath.empty()) {
    setStatusMessage("No watch list is selected");
    return;
  }
  const auto path = watchListPath(session_.config.incFilePath, watchLists_->chosenList());
  std::string error;
  // The editor call can fail without giving a text, and then the general sentence is shown.
  if (!openInTextEditor(path, &error))
    prompter_->error("Error", error.empty() ? "The text editor could not be started" : error);
}

void MainFrm::setStatusMessage(const std::string& text) { status_->setMessage(text); }

// ---- the dialogs of the menus ----

void MainFrm::showBooleanOperations() {
  setStatusMessage({});
  // The dialog blocks until it is closed; the callback lets it have the lists read again while it
  // is still open.
  BooleanFrm dialog(
      session_.config.incFilePath, *prompter_, [this] { RefreshIncList(); }, this);
  dialog.exec();
}

void MainFrm::showOptions() {
  setStatusMessage({});
  const std::string lists = session_.config.incFilePath;
  OptionsDialogHooks hooks;
  hooks.writeConfig = [this] { return saveSettings(); };
  hooks.prompter = prompter_;
  frmOptions dialog(session_.config, std::move(hooks), this);
  if (dialog.exec() != QDialog::Accepted) return;
  if (session_.config.incFilePath != lists) {
    openCompanyData();  // the database lives in the list folder
    RefreshIncList();
  } else {
    // The RS pairing or a chart setting may read the stock on screen otherwise now.
    redrawChart();
  }
}

// ---- runs over the list ----

BatchTestWindow* MainFrm::batchTestForm() const { return batchTestForm_; }
LiveTradingWindow* MainFrm::liveTradingForm() const { return liveTradingForm_; }

bool MainFrm::runInProgress() const { return runs_->running(); }

void MainFrm::cancelListRun() { runs_->cancel(); }

TodaysSignalsWindow* MainFrm::todaysSignalsForm() const { return todaysSignals_->window(); }

void MainFrm::openTodaysSignals() { todaysSignals_->open(); }

void MainFrm::scanTodaysSignals(const std::vector<std::string>& lists) { todaysSignals_->scan(lists); }

bool MainFrm::startListRun(std::function<void(const RunOptions& options)> work,
                           std::function<void(int i, int count)> progress,
                           std::function<void(const std::string& error)> finished,
                           std::function<void(int done, int count)> stocksDone) {
  if (runs_->running()) {
    setStatusMessage(kRunInProgressMessage);
    return false;
  }
  return runs_->start(static_cast<int>(session_.hotList().size()), std::move(work), std::move(progress),
                      std::move(finished), std::move(stocksDone));
}

void MainFrm::setRunning(bool running) {
  // Called at both ends of a run. Another list or stock chosen meanwhile would change what the
  // window shows under the run, so the choices wait.
  watchLists_->setChoicesEnabled(!running);
  // The same readsStock test picks the keys that handleKey refuses during a run.
  for (QAction* action : stockActions_) action->setEnabled(!running);
  if (batchTestForm_) batchTestForm_->setRunning(running);
  if (liveTradingForm_) liveTradingForm_->setRunning(running);
}

void MainFrm::runScan(ScanKind kind) {
  if (isRankScan(kind)) return runRankScan(kind);
  setStatusMessage({});
  if (runs_->running()) return;
  session_.scanResults.clear();
  const bool hideChart = scanHidesChart(kind, session_.config);
  auto result = std::make_shared<ScanResult>();
  const std::vector<std::string> symbols = session_.hotList();
  auto config = std::make_shared<const Config>(session_.config);
  if (hideChart) chart_->hide();
  const bool started =
      startListRun([=, &index = session_.index](
                       const RunOptions& options) { *result = runPriceScan(kind, symbols, *config, index, options); },
                   {},
                   [=, this](const std::string& error) {
                     if (hideChart) {
                       chart_->show();
                       UpdateView();
                     }
                     if (!error.empty()) return;
                     if (result->status.cancelled) {
                       setStatusMessage(scanCancelledText(result->status.stocksDone, symbols.size()));
                       return;
                     }
                     session_.scanResults = result->scanResults;
                     offerScanResult(scanResultName(kind, session_.config));
                   });
  if (!started && hideChart) chart_->show();
}

void MainFrm::offerScanResult(const std::string& name) {
  scanResultName_ = name;
  const ScanOffer offer = session_.offerScanResult(name, *prompter_);
  // The list saved into the list folder is the one shown next; otherwise the lists anew.
  if (offer.listToShow)
    openWatchList(*offer.listToShow, {});
  else
    RefreshIncList();
  // A save cancelled keeps the stocks found until the next scan.
  if (offer.found > 0 && !offer.saved)
    setStatusMessage(stocksFoundText(offer.found) + ", not saved: Scans > Save Scan Results saves them");
  else
    setStatusMessage(stocksFoundText(offer.found));
}

void MainFrm::saveScanResults() {
  if (parseWatchList(session_.scanResults).empty()) {
    setStatusMessage("No scan results to save: run a scan first");
    return;
  }
  offerScanResult(scanResultName_);
}

// The test windows are shown without blocking, created on first use and deleted when closed.
template <class Window>
void MainFrm::showTestWindow(QPointer<Window>& window) {
  if (session_.hotList().empty()) return;
  if (!window) {
    window = new Window(*this, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    placeOverOwner(window, this);
  }
  window->show();
  window->raise();
}

void MainFrm::showBatchTest() { showTestWindow(batchTestForm_); }
void MainFrm::showLiveTrading() { showTestWindow(liveTradingForm_); }

// ---- chart ----

void MainFrm::onZoom(const CommandInfo& row) {
  constexpr double kZoomStep = 1.25;
  StockChart& chart = chart_->stockChart();
  zoomChart(chart, row.action.direction > 0 ? kZoomStep : 1 / kZoomStep, firstShownDay(chart));
  redrawChart();
}

void MainFrm::onScroll(const CommandInfo& row) {
  StockChart& chart = chart_->stockChart();
  scrollChart(chart, -row.action.direction * std::max(1, spanDaysShown(chart) / 10));
  redrawChart();
}

void MainFrm::onChartToggle(const CommandInfo& row) {
  session_.config.*row.action.toggle = !(session_.config.*row.action.toggle);
  redrawChart();
}

void MainFrm::redrawChart() { paint(session_.redrawReading(ctx_.stock)); }

void MainFrm::onSaveChartPng(const CommandInfo&) { saveChartAsPng(); }

void MainFrm::saveChartAsPng() {
  if (!session_.dataLoaded() || chart_->showingFrames()) {
    setStatusMessage("There is no chart on screen to save");
    return;
  }
  const std::string symbol = ctx_.stock.series.stockSymbol;
  const auto file = prompter_->saveFile({.defaultSuffix = "png",
                                         .fileName = symbol + ".png",
                                         .folder = {},
                                         .filter = "PNG Pictures (*.png)",
                                         .title = "Save Chart As PNG"});
  if (!file) return;
  std::string error;
  if (savePng(chart_->surface().image(), *file, &error))
    setStatusMessage("Saved the chart as " + *file);
  else
    prompter_->error("Save Chart As PNG", "The chart could not be saved as " + *file + ": " + error);
}

// ---- keys ----

void MainFrm::handleKey(char32_t key) {
  const KeyStep step = keyStep(key, runs_->running());
  if (step.refusal) {
    setStatusMessage(*step.refusal);
    return;
  }
  setStatusMessage({});
  // A key that changes neither the stock nor the view leaves the chart as it is: the commands
  // that open a stock say themselves whether it was read.
  if (!runCommand(step.command)) return;
  UpdateView();
  // Back from any prompt, the keys go on stepping through the symbols.
  watchLists_->focusSymbols();
}

bool MainFrm::runCommand(Command command) {
  const CommandInfo* row = commandInfo(command);
  if (!row) return true;
  ending_ = false;
  (this->*row->action.run)(*row);
  return !std::exchange(ending_, false);
}

void MainFrm::onView(const CommandInfo& row) { paint(session_.chooseView(row.action.view, ctx_.stock)); }

void MainFrm::onStep(const CommandInfo& row) { paint(session_.step(row.action.direction > 0, ctx_.stock)); }

void MainFrm::onJump(const CommandInfo&) {
  setStatusMessage({});
  paint(session_.jump(ctx_.stock, *prompter_));
  UpdateView();
}

void MainFrm::onOpenList(const CommandInfo&) { paint(session_.openListByName(ctx_.stock, *prompter_)); }

void MainFrm::onRedraw(const CommandInfo&) { paint(session_.redraw(ctx_.stock)); }

void MainFrm::onKeySetting(const CommandInfo& row) {
  const KeySettingOutcome changed = changeSettingByKey(row.command, session_, *prompter_);
  if (changed.status) setStatusMessage(*changed.status);
  UpdateLights();
}

void MainFrm::onBackTest(const CommandInfo& row) {
  const BackTestChoice& choice = *row.action.backTest;
  if (choice.statusCleared) setStatusMessage({});
  runBackTest(choice.live);
  if (choice.windowHidden && backTestForm_) backTestForm_->hide();
}

void MainFrm::onBatchWindow(const CommandInfo&) {
  setStatusMessage({});
  showBatchTest();
}

void MainFrm::onLiveWindow(const CommandInfo&) {
  setStatusMessage({});
  showLiveTrading();
}

void MainFrm::onQuit(const CommandInfo&) {
  // A run is not thrown away by one stray key.
  if (runs_->running()) {
    if (!prompter_->confirm("Quit", "A run over the watch list is still going. Cancel it and quit?")) return;
    runs_->stop();
  }
  if (!saveSettingsBeforeEnd()) return;
  ending_ = true;
  endProgram();
}

void MainFrm::onImportPriceFiles(const CommandInfo&) { importPriceFiles(); }
void MainFrm::onExit(const CommandInfo&) { endProgram(); }

void MainFrm::onScreener(const CommandInfo&) {
  showScreener(
      *this, session_.config, *prompter_, [this] { RefreshIncList(); }, &session_.index,
      [this](const std::string& name) { openWatchList(name, {}); });
}

void MainFrm::onDownloader(const CommandInfo&) { showDownloader(); }
void MainFrm::onBooleanOperations(const CommandInfo&) { showBooleanOperations(); }
void MainFrm::onEditCurrentWatchList(const CommandInfo&) { editCurrentWatchList(); }
void MainFrm::onNewWatchList(const CommandInfo&) { newWatchList(); }
void MainFrm::onAddToWatchList(const CommandInfo&) { addToWatchList(); }
void MainFrm::onRemoveFromWatchList(const CommandInfo&) { removeFromWatchList(); }
void MainFrm::onTodaysSignals(const CommandInfo&) { openTodaysSignals(); }
void MainFrm::onScan(const CommandInfo& row) { runScan(*row.action.scan); }
void MainFrm::onSaveScanResults(const CommandInfo&) { saveScanResults(); }

void MainFrm::onFitChartToView(const CommandInfo&) {
  session_.config.fitChartToView = !session_.config.fitChartToView;
  if (fitAction_) fitAction_->setChecked(session_.config.fitChartToView);
  UpdateView();
}

void MainFrm::onDownloadCompanyData(const CommandInfo&) { downloadCompanyData(); }
void MainFrm::onComputeEPSRank(const CommandInfo&) { computeEPSRank(); }
void MainFrm::onComputeRSRank(const CommandInfo&) { computeRSRank(); }
void MainFrm::onImportCompanyData(const CommandInfo&) { importCompanyData(); }
void MainFrm::onOptions(const CommandInfo&) { showOptions(); }

void MainFrm::onKeyboardHelp(const CommandInfo&) {
  openHelpBox(this, "keyboardBox", "Keyboard", keyboardHelpText(), true);
}

void MainFrm::onAbout(const CommandInfo&) {
  openHelpBox(this, "aboutBox", "About Zorvanes", session_.aboutText(std::string("Qt ") + qVersion(), debugLogFile()),
              false);
}

bool MainFrm::chartArrowKey(int key) {
  switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
      // As the keys [ and ]: not while a run over the list reads stocks.
      setStatusMessage(runs_->running() ? kRunInProgressMessage : "");
      if (!runs_->running()) runCommand(key == Qt::Key_Left ? Command::ScrollBack : Command::ScrollForward);
      return true;
    case Qt::Key_Up:
    case Qt::Key_Down: {
      // The table's current row moves as if the table had the key.
      QTableView* table = watchLists_->symbolList();
      if (!table->isEnabled()) return true;
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
      QCoreApplication::sendEvent(table, &press);
      return true;
    }
    default:
      return false;
  }
}

bool MainFrm::eventFilter(QObject* watched, QEvent* event) {
  if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) || !watched->isWidgetType())
    return false;
  auto* widget = static_cast<QWidget*>(watched);
  if (widget->window() != this) return false;
  // (A release inside an input box opened by the key must not end the press's journey.)
  if (event->type() == QEvent::KeyRelease) {
    lastKeyEvent_ = nullptr;
    return false;
  }
  // A key press travels from the focus widget up through its parents: handle it once, and
  // never consume it, so the focus widget gets the key as well.
  if (event == lastKeyEvent_ && lastKeyReceiver_ && widget->isAncestorOf(lastKeyReceiver_)) {
    lastKeyReceiver_ = widget;
    return false;
  }
  lastKeyEvent_ = event;
  lastKeyReceiver_ = widget;
  auto* keyEvent = static_cast<QKeyEvent*>(event);
  if (keyEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  if (widget == chart_ && chartArrowKey(keyEvent->key())) return true;
  const QList<uint> text = keyEvent->text().toUcs4();
  if (text.size() != 1 || text[0] < 0x20 || text[0] == 0x7F) return false;
  handleKey(static_cast<char32_t>(text[0]));
  // The symbol list takes no type-ahead: its letters are the commands'. A command letter never
  // reaches the drop-down's type-ahead either, which would change the list.
  if (widget == watchLists_->symbolList()) return true;
  return widget == watchLists_->listBox() && keyCommand(static_cast<char32_t>(text[0])) != Command::None;
}

}  // namespace zv
