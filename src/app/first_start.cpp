#include "app/first_start.h"

#include "analysis/relative_strength.h"
#include "platform/file_system.h"
#include "platform/settings_store.h"

namespace zv {

namespace fs = std::filesystem;

namespace {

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

bool hasPriceFiles(const fs::path& stockFolder) {
  if (stockFolder.empty()) return false;
  const std::string_view index = kIndexFileName;
  for (const std::string& name : listFolder(stockFolder, ".txt"))
    if (name.size() != index.size() || !endsWithIgnoringCase(name, index)) return true;
  return false;
}

std::optional<fs::path> findSampleLibrary(const fs::path& programFolder) {
  for (const fs::path& candidate : {programFolder / ".." / "share" / "zorvanes" / "sample", programFolder / "sample"}) {
    if (hasPriceFiles(candidate / "data")) return candidate.lexically_normal();
  }
  return std::nullopt;
}

fs::path sampleCopyFolder() { return defaultStockFolder().parent_path() / "sample"; }

bool copySampleLibrary(const fs::path& sample, const fs::path& target, std::string* error) {
  std::error_code ec;
  for (const char* folder : {"data", "watchlists"}) {
    fs::create_directories(target / folder, ec);
    if (ec) {
      if (error) *error = "Cannot make the folder " + (target / folder).string() + ": " + ec.message();
      return false;
    }
  }
  return copyFolder(sample / "data", target / "data", ".txt", error) &&
         copyFolder(sample / "watchlists", target / "watchlists", ".inc", error);
}

void useLibrary(Config& config, const fs::path& root) {
  config.StockFilePath = (root / "data").string();
  config.IncFilePath = (root / "watchlists").string();
}

}  // namespace zv
