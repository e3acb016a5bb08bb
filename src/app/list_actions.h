// The rules of the watch-list commands apart from the dialogs: which names are lists, which
// list a change or an import goes to, and what is said when there is none.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "settings/config.h"
#include "watchlists/watch_list.h"
#include "watchlists/watch_list_change.h"

namespace zv {

// A list name as typed: without blanks around it or ".inc". Empty name: refusal says why it is none.
struct ListNameCheck {
  std::string name;
  std::string refusal;
};
ListNameCheck checkedListName(const std::string& typed);

// Why the stock on screen (symbol, empty when none) cannot be added to or taken out of a list
// (listChosen: one is selected); nullopt when it can.
std::optional<std::string> whyNoListChange(WatchListChangeKind kind, const std::string& symbol, bool listChosen);

// The lists a stock may be added to, by name: the current list (a catalogue entry) first, the
// list on screen being the likeliest place for a stock shown, or last when it holds the stock already.
std::vector<std::string> addListChoices(const std::vector<std::string>& catalogue, const std::string& currentList,
                                        bool currentHoldsStock);

// Symbols typed for a list, in upper case as price files and lists name them.
std::vector<std::string> upperCaseSymbols(std::vector<std::string> symbols);
// The warning on symbols without a price file in the stock folder ("; no price file yet for NOPE,
// ZZZ"), empty when each has one.
std::string missingPriceFilesNote(const Config& config, const std::vector<std::string>& symbols);

// The list an import adds its stocks to: the one chosen (empty when none), else "imported".
std::string importListName(const std::string& chosenList);

// A change made to the list file: what it did, or the error (ok false).
struct ListChangeOutcome {
  bool ok = false;
  std::string text;
};
ListChangeOutcome applyListChange(const std::filesystem::path& file, const WatchListChange& change);
// The same on the list name of the list folder, the folder made as a write allows.
ListChangeOutcome changeListNamed(const Config& config, const std::string& name, const WatchListChange& change);

}  // namespace zv
