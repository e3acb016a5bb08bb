// Session: the program's state below its windows: the settings and their file, the debug log,
// the index, the company stores, the current watch list and stock, and what the runs over the
// list share. The desktop and the command line each hold one for the whole run.
#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/relative_strength.h"
#include "analysis/stock_data.h"
#include "analysis/trade_sink.h"
#include "app/scans.h"
#include "backtest/sweep.h"
#include "company/eps_store.h"
#include "company/stock_data_store.h"
#include "platform/debug_log.h"
#include "platform/settings_store.h"
#include "settings/config.h"

namespace zv {

class Prompter;

// What the desktop's start leaves for the window to show.
struct DesktopStart {
  bool indexRead = false;
  bool emptyLibrary = false;  // the stock folder holds no price files: the start page says what to do
  std::string fallbacks;      // which stored values gave way to their defaults, and why; empty when none
};

// What became of a scan's result once offered.
struct ScanOffer {
  size_t found = 0;                       // the symbols found
  std::optional<std::string> listToShow;  // the list saved into the list folder, to be shown next
  bool saved = false;
};

// What a step through the lists and stocks leaves for the window to paint, in this order: the
// symbol list refilled, the drop-down's entry, the row selected and the row marked as shown, the
// information panel, the back-test marks and the span, the status bar, and the chart drawn anew.
struct ShowStep {
  bool symbolsRefilled = false;                          // the symbol list shows hotList() anew, no row marked
  std::optional<std::string> listChosen = std::nullopt;  // the entry the watch-list drop-down names
  std::optional<int> selectedRow = std::nullopt;         // the symbol list's selection; -1: none
  std::optional<int> shownRow = std::nullopt;            // the row marked as the stock shown; -1: none
  bool infoChanged = false;                              // the information panel shows infoSymbol()
  bool marksDropped = false;                             // the back-test marks of the stock before go
  bool spanReset = false;                                // the chart shows its view's days, unscrolled
  std::optional<std::string> status = std::nullopt;      // the status bar's text; nullopt: as it was
  bool repaint = false;                                  // the chart, the title and the status panels drawn anew
  bool raised = false;                                   // the main window comes to the front

  // next after this: what next says wins, what it leaves stays.
  ShowStep& then(const ShowStep& next);
};

// The signal scans hide the chart unless it follows the walk.
bool scanHidesChart(ScanKind kind, const Config& config);
// "Scan cancelled after 3 of 40 stocks".
std::string scanCancelledText(int done, size_t count);

class Session {
 public:
  Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // ---- settings ----
  // Reads the settings of file over the defaults; the values that gave way to their defaults, and
  // why, go to fallbacks. Throws what reading the file throws (the store is open even then).
  void readSettings(const std::filesystem::path& file, std::vector<std::string>* fallbacks = nullptr);
  // What the user is told of those: "Settings set back to their defaults: View/Current (...); ...",
  // empty when there are none.
  static std::string fallbacksText(const std::vector<std::string>& fallbacks);
  // What the settings are on file from now on: the settings as they stand.
  void markSaved() { savedConfig = config; }
  // Writes what changed since the settings were read or last saved, key by key over the file as
  // it is now, so what another run saved meanwhile stays. Throws what writing throws.
  void saveChangedSettings();
  // The start-up rules (applyStartupRules) and the index of the stock folder: indexFound.
  bool readIndex();
  // saveChangedSettings, a failure told in an error box: false then.
  bool saveSettings(Prompter& prompter);
  // At the end of the program: a failed save offers Retry, Discard and Cancel; false on Cancel.
  bool saveSettingsBeforeEnd(Prompter& prompter);

  // The desktop's start: the debug log, the settings (a failure told, the defaults kept), the
  // program's own stock folder made on a first start (a folder the user named is left to them),
  // the company data, the start-up rules and the index, and the sweep ranges of the settings.
  DesktopStart startDesktop(const std::filesystem::path& settingsFile, const std::filesystem::path& debugLog,
                            Prompter& prompter);
  // The installed sample (none: nullopt) copied to the sample copy folder, which becomes the
  // library with the settings saved and its company database opened; false after saying why not.
  bool useSampleLibrary(const std::optional<std::filesystem::path>& sample, Prompter& prompter);
  // The about box's text: the program, the toolkit's version and the files and folders in use.
  std::string aboutText(const std::string& toolkit, const std::filesystem::path& debugLog) const;

  Config config;
  Config savedConfig;                       // as on file: read or last saved
  std::unique_ptr<IniSettingsStore> store;  // null until readSettings
  DebugLog log;
  IndexSeries index;
  bool indexFound = false;  // the last readIndex read the index file

