#include "company/ranking.h"

#include <optional>

#include "analysis/price_file.h"
#include "chart/stock_run.h"
#include "company/company_download.h"
#include "run/list_run.h"

namespace zv {

std::vector<RSAverages> readRSAverages(const std::filesystem::path& stockFolder, const Config& config,
                                       const IndexSeries& index, const RSAverageOptions& options,
                                       RSAverageStatus& status) {
  const std::vector<StockFileEntry> files = stockFiles(stockFolder);
  const int count = static_cast<int>(files.size());
  std::vector<std::optional<RSAverages>> found(files.size());
  RunOptions run;
  run.threads = options.threads;
  run.cancel = options.cancel;
  run.rsMisalignments = options.rsMisalignments;
  if (options.progress)
    run.progress = [&](int i, int n) { options.progress(i, n, files[static_cast<size_t>(i)].symbol); };
  const RunStatus done = runList(count, config, index, run, [&](StockRun& ctx, int i) {
    const StockFileEntry& file = files[static_cast<size_t>(i)];
    if (!parseStockFile(ctx.stock.series, (stockFolder / file.fileName).string(), ctx.readBuffer)) return;
    ensureRelativeStrength(ctx);
    found[static_cast<size_t>(i)] = RSAverages{file.symbol, ctx.stock.rs.rsAverage, ctx.stock.rs.rsAveragePartial};
  });
  status.filesDone = done.stocksDone;
  status.cancelled = done.cancelled;
  std::vector<RSAverages> averages;
  averages.reserve(files.size());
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
  status.ranked =
      store.inTransaction([&] { return store.SetRSAverages(averages, &status.withRow) && store.ComputeRSRank(); });
  status.stored = status.ranked;
  return status;
}

}  // namespace zv
