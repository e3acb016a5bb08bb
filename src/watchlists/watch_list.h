// Watch-list files (".inc", one symbol per line) and the catalogue of the watch-list folder.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// The reading rule of one line: every double quote removed, then leading and trailing blanks
// (spaces only). Empty result: the line is skipped.
std::string cleanWatchListLine(std::string_view line);

// Symbols of a watch-list text, in order, repeats kept (the display lists keep them).
std::vector<std::string> parseWatchList(std::string_view text);

// Reads a watch-list file; nothing when it cannot be read, and then, when why is given, the
// reason ("does not exist", "is a folder, not a file", ...).
std::optional<std::vector<std::string>> readWatchList(const std::filesystem::path& file, std::string* why = nullptr);

// Each symbol followed by CR LF; with trailingEmptyLine one more CR LF (as scan results end).
std::string watchListText(const std::vector<std::string>& symbols, bool trailingEmptyLine);

// Writes text atomically; false with a message on failure (the old file is kept).
bool writeWatchListFile(const std::filesystem::path& file, std::string_view text, std::string* error = nullptr);

// The "*.inc" files of the folder, names with extension, by name ignoring case.
std::vector<std::string> watchListCatalogue(const std::filesystem::path& folder);

// "name" or "name.inc" (any case) -> "name".
std::string watchListName(std::string_view name);

// "name" or "name.inc" -> folder/name.inc.
std::filesystem::path watchListPath(const std::filesystem::path& folder, std::string_view name);

}  // namespace zv
