// The main window's watch-list commands: a new list, the stock on screen added to a list or
// taken out of the current one, and the list an import fills.
#include <algorithm>

#include "app/list_actions.h"
#include "desktop/main_window.h"
#include "desktop/watch_list_panel.h"

namespace zv {

// The loaded series counts only when it has rows; otherwise the session gets an empty symbol and
// decides by itself what is on screen.
std::string MainFrm::shownSymbol() const {
  return session_.shownSymbol(ctx_.stock.series.rowCount > 0 ? ctx_.stock.series.stockSymbol : std::string());
}

// Returns the text to show on success. A refusal has already been reported in an error dialog when
// nothing comes back, so callers just stop or fall back.
std::optional<std::string> MainFrm::changeList(const std::string& name, const WatchListChange& change) {
  ListChangeOutcome outcome = changeListNamed(session_.config, name, change);
  if (!outcome.ok) {
    prompter_->error("Error", outcome.text);
    return std::nullopt;
  }
  return std::move(outcome.text);
}

// Refills the drop-down with this list chosen. Without a symbol, or when the list cannot be
// filled, it goes the way of a list picked by the user; otherwise it opens the symbol's row.
void MainFrm::openWatchList(const std::string& name, const std::string& symbol) {
  fillIncListBox(watchListPath({}, name).filename().string());
  if (symbol.empty() || !fillHotList(watchListPath(session_.config.incFilePath, name))) {
    watchListSelected();
    return;
  }
  // rowOf() gives -1 for an absent symbol, which becomes row 0 here.
  const int row = std::max(0, watchLists_->rowOf(symbol));
  watchLists_->selectRow(row);
  // selectRow() blocks the selection signals, so the panel does not report this row and the stock
  // has to be opened by this call.
  symbolSelected(row);
}

// Reads the chosen list again after a change without opening another stock. The row is looked up
// only after the refill, since rows may have moved; -1 clears both the bold mark and the
// selection.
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
  // From here on the checked name is used, not the typed one; an empty name means it was refused,
  // with the reason in refusal.
  const ListNameCheck typed = checkedListName(answer->name);
  if (typed.name.empty()) {
    setStatusMessage(typed.refusal);
    return;
  }
  const std::string& name = typed.name;
  const std::vector<std::string> symbols = upperCaseSymbols(splitSymbols(answer->symbols));
  const auto done = changeList(name, {.kind = WatchListChangeKind::Create, .symbols = symbols});
  if (!done) return;
  openWatchList(name, {});
  setStatusMessage(*done + missingPriceFilesNote(session_.config, symbols));
}

void MainFrm::addToWatchList() {
  setStatusMessage({});
  const std::string symbol = upperCaseSymbols({shownSymbol()}).front();
  // Asked before the prompt, so the user is not made to choose a list for a change that cannot be
  // made.
  if (const auto why = whyNoListChange(WatchListChangeKind::Add, symbol, watchLists_->chosenIndex() >= 0)) {
    setStatusMessage(*why);
    return;
  }
  const std::vector<std::string> names = addListChoices(watchListCatalogue(session_.config.incFilePath),
                                                        watchLists_->chosenList(), watchLists_->rowOf(symbol) >= 0);
  const auto answer =
      prompter_->choose("Add to Watch List", "Add " + symbol + " to the watch list (or type a new name):", names, true);
  if (!answer) return;
  const ListNameCheck typed = checkedListName(*answer);
  if (typed.name.empty()) {
    setStatusMessage(typed.refusal);
    return;
  }
  const std::string& name = typed.name;
  const auto done = changeList(name, {.kind = WatchListChangeKind::Add, .symbols = {symbol}});
  if (!done) return;
  offerNewWatchLists();
  // The table is reloaded only if the changed list is the one on display. The entry's text goes
  // through watchListName() to be comparable with the checked name.
  if (watchListName(watchLists_->chosenList()) == name) reloadHotList();
  setStatusMessage(*done + missingPriceFilesNote(session_.config, {symbol}));
}

void MainFrm::removeFromWatchList() {
  setStatusMessage({});
  const std::string symbol = shownSymbol();
  if (const auto why = whyNoListChange(WatchListChangeKind::Remove, symbol, watchLists_->chosenIndex() >= 0)) {
    setStatusMessage(*why);
    return;
  }
  const auto done = changeList(watchLists_->chosenList(), {.kind = WatchListChangeKind::Remove, .symbols = {symbol}});
  if (!done) return;
  reloadHotList();
  setStatusMessage(*done);
}

// Adds the symbols to the list that importListName() derives from the chosen one, then opens that
// list at the first symbol. The check for an empty import is what makes both front() calls valid.
void MainFrm::addImportedStocks(const std::vector<std::string>& symbols) {
  if (symbols.empty()) return;
  const std::string name = importListName(watchLists_->chosenList());
  const auto done = changeList(name, {.kind = WatchListChangeKind::Add, .symbols = symbols});
  if (!done) {  // the stock is shown all the same
    ShowStep shown = session_.openStock(symbols.front(), ctx_.stock);
    // The list was not changed, so the stock is painted with -1, the value for no row.
    shown.shownRow = -1;
    shown.repaint = true;
    paint(shown);
    return;
  }
  openWatchList(name, symbols.front());
  setStatusMessage(*done);
}

}  // namespace zv
