// Watch lists changed in the program: a new list, symbols added to one or removed from it. Both
// front ends make every such change through changeWatchList.
#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

enum class WatchListChangeKind {
  Create,  // a new list of the symbols; a list of that name is never replaced
  Add,     // the symbols the list lacks, appended in the order given; a missing list is made
  Remove,  // every line of the symbols, in any letter case
};

struct WatchListChange {
  WatchListChangeKind kind = WatchListChangeKind::Add;
  std::vector<std::string> symbols;
};

struct WatchListChangeResult {
  bool ok = false;
  std::string error;                   // when not ok: why the list was left as it was
  std::vector<std::string> changed;    // added, removed, or the new list's symbols
  std::vector<std::string> unchanged;  // already in the list (Add) or not in it (Remove)
  size_t count = 0;                    // the list's symbols afterwards
};

// Symbols typed or pasted: separated by blanks, tabs, commas or line ends, double quotes
// dropped (as the watch-list reading rule drops them).
std::vector<std::string> splitSymbols(std::string_view text);

// Reads the list file, applies the change and writes the list back atomically, one symbol and
// CR LF a line. Symbols are checked as the download checks them and repeats among them count
// once; a symbol that may not name a file refuses the whole change. A list that cannot be read
// or written is left as it was; nothing is written when the change changes nothing.
WatchListChangeResult changeWatchList(const std::filesystem::path& file, const WatchListChange& change);

// The one line that tells the user what a change did to the list name: "Added AAPL, MSFT to
// growth (5 symbols); already in it: IBM".
std::string watchListChangeText(std::string_view name, const WatchListChange& change,
                                const WatchListChangeResult& result);

}  // namespace zv
