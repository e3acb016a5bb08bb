/*
 * Walks a watch list stock by stock and turns what a test says of each stock into a text of
 * passing symbols. runPriceScan picks the scan and its settings for a menu entry; the scans differ
 * in the test they hand to walkScan, which leaves the reading and analysing to walkList. The two
 * signal scans share one test, a back-test of the stock, and look at different flags of its
 * outcome. The text already has the form of a watch-list file, so saveScanResult writes it
 * unchanged.
 */
#include "app/scans.h"

#include "analysis/boxes.h"
#include "analysis/price_series.h"
#include "platform/file_system.h"
#include "run/list_run.h"
#include "settings/config.h"

namespace zv {

std::string scanResultName(ScanKind kind, const Config& config) {
  switch (kind) {
    case ScanKind::WeekHigh52:
      return "52WeekHigh";
    // The name follows the setting in use: a periodXQuantity of 26 gives "26WeekHigh".
    case ScanKind::XHigh:
      return std::to_string(config.periodXQuantity) + "WeekHigh";
    case ScanKind::UnusualVolume:
      return "Unusual";
    case ScanKind::Zorvane:
      return "zorvane";
    case ScanKind::InBox:
      return "inbox";
    case ScanKind::BelowStopLoss:
      return "belowstoploss";
    case ScanKind::BuySignal:
      return "buy";
    case ScanKind::IncreasingEPS:
      return "IncreasingEPS";
    case ScanKind::IncreasingRS:
      return "IncreasingRS";
    case ScanKind::TopEPSRank:
      return "TopEPSRank";
    case ScanKind::TopRSRank:
      return "TopRSRank";
  }
  // Reached only by a value that is none of the enumerators. The switch has no default, so a
  // compiler can warn when a new kind is given no name.
  return {};
}

std::string showProgress(int current, int last) {
  return "Processing stock #" + std::to_string(current) + " of " + std::to_string(last);
}

std::string stocksFoundText(size_t count) {
  return std::to_string(count) + (count == 1 ? " stock found" : " stocks found");
}

std::string scanResultFileText(const std::string& scanResults) { return scanResults; }

bool saveScanResult(const std::filesystem::path& file, const std::string& scanResults, std::string* error) {
  return writeFileAtomic(file, scanResultFileText(scanResults), error);
}

namespace {

// The walk: hits[i] times the stock's symbol, in list order.
ScanResult walkScan(const std::vector<std::string>& symbols, const Config& config, const IndexSeries& index,
                    const RunOptions& options, const std::function<int(WalkedStock& stock)>& test) {
  // A copy, because the caller's options must keep their watch when this walk drops it.
  RunOptions walk = options;
  if (!config.enableGraphUpdate) walk.watch = nullptr;  // nothing is shown
  // These vectors have one slot per list position and the callback writes only slot i, so the
  // result comes out in list order whatever order the stocks are finished in. A stock the walk
  // does not reach keeps 0 hits and is not counted as unread.
  std::vector<int> hits(symbols.size(), 0);
  std::vector<std::string> names(symbols.size());
  // With char each flag is an object of its own; vector<bool> would pack neighbouring flags into
  // shared storage.
  std::vector<char> unread(symbols.size(), 0);
  ScanResult result;
  result.status = walkList(symbols, config, index, walk, [&](WalkedStock& stock, int i, bool read) {
    // A stock that was not read must not reach the test, so only its position is noted.
    if (!read) {
      unread[static_cast<size_t>(i)] = 1;
      return;
    }
    hits[static_cast<size_t>(i)] = test(stock);
    // Passing stocks are listed under the symbol in their series, unread ones under the spelling
    // of the list.
    names[static_cast<size_t>(i)] = stock.prepared.stock.series.stockSymbol;
  });
  for (size_t i = 0; i < symbols.size(); ++i) {
    if (unread[i]) result.unreadSymbols.push_back(symbols[i]);
    // Hits of 1, 0 and 2 for A, B and C list A once and C twice, each with its CR LF.
    for (int h = 0; h < hits[i]; ++h) result.scanResults += names[i] + "\r\n";
  }
  return result;
}

}  // namespace

ScanResult scanWeekHigh(const std::vector<std::string>& symbols, const Config& config, const IndexSeries& index,
                        int weeks, int maxDaysAgo, const RunOptions& options) {
  return walkScan(symbols, config, index, options,
                  [&](WalkedStock& w) { return weekHighPasses(w.prepared.stock.series, weeks, maxDaysAgo) ? 1 : 0; });
}

ScanResult scanUnusualVolume(const std::vector<std::string>& symbols, const Config& config, const IndexSeries& index,
                             int period, const RunOptions& options) {
  return walkScan(symbols, config, index, options, [&](WalkedStock& w) {
    // The search goes in as a callback, so unusualVolumePasses controls when it runs and with
    // which look-back.
    return unusualVolumePasses(w.prepared.span.dayCount, period,
                               [&](int& lookBack) {
                                 return findUnusualVolume(w.prepared.stock.series, w.config.unusualVolumePercentage,
                                                          lookBack, nullptr, w.overlays);
                               })
               ? 1
               : 0;
  });
}

ScanResult scanZorvane(const std::vector<std::string>& symbols, const Config& config, const IndexSeries& index,
                       int period, const RunOptions& options) {
  // The number returned is not brought down to 0 or 1 as in the other scans, so one stock can be
  // listed several times.
  return walkScan(symbols, config, index, options,
                  [&](WalkedStock& w) { return zorvaneHits(w.prepared.found.zorvanes, period); });
}

ScanResult scanInBox(const std::vector<std::string>& symbols, const Config& config, const IndexSeries& index,
                     const RunOptions& options) {
  return walkScan(symbols, config, index, options,
                  [](WalkedStock& w) { return inBoxPasses(w.prepared.found.boxes) ? 1 : 0; });
}

namespace {

ScanResult signalScan(const std::vector<std::string>& symbols, const Config& config, const IndexSeries& index,
                      const RunOptions& options, bool belowStopLoss) {
  return walkScan(symbols, config, index, options, [&](WalkedStock& w) {
    // A fresh outcome for each stock, so that no flag carries over from the stock before.
    BackTestOutcome outcome;
    runBackTest(options, w,
                {.batch = true,
                 .live = true,
                 .zorvane = true,
                 .pyramiding = w.config.useUnusualVolume,
                 .positiveRS = w.config.rsCheckEnabled},
                {}, outcome);
    return (belowStopLoss ? outcome.results.belowStopLoss : outcome.results.buySignalOn) ? 1 : 0;
  });
}

}  // namespace

ScanResult scanBelowStopLoss(const std::vector<std::string>& symbols, const Config& config, const IndexSeries& index,
                             const RunOptions& options) {
  return signalScan(symbols, config, index, options, true);
}

ScanResult scanBuySignal(const std::vector<std::string>& symbols, const Config& config, const IndexSeries& index,
                         const RunOptions& options) {
  return signalScan(symbols, config, index, options, false);
}

ScanResult runPriceScan(ScanKind kind, const std::vector<std::string>& symbols, const Config& config,
                        const IndexSeries& index, const RunOptions& options) {
  switch (kind) {
    case ScanKind::WeekHigh52:
      return scanWeekHigh(symbols, config, index, 52, config.period52week, options);
    case ScanKind::XHigh:
      return scanWeekHigh(symbols, config, index, config.periodXQuantity, 115, options);
    case ScanKind::UnusualVolume:
      return scanUnusualVolume(symbols, config, index, config.periodBoxScan, options);
    case ScanKind::Zorvane:
      return scanZorvane(symbols, config, index, config.periodBoxScan, options);
    case ScanKind::InBox:
      return scanInBox(symbols, config, index, options);
    case ScanKind::BelowStopLoss:
      return scanBelowStopLoss(symbols, config, index, options);
    case ScanKind::BuySignal:
      return scanBuySignal(symbols, config, index, options);
    // The rank kinds are answered from the company database by runRankScan, not by a walk.
    default:
      return {};
  }
}

}  // namespace zv
