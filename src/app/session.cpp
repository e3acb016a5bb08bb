#include "app/session.h"

#include "app/first_start.h"
#include "app/prompter.h"
#include "app/rank_scans.h"
#include "app/startup.h"
#include "common/symbol.h"
#include "common/version.h"
#include "watchlists/watch_list.h"

namespace zv {

Session::Session() : config(defaultConfig()), savedConfig(config) {}

void Session::readSettings(const std::filesystem::path& file, std::vector<std::string>* fallbacks) {
  store = std::make_unique<IniSettingsStore>(file);
  config.ReadConfig(*store, &log, fallbacks);
}

std::string Session::fallbacksText(const std::vector<std::string>& fallbacks) {
  if (fallbacks.empty()) return {};
  std::string text = "Settings set back to their defaults: ";
  for (size_t i = 0; i < fallbacks.size(); ++i) text += (i ? "; " : "") + fallbacks[i];
  return text;
}

void Session::saveChangedSettings() {
  config.WriteConfig(*store, changedSettings(savedConfig, config));
  savedConfig = config;
}

bool Session::readIndex() {
  indexFound = applyStartupRules(config, index);
  return indexFound;
}

bool Session::saveSettings(Prompter& prompter) {
  try {
    saveChangedSettings();
    return true;
  } catch (const std::exception& e) {
    prompter.error("Error", std::string("The settings could not be saved: ") + e.what());
    return false;
  }
}

bool Session::saveSettingsBeforeEnd(Prompter& prompter) {
  for (;;) {
    try {
      saveChangedSettings();
      return true;
    } catch (const std::exception& e) {
      const std::string text = "The settings could not be saved to " + store->file().string() + ": " + e.what();
      switch (prompter.askRetry("Error", text)) {
        case RetryAnswer::Retry:
          break;
        case RetryAnswer::Discard:
          return true;
        case RetryAnswer::Cancel:
          return false;
      }
    }
  }
}

DesktopStart Session::startDesktop(const std::filesystem::path& settingsFile, const std::filesystem::path& debugLog,
                                   Prompter& prompter) {
  log.open(debugLog);
  std::vector<std::string> fallbacks;
  try {
    readSettings(settingsFile, &fallbacks);
  } catch (const std::exception& e) {
    prompter.error("Error", std::string("The settings could not be read: ") + e.what());
  }
  // The start page sees files arrive in the program's own stock folder; the company data
  // makes the list folder.
  prepareLibraryFolder(config, LibraryFolder::Stock, FolderUse::Read);
  openCompanyData();
  DesktopStart start;
  start.emptyLibrary = !config.stockFilePath.empty() && !hasPriceFiles(config.stockFilePath);
  start.indexRead = readIndex();
  sweepRanges = defaultSweepRanges(config);
  currentHotListPos = 0;
  start.fallbacks = fallbacksText(fallbacks);
  return start;
}

bool Session::useSampleLibrary(const std::optional<std::filesystem::path>& sample, Prompter& prompter) {
  if (!sample) {
    prompter.error("Error", "No sample library was installed with this copy of the program");
    return false;
  }
  // The installed sample is read-only and the user's own folders stay apart: work on a copy.
  const std::filesystem::path copy = sampleCopyFolder();
  std::string error;
  if (!copySampleLibrary(*sample, copy, &error)) {
    prompter.error("Error", "The sample library could not be copied: " + error);
    return false;
  }
  useLibrary(config, copy);
  saveSettings(prompter);
  openCompanyData();  // the sample's own company database
  return true;
}

std::string Session::aboutText(const std::string& toolkit, const std::filesystem::path& debugLog) const {
  const std::filesystem::path settings = store ? std::filesystem::absolute(store->file()) : defaultSettingsFile();
  return std::string("Zorvanes ") + programVersion() + "\n" +
         "Box charts, scans and back-tests of a local price library\n\n" + toolkit + "\n\n" +
         "Settings file: " + settings.string() + "\n" + "Stock files: " + config.stockFilePath + "\n" +
         "Watch lists: " + config.incFilePath + "\n" + "Debug log: " + debugLog.string();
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

std::optional<std::string> Session::openListByName(const std::string& typed) {
  if (typed.find_first_not_of(' ') == std::string::npos) return "No watch list name entered";
  const std::string name = watchListName(typed);
  if (!isSafeSymbol(name)) return "\"" + name + "\" is not a watch-list name";
  if (config.incFilePath.empty() || !readList(watchListPath(config.incFilePath, name)))
    return "There is no watch list named " + name;
  incFile = name;
  return std::nullopt;
}

bool scanHidesChart(ScanKind kind, const Config& config) {
  return !config.enableGraphUpdate && (kind == ScanKind::BuySignal || kind == ScanKind::BelowStopLoss);
}

std::string scanCancelledText(int done, size_t count) {
  return "Scan cancelled after " + std::to_string(done) + " of " + std::to_string(count) + " stocks";
}

ScanOffer Session::offerScanResult(const std::string& name, Prompter& prompter) {
  ScanOffer offer;
  offer.found = parseWatchList(scanResults).size();
  if (offer.found == 0) return offer;  // nothing found, nothing to save
  SaveFileRequest request = watchListSaveRequest(config.incFilePath, name);
  request.title = "Save the " + stocksFoundText(offer.found) + " as a watch list";
  const auto file = prompter.saveFile(request);
  if (!file || file->empty()) return offer;
  std::string error;
  if (!saveScanResult(*file, scanResults, &error)) {
    prompter.error("Error", error.empty() ? "The watch list could not be written: " + *file : error);
    return offer;
  }
  offer.saved = true;
  const std::filesystem::path saved(*file);
  std::error_code ec;
  if (!config.incFilePath.empty() && std::filesystem::equivalent(saved.parent_path(), config.incFilePath, ec))
    offer.listToShow = saved.filename().string();
  return offer;
}

std::optional<std::string> Session::runRankScan(ScanKind kind) {
  if (!stockData.available()) return companyDataMessage;
  scanResults.clear();
  if (!zv::runRankScan(kind, stockData, config, scanResults))
    return "The company database could not be read: " + stockData.lastError();
  return std::nullopt;
}

}  // namespace zv
