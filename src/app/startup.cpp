/*
 * Brings the relative-strength settings to their start values and loads the market index, so that
 * showRS ends up true exactly when the index file was read. startupOverride mirrors these
 * assignments in words: a setting newly forced in applyStartupRules needs its own case there.
 */
#include "app/startup.h"

#include "platform/file_system.h"

namespace zv {

bool applyStartupRules(Config& config, IndexSeries& index) {
  config.showRS = true;
  index.indexAvailable = false;
  const bool found = readIndexFile(index, findIgnoringCase(config.stockFilePath, kIndexFileName).string());
  if (!found) config.showRS = false;
  config.rsCheckEnabled = kRSCheckAtStart;
  config.rsDayCurr = kRSDaysAtStart;
  return found;
}

std::optional<std::string> startupOverride(const SettingInfo& setting, std::string_view value) {
  const std::string property = setting.property;
  if (property == "showRS") return "every start turns it on when the market index file is there, and off when not";
  Config config = defaultConfig();
  // The value goes into a scratch default config, so the comparisons below see the parsed setting
  // and not its spelling.
  if (!setSettingFromText(config, setting, value)) return std::nullopt;
  if (property == "rsCheckEnabled" && config.rsCheckEnabled != kRSCheckAtStart)
    return "every start turns the RS check on";
  if (property == "rsDayCurr" && config.rsDayCurr != kRSDaysAtStart)
    return "every start sets the RS days to " + std::to_string(kRSDaysAtStart);
  return std::nullopt;
}

std::string indexMissingAdvice(const Config& config) {
  return std::string(kIndexMissingMessage) + ": download ^IXIC with the Downloader, or import ^IXIC.txt into " +
         (config.stockFilePath.empty() ? std::string("the stock folder") : config.stockFilePath);
}

}  // namespace zv
