// Placeholder: implemented on its own branch.
#include "watchlists/watch_list.h"
namespace zv {
std::string cleanWatchListLine(std::string_view) { return {}; }
std::vector<std::string> parseWatchList(std::string_view) { return {}; }
std::optional<std::vector<std::string>> readWatchList(const std::filesystem::path&) { return {}; }
std::string watchListText(const std::vector<std::string>&, bool) { return {}; }
bool writeWatchListFile(const std::filesystem::path&, std::string_view, std::string*) { return false; }
std::vector<std::string> watchListCatalogue(const std::filesystem::path&) { return {}; }
std::filesystem::path watchListPath(const std::filesystem::path& f, std::string_view n) { return f / std::string(n); }
}  // namespace zv
