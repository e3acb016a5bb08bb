// The first start on an empty library: the library's folders made on first use, is there
// anything to chart, and the bundled sample.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "settings/config.h"

namespace zv {

// The two folders of the library that the path settings name.
enum class LibraryFolder { Stock, WatchList };

// A command that writes into a folder makes it, parents and all, when it is missing. A reader
// makes only the program's own default folder (a first start): a folder the user named and
// mistyped is reported rather than made empty.
enum class FolderUse { Read, Write };

// Nothing when the folder the setting names is there to use (made now when the use allows it);
// else why not: "the stock-file folder "X" does not exist", "the watch-list folder "X" could not
// be created: Permission denied", "no stock-file folder is set".
std::optional<std::string> prepareLibraryFolder(const Config& config, LibraryFolder folder, FolderUse use);

// True when the stock folder holds a price file of a stock (the market index alone is none).
bool hasPriceFiles(const std::filesystem::path& stockFolder);

// The stocks of the stock folder (the market index left out), in the folder's order.
std::vector<std::string> librarySymbols(const std::filesystem::path& stockFolder);

// The symbols of an import that a watch list takes: all but the market index, in order.
std::vector<std::string> importedStocks(const std::vector<std::string>& symbols);

// The sample library that came with the program in programFolder: installed under
// ../share/zorvanes/sample, or generated beside it in the build folder. Nothing when neither
// holds price files.
std::optional<std::filesystem::path> findSampleLibrary(const std::filesystem::path& programFolder);

// Where the user's copy of the sample lives: $XDG_DATA_HOME/zorvanes/sample.
std::filesystem::path sampleCopyFolder();

// Copies the sample's data/*.txt, watchlists/*.inc and its company database into target, keeping any file target
// already holds (the user may have edited a list). False with a message on failure.
bool copySampleLibrary(const std::filesystem::path& sample, const std::filesystem::path& target, std::string* error);

// Points the stock and watch-list folders at root/data and root/watchlists.
void useLibrary(Config& config, const std::filesystem::path& root);

}  // namespace zv
