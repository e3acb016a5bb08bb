// The four rank scans of the Scans menu over the company database.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "app/scans.h"

namespace zv {

class StockDataStore;

// True for TopEPSRank, TopRSRank, IncreasingEPS and IncreasingRS.
bool isRankScan(ScanKind kind);

// Appends the scan's symbols to scanResults with epsRankScanPercentage (the EPS scans) or
// rsRankScanPercentage (the RS scans). False when the database could not be read.
bool runRankScan(ScanKind kind, StockDataStore& store, const Config& config, std::string& scanResults);

// The command-line names "topeps", "toprs", "inceps", "incrs".
std::optional<ScanKind> rankScanNamed(std::string_view name);

}  // namespace zv
