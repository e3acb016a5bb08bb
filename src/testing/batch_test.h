// The batch back-test: the back-test of every stock of a watch list with result rows and totals,
// swept over the stop-loss and RS-days ranges, and the combination with the largest profit.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/backtest.h"
#include "run/list_run.h"
#include "testing/sweep.h"

namespace zv {

struct Config;
struct IndexSeries;

// The three check boxes of the test windows.
struct BatchFlags {
  bool bZorvaneEnabled = false;        // "Zorvane"
  bool bUnusualvolumeEnabled = false;  // "Pyramiding Boxes"
  bool bPositiveRSEnabled = false;     // "+ve Relative Strength"
};

struct BatchReport {
  std::string text;              // what the run appends to the report (CR LF line ends)
  std::string collectedSymbols;  // symbols of the last RunBatch that traded, each + CR LF
  BatchTotals totals;            // of the last RunBatch
  int stepCount = 0;             // N of "Step k of N"
  int stepsRun = 0;              // k at the end
  RunStatus status;              // a cancelled run reports the stocks done, without the best combination
};

// One RunBatch with the current settings: the column header, one row per stock (or its error
// row), the summary. live and the flags go to backTest unchanged.
BatchReport RunBatch(const std::vector<std::string>& symbols, const Config& config, const IndexSeries& index,
                     bool live, const BatchFlags& flags, const std::string& incFile,
                     const RunOptions& options = {});

// The batch window's "&Run": the heading, one RunBatch per step (when the list is not empty) and,
// with more than one step, the "Maximum profit" block. Each file is read once for all steps; the
// text is the one a run of the steps one after another gives. The run's settings take each step's
// stopLossLimit and rsDayCurr; config keeps the last step's values afterwards (unless cancelled).
BatchReport runBatchSweep(const std::vector<std::string>& symbols, Config& config, const IndexSeries& index,
                          const SweepRanges& ranges, const BatchFlags& flags, const std::string& incFile,
                          const RunOptions& options = {});

// Pieces of the report.
inline constexpr const char* kBatchColumnHeader =
    " Symbol \t Catalyst \t\t Trades \t Profit/Loss \t Status \r\n";
std::string batchHeading(const Config& config, const SweepRanges& ranges, const std::string& incFile);
std::string batchSummary(const Config& config, bool bPositiveRSEnabled, const std::string& incFile,
                         const BatchTotals& totals);
std::string maximumProfitBlock(double best, double bestStopLoss, int bestDays);
std::string errorRow(const std::string& symbol);  // symbol TAB "Error opening stock file " CR LF

// The window labels.
std::string stepCountCaption(int k, int n);        // "Step " k " of " n
std::string stockCountCaption(int i, int n);       // i "/" n, i from 1

// What "Save &Inc" and "&Save Results" write: the text and one more CR LF.
std::string saveIncText(const std::string& collectedSymbols);
std::string saveResultsText(const std::string& results);
// Writes text atomically; false with a message when it fails (the old file is kept).
bool saveReportFile(const std::filesystem::path& file, const std::string& text, std::string* error = nullptr);

}  // namespace zv
