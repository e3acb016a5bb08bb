/*
 * Keeps the state that windows and runs share, and changes it one user step at a time.
 * readSettings opens the store that the saving methods write to, so it must come before them;
 * startDesktop does this, then readies the folders, the company data and the index. Steps that
 * show a stock go through showStockAt, which reads it with openStock and moves the cursor. Nothing
 * is painted here: a step returns a ShowStep, and larger steps merge those of smaller ones with
 * then. The rows in listOrder_ index hotList_, so the order is dropped whenever the list is
 * replaced.
 */
#include "app/session.h"

#include <algorithm>

#include "app/first_start.h"
#include "app/navigation.h"
#include "app/prompter.h"
#include "app/rank_scans.h"
#include "app/startup.h"
#include "common/symbol.h"
#include "common/text.h"
#include "common/version.h"
#include "watchlists/watch_list.h"

namespace zv {

// savedConfig copies config, which works because config is declared first in the class; members
// are built in that order, not in the order written here.
Session::Session() : config(defaultConfig()), savedConfig(config) {}

void Session::readSettings(const std::filesystem::path& file, std::vector<std::string>* fallbacks) {
  // Assigned before the read, so that a read that throws still leaves the saving methods a file to
  // write to.
  store = std::make_unique<IniSettingsStore>(file);
  config.ReadConfig(*store, &log, fallbacks);
}

std::string Session::fallbacksText(const std::vector<std::string>& fallbacks) {
  if (fallbacks.empty()) return {};
  std::string text = "Settings set back to their defaults: ";
  for (size_t i = 0; i < fallbacks.size(); ++i) text += (i ? "; " : "") + fallbacks[i];
  return text;
}

// savedConfig moves up only after a write that did not throw. A failed save is therefore compared
// with the same old state next time, and its changes are written again. store must not be null
// here.
void Session::saveChangedSettings() {
  config.WriteConfig(*store, changedSettings(savedConfig, config));
  savedConfig = config;
}

bool Session::readIndex() {
  indexFound = applyStartupRules(config, index);
  return indexFound;
}

bool Session::saveSettings(Prompter& prompter) {
  try {
    saveChangedSettings();
    return true;
  } catch (const std::exception& e) {
    prompter.error("Error", std::string("The settings could not be saved: ") + e.what());
    return false;
  }
}

bool Session::saveSettingsBeforeEnd(Prompter& prompter) {
  for (;;) {
    try {
      saveChangedSettings();
      return true;
    } catch (const std::exception& e) {
      const std::string text = "The settings could not be saved to " + store->file().string() + ": " + e.what();
      switch (prompter.askRetry("Error", text)) {
        case RetryAnswer::Retry:
          // This break leaves only the switch; the loop then tries the save again and asks anew if
          // that fails too.
          break;
        case RetryAnswer::Discard:
          // True means the program may end, here with the changes unwritten.
          return true;
        case RetryAnswer::Cancel:
          return false;
      }
    }
  }
}

DesktopStart Session::startDesktop(const std::filesystem::path& settingsFile, const std::filesystem::path& debugLog,
                                   Prompter& prompter) {
  // Opened first, because the settings and the company database are both handed the log.
  log.open(debugLog);
  std::vector<std::string> fallbacks;
  try {
    readSettings(settingsFile, &fallbacks);
  } catch (const std::exception& e) {
    prompter.error("Error", std::string("The settings could not be read: ") + e.what());
  }
  // The start page sees files arrive in the program's own stock folder; the company data
  // makes the list folder.
  prepareLibraryFolder(config, LibraryFolder::Stock, FolderUse::Read);
  openCompanyData();
  DesktopStart start;
  // A stock folder that is not set does not count as an empty library; only a folder without price
  // files does.
  start.emptyLibrary = !config.stockFilePath.empty() && !hasPriceFiles(config.stockFilePath);
  start.indexRead = readIndex();
  // Taken after readIndex, which hands config to the start-up rules, so the ranges come from the
  // settings as they stand after those.
  sweepRanges = defaultSweepRanges(config);
  currentHotListPos_ = 0;
  start.fallbacks = fallbacksText(fallbacks);
  return start;
}

bool Session::useSampleLibrary(const std::optional<std::filesystem::path>& sample, Prompter& prompter) {
  if (!sample) {
    prompter.error("Error", "No sample library was installed with this copy of the program");
    return false;
  }
  // The installed sample is read-only and the user's own folders stay apart: work on a copy.
  const std::filesystem::path copy = sampleCopyFolder();
  std::string error;
  if (!copySampleLibrary(*sample, copy, &error)) {
    prompter.error("Error", "The sample library could not be copied: " + error);
    return false;
  }
  // config is touched only once the copy has succeeded, so a failed copy leaves the user's own
  // library in use.
  useLibrary(config, copy);
  // A failed save has been told by saveSettings and does not stop the switch: this run still uses
  // the sample.
  saveSettings(prompter);
  openCompanyData();  // the sample's own company database
  return true;
}

std::string Session::aboutText(const std::string& toolkit, const std::filesystem::path& debugLog) const {
  // Before readSettings there is no store to ask, so the default file is named.
  const std::filesystem::path settings = store ? std::filesystem::absolute(store->file()) : defaultSettingsFile();
  return std::string("Zorvanes ") + programVersion() + "\n" +
         "Box charts, scans and back-tests of a local price library\n\n" + toolkit + "\n\n" +
         "Settings file: " + settings.string() + "\n" + "Stock files: " + config.stockFilePath + "\n" +
         "Watch lists: " + config.incFilePath + "\n" + "Debug log: " + debugLog.string();
}

const std::string& Session::openCompanyData() {
  // The EPS data needs only the stock folder, so it is read even when the checks below end without
  // a database.
  if (!config.stockFilePath.empty()) epsData.ReadEPSData(epsDataPath(config));
  if (config.incFilePath.empty()) {
    companyDataMessage = "No watch-list folder is set: the program runs without company data";
  } else if (auto why = prepareLibraryFolder(config, LibraryFolder::WatchList, FolderUse::Read)) {
    companyDataMessage = "No company data: " + *why;
  } else {
    const auto path = stockDataPath(config);
    const StockDataInit result = stockData.Init(path, &log);
    companyDataMessage = stockDataInitMessage(result, path, stockData.lastError());
  }
  return companyDataMessage;
}

bool Session::readList(const std::filesystem::path& file) {
  // Read into a local first, which is what keeps the old list when the file cannot be read.
  auto symbols = readWatchList(file);
  if (!symbols) return false;
  hotList_ = std::move(*symbols);
  // The old rows index the old list and could point past the end of a shorter one. The cursor is
  // left as it is; step copes with one that is too large.
  listOrder_.clear();
  hotListName_ = watchListName(file.filename().string());
  return true;
}

void Session::clearList() {
  hotList_.clear();
  listOrder_.clear();
  hotListName_.clear();
}

std::optional<std::string> Session::openListByName(const std::string& typed) {
  if (typed.find_first_not_of(' ') == std::string::npos) return "No watch list name entered";
  const std::string name = watchListName(typed);
  // The typed name becomes part of a path, so it is checked before watchListPath builds one.
  if (!isSafeSymbol(name)) return "\"" + name + "\" is not a watch-list name";
  if (config.incFilePath.empty() || !readList(watchListPath(config.incFilePath, name)))
    return "There is no watch list named " + name;
  // Set only after a successful read, so incFile_ keeps naming the last list that did open.
  incFile_ = name;
  return std::nullopt;
}

// Flags add up, while an optional replaces the earlier one only when it holds a value. Presence is
// tested, not the value, so row 0, row -1 and an empty status all count. Row 4 selected, followed
// by a step with no row and an empty status, gives row 4 and a cleared status bar.
ShowStep& ShowStep::then(const ShowStep& next) {
  symbolsRefilled = symbolsRefilled || next.symbolsRefilled;
  if (next.listChosen) listChosen = next.listChosen;
  if (next.selectedRow) selectedRow = next.selectedRow;
  if (next.shownRow) shownRow = next.shownRow;
  infoChanged = infoChanged || next.infoChanged;
  marksDropped = marksDropped || next.marksDropped;
  spanReset = spanReset || next.spanReset;
  if (next.status) status = next.status;
  repaint = repaint || next.repaint;
  raised = raised || next.raised;
  return *this;
}

// When the list holds a symbol twice, the first row is returned.
int Session::rowOf(const std::string& symbol) const {
  for (size_t i = 0; i < hotList_.size(); ++i)
    if (equalsIgnoringCase(hotList_[i], symbol)) return static_cast<int>(i);
  return -1;
}

// The right length, rows in range and no repeats together prove that each row occurs once. For
// three symbols {2, 0, 1} is kept, {2, 0, 2} fails at the second 2 and {0, 1} fails on its length.
// step and symbolsInOrder rely on this and index hotList_ without checking.
void Session::setListOrder(std::vector<int> rows) {
  std::vector<bool> seen(hotList_.size(), false);
  bool valid = rows.size() == hotList_.size();
  for (size_t i = 0; valid && i < rows.size(); ++i) {
    const int row = rows[i];
    valid = row >= 0 && row < static_cast<int>(seen.size()) && !seen[static_cast<size_t>(row)];
    if (valid) seen[static_cast<size_t>(row)] = true;
  }
  listOrder_ = valid ? std::move(rows) : std::vector<int>();
}

std::vector<std::string> Session::symbolsInOrder() const {
  if (listOrder_.empty()) return hotList_;
  std::vector<std::string> symbols;
  symbols.reserve(listOrder_.size());
  for (const int row : listOrder_) symbols.push_back(hotList_[static_cast<size_t>(row)]);
  return symbols;
}

ShowStep Session::openStock(const std::string& symbol, StockData& stock) {
  ShowStep shown{.marksDropped = true};
  // Reset before the checks below, so that an early return leaves no stock loaded, no trade marked
  // and no earlier failure behind.
  dataLoaded_ = false;
  markedTrade_.reset();
  failedSymbol_.clear();
  if (config.stockFilePath.empty()) return shown;
  if (!isSafeSymbol(symbol)) {
    shown.status = unsafeSymbolMessage(symbol);
    return shown;
  }
  dataLoaded_ = openSymbol(stock, config, index, symbol, readBuffer_);
  // Set only when a read was tried and failed; a refused symbol is told through the status
  // instead.
  if (!dataLoaded_) failedSymbol_ = symbol;
  return shown;
}

// One current row for the mouse, the keys and the panels: the stock shown is the list's current
// row (none when the list does not hold it), and the information panel follows it.
ShowStep Session::showStockAt(const std::string& symbol, int row, StockData& stock) {
  ShowStep shown = openStock(symbol, stock);
  // A symbol outside the list leaves the cursor alone, so the step keys carry on from the last row
  // used.
  if (row >= 0) currentHotListPos_ = row;
  shown.selectedRow = shown.shownRow = row;
  // The panel follows the symbol asked for, whether or not its prices could be read.
  infoSymbol_ = symbol;
  shown.infoChanged = true;
  return shown;
}

ShowStep Session::chooseSymbol(int row, StockData& stock, Prompter& prompter) {
  if (row < 0 || row >= static_cast<int>(hotList_.size())) return {};
  ShowStep shown;
  if (config.stockFilePath.empty()) {
    prompter.error("Error", "Please set a default path before using this feature");
    dataLoaded_ = false;
  } else {
    shown = showStockAt(hotList_[static_cast<size_t>(row)], row, stock);
  }
  shown.repaint = true;
  return shown;
}

ShowStep Session::chooseList(const std::string& name, StockData& stock, Prompter& prompter) {
  ShowStep shown{.symbolsRefilled = true, .repaint = true};
  // After a failed read the list is cleared, so the branch for an empty list below serves both
  // cases.
  if (!readList(watchListPath(config.incFilePath, name))) {
    clearList();
    shown.status = "The watch list " + name + " could not be read";
  }
  if (hotList_.empty()) {
    dataLoaded_ = false;
    return shown;
  }
  // Set before the merge: without a stock folder chooseSymbol returns no row, and the first row is
  // then still selected.
  shown.selectedRow = 0;
  return shown.then(chooseSymbol(0, stock, prompter));
}

ShowStep Session::step(bool forward, StockData& stock) {
  const int count = static_cast<int>(hotList_.size());
  if (count == 0) return {};
  if (listOrder_.empty()) {
    const int row = stepPosition(currentHotListPos_, count, forward);
    return showStockAt(hotList_[static_cast<size_t>(row)], row, stock);
  }
  // The step goes to the neighbour in the order shown; a cursor left over from a longer list
  // wraps from past the end.
  const auto at = std::find(listOrder_.begin(), listOrder_.end(), currentHotListPos_);
  // With listOrder_ {2, 0, 1} and the cursor at row 0, place is 1; a step forward gives place 2,
  // which is row 1. listOrder_ holds every row of the list, so a cursor not found in it lies
  // outside the list.
  const int place = at == listOrder_.end() ? currentHotListPos_ : static_cast<int>(at - listOrder_.begin());
  const int row = listOrder_[static_cast<size_t>(stepPosition(place, count, forward))];
  return showStockAt(hotList_[static_cast<size_t>(row)], row, stock);
}

ShowStep Session::jump(StockData& stock, Prompter& prompter) {
  if (config.stockFilePath.empty()) {
    prompter.error("Error", "Please set a default path before using the jump feature");
    dataLoaded_ = false;
    return {};
  }
  // The box completes from the list shown and the library.
  std::vector<std::string> symbols = symbolsInOrder();
  // Appended after the list's symbols, which keep the order shown.
  for (std::string& symbol : librarySymbols(config.stockFilePath)) symbols.push_back(std::move(symbol));
  const auto answer = prompter.askSymbol("Jump to ...", "Enter the Stock Symbol", symbols);
  const std::string symbol(trimmed(answer.value_or(""), " "));
  // A cancelled prompt changes nothing.
  if (symbol.empty()) return answer ? ShowStep{.status = "No symbol entered"} : ShowStep{};
  // A library stock outside the list is shown too; rowOf then gives -1 and no row is selected.
  return showStockAt(symbol, rowOf(symbol), stock);
}

ShowStep Session::openListByName(StockData& stock, Prompter& prompter) {
  const auto answer = prompter.ask("Open Filter ...", "Enter the name of the inc file");
  if (!answer) return {};  // cancelled: nothing changes
  // The overload taking the typed text does the reading. On a refusal only the status changes, and
  // the list and stock shown stay.
  if (auto refusal = openListByName(*answer)) return {.status = *refusal};
  // The drop-down names the list on screen.
  ShowStep shown{.symbolsRefilled = true, .listChosen = watchListPath({}, incFile_).filename().string()};
  if (hotList_.empty()) return shown;
  shown.selectedRow = 0;
  return shown.then(chooseSymbol(0, stock, prompter));
}

ShowStep Session::chooseView(int view, const StockData& stock) {
  config.currentView = view;
  // The stock read (none after a failed read) in the new view; the back-test covered the days
  // of the old one.
  dataLoaded_ = stock.series.rowCount > 0;
  // The empty status clears the status bar, where nullopt would leave the old text standing.
  return {.marksDropped = true, .spanReset = true, .status = std::string(), .repaint = true};
}

ShowStep Session::showTrade(const Trade& trade, StockData& stock) {
  ShowStep shown = showStockAt(trade.symbol, rowOf(trade.symbol), stock);
  shown.repaint = true;
  // If the stock could not be read, the view stays as it was and no trade is marked.
  if (!dataLoaded_) return shown;
  // Must come after showStockAt, because openStock resets the mark.
  markedTrade_ = trade;
  // then changes shown in place. The rows and the information panel survive, since chooseView says
  // nothing of them.
  shown.then(chooseView(viewReaching(stock.series.dates, stock.series.rowCount, trade.buyDate), stock));
  shown.raised = true;
  return shown;
}

ShowStep Session::redraw(const StockData& stock) {
  dataLoaded_ = stock.series.rowCount > 0;
  return {};
}

ShowStep Session::redrawReading(const StockData& stock) {
  // With no stock on the chart there is nothing to draw.
  dataLoaded_ = stock.series.rowCount > 0 && failedSymbol_.empty();
  return {.repaint = true};
}

std::optional<std::string> Session::backTestRefusal(const StockData& stock) {
  if (stock.series.rowCount <= 0) return "No stock has been read to back-test";
  return std::nullopt;
}

ShowStep Session::backTestShown() {
  // The chart shows the trades until another stock or view is shown.
  markedTrade_.reset();
  return {.repaint = true};
}

bool scanHidesChart(ScanKind kind, const Config& config) {
  return !config.enableGraphUpdate && (kind == ScanKind::BuySignal || kind == ScanKind::BelowStopLoss);
}

std::string scanCancelledText(int done, size_t count) {
  return "Scan cancelled after " + std::to_string(done) + " of " + std::to_string(count) + " stocks";
}

ScanOffer Session::offerScanResult(const std::string& name, Prompter& prompter) {
  ScanOffer offer;
  offer.found = parseWatchList(scanResults).size();
  if (offer.found == 0) return offer;  // nothing found, nothing to save
  SaveFileRequest request = watchListSaveRequest(config.incFilePath, name);
  request.title = "Save the " + stocksFoundText(offer.found) + " as a watch list";
  const auto file = prompter.saveFile(request);
  // A cancelled dialog still reports the number found, with saved left false.
  if (!file || file->empty()) return offer;
  std::string error;
  if (!saveScanResult(*file, scanResults, &error)) {
    prompter.error("Error", error.empty() ? "The watch list could not be written: " + *file : error);
    return offer;
  }
  offer.saved = true;
  const std::filesystem::path saved(*file);
  std::error_code ec;
  // equivalent compares the folders themselves, so two spellings of one folder match. With ec it
  // returns false on an error instead of throwing, and the saved list is then simply not offered
  // for showing.
  if (!config.incFilePath.empty() && std::filesystem::equivalent(saved.parent_path(), config.incFilePath, ec))
    offer.listToShow = saved.filename().string();
  return offer;
}

std::optional<std::string> Session::runRankScan(ScanKind kind) {
  if (!stockData.available()) return companyDataMessage;
  // Emptied because the rank scan appends. Without a database the return above comes first and the
  // last scan's symbols stay.
  scanResults.clear();
  // The zv:: is needed: inside the class the plain name finds this method and hides the free
  // function.
  if (!zv::runRankScan(kind, stockData, config, scanResults))
    return "The company database could not be read: " + stockData.lastError();
  return std::nullopt;
}

}  // namespace zv
