// The back-test entry and its two strategies.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace zv {

struct BackTestInput;    // simulation.h
struct BackTestResults;  // simulation.h

// Batch totals, reset by the batch run before each RunBatch; writeResultRow adds to them.
struct BatchTotals {
  double totalGains = 0;
  double totalLosses = 0;
  int winningStocks = 0;
  int losingStocks = 0;
  int totalTrades = 0;
};

// What one back-test runs and how. A sweep puts its step's stop loss and RS days here instead
// of into the settings.
struct BackTestOptions {
  bool batch = false;                     // quiet: no log; a result row unless live
  bool live = false;                      // signal mode: report today's buy signal instead of trading
  bool zorvane = false;                   // try the Zorvane strategy ("Zorvane")
  bool pyramiding = false;                // try the pyramiding-boxes strategy (the flag bUnusualvolumeEnabled)
  bool positiveRS = false;                // buy only on a rising relative strength ("+ve Relative Strength")
  std::optional<double> stopLossLimit{};  // dollars below a box bottom; empty: the setting stopLossLimit
  std::optional<int> rsDays{};            // RS comparison days; empty: the setting rsDayCurr
};

// Which strategy a result row names.
enum class Catalyst { UnusualVolume = 1, Zorvane = 2, PyramidingBoxes = 3 };

// A result row as data: a sweep keeps these instead of the text, which is the same for the same row.
enum class RowStatus : unsigned char { NoTrades, Completed, Burnt, Open };
struct ResultRow {
  Catalyst catalyst = Catalyst::PyramidingBoxes;
  RowStatus status = RowStatus::NoTrades;
  int tradeCount = 0;
  double profitLoss = 0;
};
// The row of the back-test results.
ResultRow resultRowOf(const BackTestResults& results, Catalyst catalyst);
// symbol TAB catalyst TAB trades TAB profit/loss TAB TAB status TAB CR LF.
void appendResultRow(std::string& text, const std::string& symbol, const ResultRow& row);
// The row in its three parts, for a sweep that keeps only the figures of a row, the one part that
// is neither the stock's nor one of a few constants: symbol TAB catalyst TAB; trades TAB
// profit/loss; TAB TAB status TAB CR LF.
void appendResultRowStart(std::string& text, std::string_view symbol, Catalyst catalyst);
void appendResultFigures(std::string& text, const ResultRow& row);
void appendResultRowEnd(std::string& text, RowStatus status);
// What the row adds to the batch totals.
void addResultRow(BatchTotals& totals, const ResultRow& row);

// A batch's result rows as its report writes them.
struct ResultRows {
  std::string batchResults;  // the rows appended by writeResultRow (CR LF line ends), when withText
  BatchTotals totals;
  std::optional<ResultRow> lastRow;  // the row writeResultRow wrote last
  // False: the rows are kept as data only. A sweep makes the text of a row only when it differs
  // from the stock's row of the step before.
  bool withText = true;
};
// Appends the row of symbol to batchResults (when withText), adds it to totals and keeps it as lastRow.
void writeResultRow(ResultRows& rows, const std::string& symbol, const ResultRow& row);

// Back-tests the stock of in (its boxes found, its RS computed when options.positiveRS) into
// results. Not batch: log is replaced by the buy-mode line and the commentary. Batch and not
// live: the stock's result row is written into rows (UnusualVolume and PyramidingBoxes both read
// "Pyramiding Boxes").
void backTest(const BackTestInput& in, const BackTestOptions& options, BackTestResults& results, std::string& log,
              ResultRows& rows);
bool tryZorvane(const BackTestInput& in, const BackTestOptions& options, BackTestResults& results, std::string& log);
void tryPyramiding(const BackTestInput& in, const BackTestOptions& options, BackTestResults& results, std::string& log);

}  // namespace zv
