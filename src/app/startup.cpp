#include "app/startup.h"

#include "platform/file_system.h"

namespace zv {

bool applyStartupRules(Config& config, IndexSeries& index) {
  config.showRS = true;
  index.indexAvailable = false;
  const bool found = readIndexFile(index, findIgnoringCase(config.StockFilePath, kIndexFileName).string());
  if (!found) config.showRS = false;
  config.rsCheckEnabled = true;
  config.rsDayCurr = 10;
  return found;
}

std::string indexMissingAdvice(const Config& config) {
  return std::string(kIndexMissingMessage) + ": download ^IXIC with the Downloader, or import " + kIndexFileName +
         " into " + (config.StockFilePath.empty() ? std::string("the stock folder") : config.StockFilePath);
}

}  // namespace zv
