// File-system services: whole-file reads, atomic replacement, folder listings.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// True when the path names an existing file or folder.
bool fileExists(const std::filesystem::path& path);

// Reads the whole file into buffer (reused; grows only). False when it cannot be opened or read.
bool readWholeFile(const std::filesystem::path& path, std::string& buffer);

// Writes content to a temporary file in the target's folder, syncs it and renames it over
// the target, so a failed write leaves the old file. On failure returns false and sets error.
bool writeFileAtomic(const std::filesystem::path& path, std::string_view content,
                     std::string* error = nullptr);

// Names (with extension, without folder) of the regular files in folder whose name ends with
// extension (e.g. ".inc", compared without regard to case), ordered by name ignoring case.
std::vector<std::string> listFolder(const std::filesystem::path& folder, std::string_view extension);

// Case-insensitive ordering of names, the order every folder listing uses.
bool lessIgnoringCase(std::string_view a, std::string_view b);
bool endsWithIgnoringCase(std::string_view name, std::string_view suffix);

// Looks up name in folder without regard to case ("^IXIC.txt" finds "^ixic.txt").
// Returns folder/name when nothing matches.
std::filesystem::path findIgnoringCase(const std::filesystem::path& folder, std::string_view name);

}  // namespace zv