  // ---- company data ----
  // Reads "eps.dat" of the stock folder and opens the company database of the list folder (made
  // as a read allows): why there is no database, empty when there is one.
  const std::string& openCompanyData();
  EPSStore epsData;
  StockDataStore stockData;        // may be absent
  std::string companyDataMessage;  // why there is no company database; empty when there is one
  // The rank scan into scanResults (emptied first): what the status bar says instead when there
  // is no database or it cannot be read.
  std::optional<std::string> runRankScan(ScanKind kind);

  // ---- the current list and stock ----
  // The watch list of file into hotList and hotListName; false (nothing changed) when it cannot
  // be read.
  bool readList(const std::filesystem::path& file);
  void clearList();
  // The key F: the list typed read from the list folder as incFile; what the status bar says
  // instead when it is refused or cannot be read (nothing changed then).
  std::optional<std::string> openListByName(const std::string& typed);
  const std::vector<std::string>& hotList() const { return hotList_; }  // the symbols of the list shown
  const std::string& hotListName() const { return hotListName_; }
  const std::string& incFile() const { return incFile_; }       // the watch list last opened by name (key F)
  int currentHotListPos() const { return currentHotListPos_; }  // the step keys' cursor in hotList
  bool dataLoaded() const { return dataLoaded_; }  // the price series holds the stock the chart should show
  // The symbol whose price file could not be read; empty after a read.
  const std::string& failedSymbol() const { return failedSymbol_; }
  const std::optional<Trade>& markedTrade() const { return markedTrade_; }  // drawn on the stock shown
  const std::string& infoSymbol() const { return infoSymbol_; }             // the symbol the information panel shows
  // The stock on screen, of whose price series loaded is the symbol (empty when none): the one
  // that failed to read, when one did.
  std::string shownSymbol(const std::string& loaded) const { return failedSymbol_.empty() ? loaded : failedSymbol_; }
  // The row of symbol in hotList (as the symbol list finds it, in either case); -1 when none.
  int rowOf(const std::string& symbol) const;
  // The order the symbol list shows hotList in (its table sorted by a column): the rows of
  // hotList from the top. The step keys and Jump To follow it; a new list starts in its own
  // order, and an order that is not one of hotList's rows stands for that too.
  void setListOrder(std::vector<int> rows);
  // hotList in that order.
  std::vector<std::string> symbolsInOrder() const;

  // ---- the steps through the lists and stocks ----
  // Each reads the stock it shows into stock, the window's stock on screen.
  // The stock of symbol read: the trade marked and the back-test marks go with the stock before.
  ShowStep openStock(const std::string& symbol, StockData& stock);
  // openStock at a row of the list (-1: none), which becomes the current row.
  ShowStep showStockAt(const std::string& symbol, int row, StockData& stock);
  // A row of the symbol list chosen; none of the list: nothing.
  ShowStep chooseSymbol(int row, StockData& stock, Prompter& prompter);
  // A watch list of the list folder chosen: read, at its first stock.
  ShowStep chooseList(const std::string& name, StockData& stock, Prompter& prompter);
  // The step keys through the list, wrapping at its ends.
  ShowStep step(bool forward, StockData& stock);
  // The key J: a symbol asked for, completed from the list and the library.
  ShowStep jump(StockData& stock, Prompter& prompter);
  // The key F: a list asked for by name, at its first stock.
  ShowStep openListByName(StockData& stock, Prompter& prompter);
  // A view key: the stock read (none after a failed read) in view, unscrolled.
  ShowStep chooseView(int view, const StockData& stock);
  // A trade of a run: its stock in the shortest view reaching the day bought, the trade marked.
  ShowStep showTrade(const Trade& trade, StockData& stock);
  // The key T: the stock read drawn again.
  ShowStep redraw(const StockData& stock);
  // A chart setting or the days shown changed: the stock shown drawn again in its new reading.
  ShowStep redrawReading(const StockData& stock);
  // Why the stock on screen cannot be back-tested; nullopt when it can.
  static std::optional<std::string> backTestRefusal(const StockData& stock);
  // After a back-test of the stock on screen: its marks replace the trade marked.
  ShowStep backTestShown();

  // ---- what the runs share ----
  // Of the batch back-test and the live scan; the key R sets the RS days, the test windows the ranges.
  SweepRanges sweepRanges;
  std::string scanResults;  // the last scan's symbols, each + CR LF
  // The save dialog for scanResults when they hold a symbol, offering name in the list folder;
  // a file that cannot be written is told.
  ScanOffer offerScanResult(const std::string& name, Prompter& prompter);

 private:
  std::vector<std::string> hotList_;
  std::string hotListName_;
  std::string incFile_;
  int currentHotListPos_ = 0;
  std::vector<int> listOrder_;  // empty: hotList's own order
  bool dataLoaded_ = false;
  std::string failedSymbol_;
  std::optional<Trade> markedTrade_;
  std::string infoSymbol_;
  std::string readBuffer_;  // reused by every read of the stock on screen
};

}  // namespace zv
