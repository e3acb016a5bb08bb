// The live-trading scan: for every stock of a watch list, whether the box method gives a buy
// signal today, with the signal date and the stop-buy and stop-loss levels.
#pragma once
#include <string>
#include <vector>

#include "run/list_run.h"
#include "common/date.h"
#include "testing/batch_test.h"
#include "testing/sweep.h"

namespace zv {

struct Config;
struct IndexSeries;

struct LiveReport {
  std::string text;              // the window's text (CR LF line ends)
  std::string collectedSymbols;  // symbols with a buy signal in the last pass, each + CR LF
  int passes = 0;                // RunLive passes made
  RunStatus status;
};

inline constexpr const char* kLiveColumnHeader = "SYMBOL   ACTION      DATE    STOPBUY     STOPLOSS             ";

// One pass over the list with the current settings: the pass heading (its time is now), one
// line per stock. The engine runs in signal mode whatever live says (the argument is kept for
// the shape it shares with RunBatch).
LiveReport RunLive(const std::vector<std::string>& symbols, const Config& config, const IndexSeries& index,
                   bool live, const BatchFlags& flags, const std::string& incFile, DateTime now,
                   const RunOptions& options = {});

// The live window's "&Run": the run heading, then one RunLive pass per sweep step (when the list
// is not empty). Each file is read once for all steps. config keeps the last step's
// stopLossLimit and rsDayCurr afterwards (unless cancelled).
LiveReport runLiveSweep(const std::vector<std::string>& symbols, Config& config, const IndexSeries& index,
                        const SweepRanges& ranges, const BatchFlags& flags, const std::string& incFile,
                        DateTime now, const RunOptions& options = {});

std::string liveHeading(const SweepRanges& ranges, const std::string& incFile);
std::string livePassHeading(const Config& config, bool bPositiveRSEnabled, const std::string& incFile, DateTime now);

}  // namespace zv
