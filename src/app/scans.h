// The scans over a watch list: the walk, the progress caption, the result text and its file,
// and the seven price-pattern scans.
#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "analysis/boxes.h"
#include "analysis/scan_patterns.h"
#include "run/list_run.h"

namespace zv {

struct Config;
struct IndexSeries;

enum class ScanKind {
  WeekHigh52,
  XHigh,
  UnusualVolume,
  Zorvane,
  InBox,
  BelowStopLoss,
  BuySignal,
  IncreasingEPS,
  IncreasingRS,
  TopEPSRank,
  TopRSRank,
};

// The name the save dialog offers for a scan's result ("52WeekHigh", periodXQuantity + "WeekHigh", ...).
std::string scanResultName(ScanKind kind, const Config& config);

// The progress window's caption: "Processing stock #" current " of " last.
std::string showProgress(int current, int last);

struct ScanResult {
  std::string scanResults;  // each passing symbol + CR LF, in list order
  RunStatus status;
  std::vector<std::string> unreadSymbols;  // the stocks whose files could not be read, in list order
};

// "1 stock found", "N stocks found".
std::string stocksFoundText(size_t count);

// What saveScanResult writes: scanResults as they are, each symbol + CR LF, no blank line after.
std::string scanResultFileText(const std::string& scanResults);
// Writes the result as a watch list (atomically); false with a message, the old file kept.
bool saveScanResult(const std::filesystem::path& file, const std::string& scanResults, std::string* error = nullptr);

// The tests of the scans on a stock that was read and analysed (prepareStock) are those of
// analysis/scan_patterns.h.

// The scans. Each walks symbols (each stock read and analysed as prepareStock does), applies
// its test and lists the passing symbols. The chart of options.surface is drawn on only when
// the setting enableGraphUpdate is on.
ScanResult scanWeekHigh(const std::vector<std::string>& symbols, const Config& config, const IndexSeries& index,
                        int weeks, int maxDaysAgo, const RunOptions& options = {});
ScanResult scanUnusualVolume(const std::vector<std::string>& symbols, const Config& config, const IndexSeries& index,
                             int period, const RunOptions& options = {});
ScanResult scanZorvane(const std::vector<std::string>& symbols, const Config& config, const IndexSeries& index,
                       int period, const RunOptions& options = {});
ScanResult scanInBox(const std::vector<std::string>& symbols, const Config& config, const IndexSeries& index,
                     const RunOptions& options = {});
// backTest in batch and live mode (Zorvane on, pyramiding by useUnusualVolume, RS by
// rsCheckEnabled); the stock passes when belowStopLoss, or buySignalOn, is set after it.
ScanResult scanBelowStopLoss(const std::vector<std::string>& symbols, const Config& config, const IndexSeries& index,
                             const RunOptions& options = {});
ScanResult scanBuySignal(const std::vector<std::string>& symbols, const Config& config, const IndexSeries& index,
                         const RunOptions& options = {});

// A menu entry of the Scans menu: its scan with the arguments the menu gives (52 Week High:
// 52 weeks within period52week days; X High: periodXQuantity weeks within 115 days; Unusual
// Volume and Zorvanes: periodBoxScan). The rank scans are not price-pattern scans: an empty result.
ScanResult runPriceScan(ScanKind kind, const std::vector<std::string>& symbols, const Config& config,
                        const IndexSeries& index, const RunOptions& options = {});

}  // namespace zv
