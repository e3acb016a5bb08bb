/*
 * Reads the price files on several threads, takes two relative-strength averages from each and
 * hands them to the company database. readRSAverages does the reading and fills the file counts of
 * the status. computeRSAverages stores the result, and computeRSRanks stores it and computes the
 * ranks in the same transaction. Both leave the database alone when the reading was cancelled.
 */
#include "company/ranking.h"

#include <optional>

#include "analysis/price_file.h"
#include "analysis/stock_data.h"
#include "company/company_download.h"
#include "run/list_run.h"

namespace zv {

std::vector<RSAverages> readRSAverages(const std::filesystem::path& stockFolder, const Config& config,
                                       const IndexSeries& index, const RSAverageOptions& options,
                                       RSAverageStatus& status) {
  const std::vector<StockFileEntry> files = stockFiles(stockFolder);
  const int count = static_cast<int>(files.size());
  // One cell per file, written by the call for that file alone, so the threads need no lock and
  // the result keeps the file order whichever thread ends first. A cell left empty marks a file
  // that could not be parsed.
  std::vector<std::optional<RSAverages>> found(files.size());
  RunOptions run;
  run.threads = options.threads;
  run.cancel = options.cancel;
  if (options.progress)
    run.progress = [&](int i, int n) { options.progress(i, n, files[static_cast<size_t>(i)].symbol); };
  // Each thread reads into a series and buffer of its own, kept from file to file.
  struct Reader {
    StockData stock;
    std::string buffer;
  };
  // The count comes from the same run and count that runEach gets, so that each slot has its
  // reader.
  std::vector<Reader> readers(static_cast<size_t>(runThreadCount(run, count)));
  const RunStatus done = runEach(count, run, [&](int slot, int i) {
    Reader& reader = readers[static_cast<size_t>(slot)];
    const StockFileEntry& file = files[static_cast<size_t>(i)];
    if (!parseStockFile(reader.stock.series, (stockFolder / file.fileName).string(), reader.buffer)) return;
    ensureRelativeStrength(reader.stock, index, config);
    if (options.rsMisalignments) options.rsMisalignments->record(i, reader.stock.series, reader.stock.rs);
    const RSSeries& rs = reader.stock.rs;
    found[static_cast<size_t>(i)] = RSAverages{file.symbol, rs.rsAverage, rs.rsAveragePartial};
  });
  status.filesDone = done.stocksDone;
  status.cancelled = done.cancelled;
  std::vector<RSAverages> averages;
  averages.reserve(files.size());
  // Only the finished stretch from file 0 is taken; after a cancelled run a cell beyond it is
  // dropped even if it was filled.
  for (int i = 0; i < done.stocksDone; ++i)
    if (auto& a = found[static_cast<size_t>(i)]) averages.push_back(std::move(*a));
  status.filesRead = static_cast<int>(averages.size());
  return averages;
}

RSAverageStatus computeRSAverages(StockDataStore& store, const Config& config, const IndexSeries& index,
                                  const RSAverageOptions& options) {
  RSAverageStatus status;
  const std::vector<RSAverages> averages = readRSAverages(config.stockFilePath, config, index, options, status);
  if (!status.cancelled) status.stored = store.SetRSAverages(averages, &status.withRow);
  return status;
}

RSAverageStatus computeRSRanks(StockDataStore& store, const Config& config, const IndexSeries& index,
                               const RSAverageOptions& options) {
  RSAverageStatus status;
  const std::vector<RSAverages> averages = readRSAverages(config.stockFilePath, config, index, options, status);
  if (status.cancelled) return status;
  // The ranks are computed only once the averages are stored, and a false from either step undoes
  // both. Each opens a transaction of its own inside this one.
  status.ranked =
      store.inTransaction([&] { return store.SetRSAverages(averages, &status.withRow) && store.ComputeRSRank(); });
  // One commit covers both steps, so the averages are stored exactly when the ranks are.
  status.stored = status.ranked;
  return status;
}

}  // namespace zv
