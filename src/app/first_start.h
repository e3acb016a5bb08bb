// The first start on an empty library: is there anything to chart, and the bundled sample.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "settings/config.h"

namespace zv {

// True when the stock folder holds a price file of a stock (the market index alone is none).
bool hasPriceFiles(const std::filesystem::path& stockFolder);

// The sample library that came with the program in programFolder: installed under
// ../share/zorvanes/sample, or generated beside it in the build folder. Nothing when neither
// holds price files.
std::optional<std::filesystem::path> findSampleLibrary(const std::filesystem::path& programFolder);

// Where the user's copy of the sample lives: $XDG_DATA_HOME/zorvanes/sample.
std::filesystem::path sampleCopyFolder();

// Copies the sample's data/*.txt and watchlists/*.inc into target, keeping any file target
// already holds (the user may have edited a list). False with a message on failure.
bool copySampleLibrary(const std::filesystem::path& sample, const std::filesystem::path& target, std::string* error);

// Points the stock and watch-list folders at root/data and root/watchlists.
void useLibrary(Config& config, const std::filesystem::path& root);

}  // namespace zv
