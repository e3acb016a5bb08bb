// The main window's watch-list commands: a new list, the stock on screen added to a list or
// taken out of the current one, and the list an import fills.
#include <algorithm>
#include <functional>

#include "app/first_start.h"
#include "common/symbol.h"
#include "common/text.h"
#include "desktop/main_window.h"
#include "desktop/watch_list_panel.h"
#include "watchlists/watch_list.h"

namespace zv {

namespace {

constexpr const char* kImportedListName = "imported";

// The list name typed, without blanks around it or ".inc"; empty after saying why it is none.
std::string listNameTyped(const std::string& typed, const std::function<void(const std::string&)>& status) {
  std::string name = watchListName(trimmed(typed));
  if (name.empty()) {
    status("No watch list name entered");
    return {};
  }
  if (!isSafeSymbol(name)) {
    status("\"" + name + "\" is not a watch-list name");
    return {};
  }
  return name;
}

}  // namespace

std::string MainFrm::shownSymbol() const {
  if (!session_.failedSymbol.empty()) return session_.failedSymbol;
  return ctx_.stock.series.rowCount > 0 ? ctx_.stock.series.stockSymbol : std::string();
}

std::optional<std::string> MainFrm::changeList(const std::string& name, const WatchListChange& change) {
  if (auto why = prepareLibraryFolder(session_.config, LibraryFolder::WatchList, FolderUse::Write)) {
    prompter_->error("Error", "The watch list " + watchListName(name) + " cannot be changed: " + *why);
    return std::nullopt;
  }
  const WatchListChangeResult result = changeWatchList(watchListPath(session_.config.incFilePath, name), change);
  if (!result.ok) {
    prompter_->error("Error", result.error);
    return std::nullopt;
  }
  return watchListChangeText(watchListName(name), change, result);
}

void MainFrm::openWatchList(const std::string& name, const std::string& symbol) {
  fillIncListBox(watchListPath({}, name).filename().string());
  if (symbol.empty() || !fillHotList(watchListPath(session_.config.incFilePath, name))) {
    watchListSelected();
    return;
  }
  const int row = std::max(0, watchLists_->rowOf(symbol));
  watchLists_->selectRow(row);
  symbolSelected(row);
}

void MainFrm::reloadHotList() {
  if (watchLists_->chosenIndex() < 0) return;
  if (!fillHotList(watchListPath(session_.config.incFilePath, watchLists_->chosenList()))) return;
  const int row = watchLists_->rowOf(shownSymbol());
  watchLists_->markShownRow(row);
  watchLists_->selectRow(row);
}

void MainFrm::newWatchList() {
  setStatusMessage({});
  const auto answer = prompter_->askNewWatchList("New Watch List");
  if (!answer) return;
  const std::string name = listNameTyped(answer->name, [this](const std::string& text) { setStatusMessage(text); });
  if (name.empty()) return;
  const auto done = changeList(name, {.kind = WatchListChangeKind::Create, .symbols = splitSymbols(answer->symbols)});
  if (!done) return;
  openWatchList(name, {});
  setStatusMessage(*done);
}

void MainFrm::addToWatchList() {
  setStatusMessage({});
  const std::string symbol = shownSymbol();
  if (symbol.empty()) {
    setStatusMessage("No stock is on screen to add to a watch list");
    return;
  }
  // The current list most likely holds the stock already: the others come first.
  std::vector<std::string> names, current;
  for (const std::string& entry : watchListCatalogue(session_.config.incFilePath))
    (entry == watchLists_->chosenList() ? current : names).push_back(watchListName(entry));
  names.insert(names.end(), current.begin(), current.end());
  const auto answer =
      prompter_->choose("Add to Watch List", "Add " + symbol + " to the watch list (or type a new name):", names, true);
  if (!answer) return;
  const std::string name = listNameTyped(*answer, [this](const std::string& text) { setStatusMessage(text); });
  if (name.empty()) return;
  const auto done = changeList(name, {.kind = WatchListChangeKind::Add, .symbols = {symbol}});
  if (!done) return;
  offerNewWatchLists();
  if (watchListName(watchLists_->chosenList()) == name) reloadHotList();
  setStatusMessage(*done);
}

void MainFrm::removeFromWatchList() {
  setStatusMessage({});
  const std::string symbol = shownSymbol();
  if (symbol.empty()) {
    setStatusMessage("No stock is on screen to remove from a watch list");
    return;
  }
  if (watchLists_->chosenIndex() < 0) {
    setStatusMessage("No watch list is selected");
    return;
  }
  const auto done = changeList(watchLists_->chosenList(), {.kind = WatchListChangeKind::Remove, .symbols = {symbol}});
  if (!done) return;
  reloadHotList();
  setStatusMessage(*done);
}

void MainFrm::addImportedStocks(const std::vector<std::string>& symbols) {
  if (symbols.empty()) return;
  const std::string name = watchLists_->chosenIndex() >= 0 ? watchLists_->chosenList() : kImportedListName;
  const auto done = changeList(name, {.kind = WatchListChangeKind::Add, .symbols = symbols});
  if (!done) {  // the stock is shown all the same
    openStock(symbols.front());
    watchLists_->markShownRow(-1);
    UpdateView();
    return;
  }
  openWatchList(name, symbols.front());
  setStatusMessage(*done);
}

}  // namespace zv
