// The RS-average phase of "Compute RS Rank": the relative-strength averages of every price file
// of the stock-file folder, stored in the company database.
#pragma once
#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "company/stock_data_store.h"

namespace zv {

struct Config;
struct IndexSeries;
class RSMisalignmentTally;

struct RSAverageOptions {
  int threads = 0;  // for the reading; 0: one per core
  // Before file i of count is read (its symbol for the caption); in increasing i, one call at a time.
  std::function<void(int i, int count, const std::string& symbol)> progress;
  const std::atomic<bool>* cancel = nullptr;
  RSMisalignmentTally* rsMisalignments = nullptr;  // each file's RS goes there (see RunOptions)
};

struct RSAverageStatus {
  int filesDone = 0;  // files 0 .. filesDone - 1 were read
  int filesRead = 0;  // of those, the ones that could be read
  int withRow = 0;    // of those, the ones with a row in the company database (the others are not ranked)
  bool cancelled = false;
  bool stored = false;  // the averages were written
  bool ranked = false;  // (computeRSRanks) and the ranks computed from them
};

// rsAverage and rsAveragePartial of each price file (read on all cores), computed whatever the
// setting showRS (0 and 0 without the index file), then SetRSAvg for each in file order inside
// one transaction (a stock without a row is not added). A file that cannot be read is skipped.
std::vector<RSAverages> readRSAverages(const std::filesystem::path& stockFolder, const Config& config,
                                       const IndexSeries& index, const RSAverageOptions& options,
                                       RSAverageStatus& status);
RSAverageStatus computeRSAverages(StockDataStore& store, const Config& config, const IndexSeries& index,
                                  const RSAverageOptions& options = {});
// "Compute RS Rank": the averages as above, then storing them and computing the RS ranks in one
// transaction, so a run stopped at any point leaves the old averages and ranks or the new ones,
// never new averages beside old ranks. Nothing is stored when the reading is cancelled.
RSAverageStatus computeRSRanks(StockDataStore& store, const Config& config, const IndexSeries& index,
                               const RSAverageOptions& options = {});

}  // namespace zv
