/*
 * Ties the four rank scans to the company store's queries and to their command-line names.
 */
#include "app/rank_scans.h"

#include "company/stock_data_store.h"
#include "settings/config.h"

namespace zv {

bool isRankScan(ScanKind kind) {
  return kind == ScanKind::TopEPSRank || kind == ScanKind::TopRSRank || kind == ScanKind::IncreasingEPS ||
         kind == ScanKind::IncreasingRS;
}

bool runRankScan(ScanKind kind, StockDataStore& store, const Config& config, std::string& scanResults) {
  // The Top queries take the percentage first, the Increasing ones the result string first.
  switch (kind) {
    case ScanKind::TopEPSRank:
      return store.EPSRankScan(config.epsRankScanPercentage, scanResults);
    case ScanKind::TopRSRank:
      return store.RSRankScan(config.rsRankScanPercentage, scanResults);
    case ScanKind::IncreasingEPS:
      return store.IncreasingEPSScan(scanResults, config.epsRankScanPercentage);
    case ScanKind::IncreasingRS:
      return store.IncreasingRSScan(scanResults, config.rsRankScanPercentage);
    // A price-pattern scan gives false as well, the same answer as a failed read; isRankScan tells
    // the two cases apart beforehand.
    default:
      return false;
  }
}

// The match is exact and case-sensitive: "TopEPS" gives nullopt.
std::optional<ScanKind> rankScanNamed(std::string_view name) {
  if (name == "topeps") return ScanKind::TopEPSRank;
  if (name == "toprs") return ScanKind::TopRSRank;
  if (name == "inceps") return ScanKind::IncreasingEPS;
  if (name == "incrs") return ScanKind::IncreasingRS;
  return std::nullopt;
}

}  // namespace zv
