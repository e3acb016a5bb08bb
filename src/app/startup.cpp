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

}  // namespace zv
