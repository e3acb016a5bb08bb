/*
 * Holds the checks and texts around a watch-list change, and makes the change itself. A typed name
 * passes checkedListName before it is used as a file name, and whyNoListChange decides whether the
 * command can start at all. changeListNamed prepares the folder, builds the path and hands over to
 * applyListChange, which turns the result into one text for success or failure.
 */
#include "app/list_actions.h"

#include "analysis/price_file.h"
#include "app/first_start.h"
#include "common/symbol.h"
#include "common/text.h"
#include "platform/file_system.h"

namespace zv {

ListNameCheck checkedListName(const std::string& typed) {
  // Blanks go first so that the extension is at the very end: " tech.inc " becomes "tech".
  std::string name = watchListName(trimmed(typed));
  if (name.empty()) return {{}, "No watch list name entered"};
  // The name becomes part of a path in the list folder, so it must pass the same test as a stock
  // symbol.
  if (!isSafeSymbol(name)) return {{}, "\"" + name + "\" is not a watch-list name"};
  return {std::move(name), {}};
}

std::optional<std::string> whyNoListChange(WatchListChangeKind kind, const std::string& symbol, bool listChosen) {
  const bool removing = kind == WatchListChangeKind::Remove;
  if (symbol.empty())
    return std::string("No stock is on screen to ") + (removing ? "remove from" : "add to") + " a watch list";
  // Only removing needs a selected list; adding can go to a list picked afterwards.
  if (removing && !listChosen) return "No watch list is selected";
  return std::nullopt;
}

std::vector<std::string> addListChoices(const std::vector<std::string>& catalogue, const std::string& currentList,
                                        bool currentHoldsStock) {
  std::vector<std::string> names, current;
  // Entries are compared as the catalogue holds them, before the name is shortened, so currentList
  // must be in that same form.
  for (const std::string& entry : catalogue) (entry == currentList ? current : names).push_back(watchListName(entry));
  // With lists A, B, C and B current, the result is B, A, C, or A, C, B when B already holds the
  // stock. If the current list is not in the catalogue, nothing is inserted.
  names.insert(currentHoldsStock ? names.end() : names.begin(), current.begin(), current.end());
  return names;
}

std::vector<std::string> upperCaseSymbols(std::vector<std::string> symbols) {
  for (std::string& symbol : symbols) symbol = upperCase(symbol);
  return symbols;
}

std::string missingPriceFilesNote(const Config& config, const std::vector<std::string>& symbols) {
  // A symbol counts as missing both when the lookup finds no path and when the path found has no
  // file.
  std::string missing;
  for (const std::string& symbol : symbols)
    if (const auto file = findPriceFile(config.stockFilePath, symbol); !file || !fileExists(*file))
      missing += (missing.empty() ? "" : ", ") + symbol;
  return missing.empty() ? missing : "; no price file yet for " + missing;
}

std::string importListName(const std::string& chosenList) {
  return chosenList.empty() ? std::string("imported") : chosenList;
}

ListChangeOutcome applyListChange(const std::filesystem::path& file, const WatchListChange& change) {
  const WatchListChangeResult result = changeWatchList(file, change);
  if (!result.ok) return {false, result.error};
  return {true, watchListChangeText(watchListName(file.filename().string()), change, result)};
}

ListChangeOutcome changeListNamed(const Config& config, const std::string& name, const WatchListChange& change) {
  if (auto why = prepareLibraryFolder(config, LibraryFolder::WatchList, FolderUse::Write))
    return {false, "The watch list " + watchListName(name) + " cannot be changed: " + *why};
  return applyListChange(watchListPath(config.incFilePath, name), change);
}

}  // namespace zv
