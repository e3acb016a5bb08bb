/*
 * Applies one change to a watch-list file and words its outcome for the user. The given symbols
 * are checked before the lock is taken, so a bad one refuses the whole change early; the list is
 * then read, changed in memory and written back while the lock is held. SymbolCollection does the
 * matching without regard to case, while a plain vector keeps the file's order and repeated lines.
 * watchListChangeText builds its sentence from the result alone, without reading the file again.
 */
#include "watchlists/watch_list_change.h"

#include "common/symbol.h"
#include "platform/file_lock.h"
#include "platform/file_system.h"
#include "watchlists/set_ops.h"
#include "watchlists/watch_list.h"

namespace zv {

namespace {

// A pasted list of hundreds is named by its first few.
constexpr size_t kSymbolsNamed = 10;

// Twelve symbols give the first ten and " and 2 more"; exactly ten give no tail.
std::string namedSymbols(const std::vector<std::string>& symbols) {
  std::string text;
  for (size_t i = 0; i < symbols.size() && i < kSymbolsNamed; ++i) text += (i ? ", " : "") + symbols[i];
  if (symbols.size() > kSymbolsNamed) text += " and " + std::to_string(symbols.size() - kSymbolsNamed) + " more";
  return text;
}

std::string symbolCount(size_t count) { return std::to_string(count) + (count == 1 ? " symbol" : " symbols"); }

WatchListChangeResult refused(std::string error) {
  WatchListChangeResult result;
  result.error = std::move(error);
  return result;
}

}  // namespace

std::vector<std::string> splitSymbols(std::string_view text) {
  std::vector<std::string> symbols;
  std::string symbol;
  // Runs one step past the end, where a made-up blank closes the last symbol.
  for (size_t i = 0; i <= text.size(); ++i) {
    const char c = i < text.size() ? text[i] : ' ';
    if (c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n') {
      if (!symbol.empty()) symbols.push_back(std::move(symbol));
      // A moved-from string has no promised content, so it is emptied before the next symbol is
      // gathered.
      symbol.clear();
    } else if (c != '"') {
      symbol += c;
    }
  }
  return symbols;
}

WatchListChangeResult changeWatchList(const std::filesystem::path& file, const WatchListChange& change) {
  const std::string list = "the watch list \"" + file.string() + "\"";
  SymbolCollection given;
  for (const std::string& symbol : change.symbols) {
    if (!isSafeSymbol(symbol)) return refused(unsafeSymbolMessage(symbol));
    if (auto problem = listSymbolProblem(symbol)) return refused(*problem);
    // A repeat is dropped and the first spelling stays: "aapl, AAPL" counts as "aapl".
    given.add(symbol);
  }
  // Create may come without symbols and then makes an empty list.
  if (given.size() == 0 && change.kind != WatchListChangeKind::Create) return refused("no symbol given");

  // Read, changed and written under the list's lock, so a change of another run is not lost.
  FileLock lock;
  std::string lockError;
  if (!lock.acquire(file, &lockError)) return refused(lockError);
  std::vector<std::string> symbols;
  std::string text;
  const ReadResult read = readWholeFile(file, text);
  if (read) {
    if (change.kind == WatchListChangeKind::Create) return refused(list + " already exists");
    symbols = parseWatchList(text);
  } else if (read.problem != ReadProblem::Missing || change.kind == WatchListChangeKind::Remove) {
    return refused("cannot read " + list + ": it " + readProblemText(read));
  }

  WatchListChangeResult result;
  if (change.kind == WatchListChangeKind::Remove) {
    SymbolCollection removed;
    std::vector<std::string> kept;
    for (std::string& symbol : symbols) {
      if (given.contains(symbol))
        removed.add(symbol);  // a repeated line goes too, named once
      else
        kept.push_back(std::move(symbol));
    }
    // Reported in the spelling the user gave: removing "Aapl" from AAPL, aapl, IBM drops both
    // lines and names "Aapl" once.
    for (const std::string& symbol : given.members())
      (removed.contains(symbol) ? result.changed : result.unchanged).push_back(symbol);
    symbols = std::move(kept);
  } else {
    // Used for lookup only, as it drops repeats that the file should keep. It needs no update in
    // the loop below, because given holds no symbol twice.
    SymbolCollection held;
    for (const std::string& symbol : symbols) held.add(symbol);
    for (const std::string& symbol : given.members()) {
      if (held.contains(symbol)) {
        result.unchanged.push_back(symbol);
        continue;
      }
      symbols.push_back(symbol);
      result.changed.push_back(symbol);
    }
  }
  // Counts lines, so a symbol that stands twice in the file counts twice.
  result.count = symbols.size();
  const bool newFile = !read;
  // A new list is written even when empty. An existing one that gains or loses nothing is not
  // rewritten, so its quotes, blanks and line ends stay.
  if (newFile || !result.changed.empty()) {
    std::string error;
    if (!writeWatchListFile(file, watchListText(symbols, false), &error))
      return refused(error.empty() ? list + " could not be written" : error);
  }
  result.ok = true;
  return result;
}

std::string watchListChangeText(std::string_view name, const WatchListChange& change,
                                const WatchListChangeResult& result) {
  if (!result.ok) return result.error;
  const std::string list(name);
  const std::string count = " (" + symbolCount(result.count) + ")";
  switch (change.kind) {
    case WatchListChangeKind::Create:
      if (result.changed.empty()) return "Created " + list + count;
      return "Created " + list + " with " + namedSymbols(result.changed) + count;
    case WatchListChangeKind::Add:
      if (result.changed.empty()) return list + " already holds " + namedSymbols(result.unchanged) + count;
      return "Added " + namedSymbols(result.changed) + " to " + list + count +
             (result.unchanged.empty() ? "" : "; already in it: " + namedSymbols(result.unchanged));
    case WatchListChangeKind::Remove:
      if (result.changed.empty()) return list + " holds none of " + namedSymbols(result.unchanged) + count;
      return "Removed " + namedSymbols(result.changed) + " from " + list + count +
             (result.unchanged.empty() ? "" : "; not in it: " + namedSymbols(result.unchanged));
  }
  return {};
}

}  // namespace zv
