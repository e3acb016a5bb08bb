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
  std::vector<std::string> hotList;  // the symbols of the list shown
  std::string hotListName;           // its name
  std::string incFile;               // the watch list last opened by name (key F)
  int currentHotListPos = 0;         // the step keys' cursor in hotList
  bool dataLoaded = false;           // the price series holds the stock the chart should show
  std::string failedSymbol;          // the symbol whose price file could not be read; empty after a read
  std::optional<Trade> markedTrade;  // the trade of a run drawn on the stock shown
  std::string infoSymbol;            // the symbol the information panel shows
  // The stock on screen, of whose price series loaded is the symbol (empty when none): the one
  // that failed to read, when one did.
  std::string shownSymbol(const std::string& loaded) const { return failedSymbol.empty() ? loaded : failedSymbol; }

  // ---- what the runs share ----
  // Of the batch back-test and the live scan; the key R sets the RS days, the test windows the ranges.
  SweepRanges sweepRanges;
  std::string scanResults;  // the last scan's symbols, each + CR LF
  // The save dialog for scanResults when they hold a symbol, offering name in the list folder;
  // a file that cannot be written is told.
  ScanOffer offerScanResult(const std::string& name, Prompter& prompter);
};

}  // namespace zv
