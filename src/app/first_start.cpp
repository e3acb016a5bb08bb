/*
 * Makes or checks the folders the path settings name, tells stocks from the market index among
 * their files, and sets up a copy of the bundled sample. The sample steps share one layout, data
 * and watchlists under a root, so the folder findSampleLibrary returns can be copied by
 * copySampleLibrary and the copy's root handed to useLibrary. Failures come back as text or false
 * for the caller to show.
 */
#include "app/first_start.h"

#include "analysis/price_file.h"
#include "analysis/relative_strength.h"
#include "common/text.h"
#include "platform/file_system.h"
#include "platform/settings_store.h"

namespace zv {

namespace fs = std::filesystem;

namespace {

// Stops at the first file that fails and leaves those already copied in place; a later run skips
// them and goes on with the rest.
bool copyFolder(const fs::path& from, const fs::path& to, std::string_view extension, std::string* error) {
  std::string content;
  for (const std::string& name : listFolder(from, extension)) {
    if (fileExists(to / name)) continue;
    if (!readWholeFile(from / name, content)) {
      if (error) *error = "Cannot read " + (from / name).string();
      return false;
    }
    if (!writeFileAtomic(to / name, content, error)) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> prepareLibraryFolder(const Config& config, LibraryFolder folder, FolderUse use) {
  const bool stock = folder == LibraryFolder::Stock;
  const fs::path path = stock ? config.stockFilePath : config.incFilePath;
  const std::string what = stock ? "stock-file folder" : "watch-list folder";
  if (path.empty()) return "no " + what + " is set";
  const std::string named = "the " + what + " \"" + path.string() + "\"";
  // With an error_code, a missing or unreachable path does not throw: both tests below are then
  // false and the rules for creating the folder decide.
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (fs::is_directory(status)) return std::nullopt;
  if (fs::exists(status)) return named + " is not a folder";
  const fs::path ownFolder = stock ? defaultStockFolder() : defaultWatchListFolder();
  // Appending an empty part gives both paths a trailing separator, so "x/data" and "x/data/"
  // compare equal. The comparison is of text only: a symbolic link to the same folder counts as
  // different.
  const auto same = [](const fs::path& a, const fs::path& b) {  // "x/data/" is "x/./data"
    return (a / "").lexically_normal() == (b / "").lexically_normal();
  };
  if (use == FolderUse::Read && !same(path, ownFolder)) return named + " does not exist";
  fs::create_directories(path, ec);
  if (ec || !fs::is_directory(path, ec)) return named + " could not be created: " + ec.message();
  return std::nullopt;
}

bool hasPriceFiles(const fs::path& stockFolder) {
  if (stockFolder.empty()) return false;
  const std::string_view index = kIndexFileName;
  // Equal length plus a matching ending means the whole name equals the index's, whatever its
  // case; a longer name that merely ends like it still counts as a stock.
  for (const std::string& name : listFolder(stockFolder, ".txt"))
    if (name.size() != index.size() || !endsWithIgnoringCase(name, index)) return true;
  return false;
}

std::vector<std::string> librarySymbols(const fs::path& stockFolder) {
  std::vector<std::string> symbols;
  if (stockFolder.empty()) return symbols;
  for (const std::string& name : listFolder(stockFolder, ".txt")) symbols.push_back(stockNameFromPath(name));
  return importedStocks(symbols);
}

std::vector<std::string> importedStocks(const std::vector<std::string>& symbols) {
  // Symbols carry no folder or extension, so the index's file name is reduced the same way before
  // it is compared.
  const std::string index = stockNameFromPath(kIndexFileName);
  std::vector<std::string> stocks;
  for (const std::string& symbol : symbols)
    if (!equalsIgnoringCase(symbol, index)) stocks.push_back(symbol);
  return stocks;
}

std::optional<fs::path> findSampleLibrary(const fs::path& programFolder) {
  // From a program in /opt/z/bin the first candidate normalizes to /opt/z/share/zorvanes/sample. A
  // candidate whose data folder holds just the index is passed over.
  for (const fs::path& candidate : {programFolder / ".." / "share" / "zorvanes" / "sample", programFolder / "sample"}) {
    if (hasPriceFiles(candidate / "data")) return candidate.lexically_normal();
  }
  return std::nullopt;
}

fs::path sampleCopyFolder() { return defaultStockFolder().parent_path() / "sample"; }

bool copySampleLibrary(const fs::path& sample, const fs::path& target, std::string* error) {
  std::error_code ec;
  // Both folders must exist before the copying, since copyFolder creates none.
  for (const char* folder : {"data", "watchlists"}) {
    fs::create_directories(target / folder, ec);
    if (ec) {
      if (error) *error = "Cannot make the folder " + (target / folder).string() + ": " + ec.message();
      return false;
    }
  }
  // The lists' folder holds the company database too ("stockdata.mdb").
  return copyFolder(sample / "data", target / "data", ".txt", error) &&
         copyFolder(sample / "watchlists", target / "watchlists", ".inc", error) &&
         copyFolder(sample / "watchlists", target / "watchlists", ".mdb", error);
}

// Changes only the settings in memory; the folders are neither checked nor created here.
void useLibrary(Config& config, const fs::path& root) {
  config.stockFilePath = (root / "data").string();
  config.incFilePath = (root / "watchlists").string();
}

}  // namespace zv
