#include "app/session.h"

#include "app/first_start.h"
#include "app/startup.h"
#include "watchlists/watch_list.h"

namespace zv {

Session::Session() : config(defaultConfig()), savedConfig(config) {}

void Session::readSettings(const std::filesystem::path& file, std::vector<std::string>* fallbacks) {
  store = std::make_unique<IniSettingsStore>(file);
  config.ReadConfig(*store, &log, fallbacks);
}

void Session::saveChangedSettings() {
  config.WriteConfig(*store, changedSettings(savedConfig, config));
  savedConfig = config;
}

bool Session::readIndex() {
  indexFound = applyStartupRules(config, index);
  return indexFound;
}

const std::string& Session::openCompanyData() {
  if (!config.stockFilePath.empty()) epsData.ReadEPSData(epsDataPath(config));
  if (config.incFilePath.empty()) {
    companyDataMessage = "No watch-list folder is set: the program runs without company data";
  } else if (auto why = prepareLibraryFolder(config, LibraryFolder::WatchList, FolderUse::Read)) {
    companyDataMessage = "No company data: " + *why;
  } else {
    const auto path = stockDataPath(config);
    const StockDataInit result = stockData.Init(path, &log);
    companyDataMessage = stockDataInitMessage(result, path, stockData.lastError());
  }
  return companyDataMessage;
}

bool Session::readList(const std::filesystem::path& file) {
  auto symbols = readWatchList(file);
  if (!symbols) return false;
  hotList = std::move(*symbols);
  hotListName = watchListName(file.filename().string());
  return true;
}

void Session::clearList() {
  hotList.clear();
  hotListName.clear();
}

}  // namespace zv
