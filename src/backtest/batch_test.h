// The pieces of the batch back-test's report (result rows and totals of each step, the
// combination with the largest profit) and of its window's labels and files.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/backtest.h"
#include "backtest/sweep.h"

namespace zv {

struct Config;

// Pieces of the report.
inline constexpr const char* kBatchColumnHeader = " Symbol \t Catalyst \t\t Trades \t Profit/Loss \t Status \r\n";
std::string batchHeading(const Config& config, const SweepRanges& ranges, const std::string& incFile);
std::string batchSummary(const Config& config, bool bPositiveRSEnabled, const std::string& incFile,
                         const BatchTotals& totals);
std::string maximumProfitBlock(double best, double bestStopLoss, int bestDays);
std::string errorRow(const std::string& symbol);  // symbol TAB "Error opening stock file " CR LF

// The window labels.
std::string stepCountCaption(int k, int n);   // "Step " k " of " n
std::string stockCountCaption(int i, int n);  // i "/" n, i from 1

// What "Save &Inc" writes: the collected symbols as they are, each + CR LF, no blank line after.
std::string saveIncText(const std::string& collectedSymbols);
std::string saveResultsText(const std::string& results);
// Writes text atomically; false with a message when it fails (the old file is kept).
bool saveReportFile(const std::filesystem::path& file, const std::string& text, std::string* error = nullptr);

}  // namespace zv
