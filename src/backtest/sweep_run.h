// The one sweep driver of the batch back-test and the live scan: a request (the list, the ranges,
// the strategy check boxes, the list's name, the time) run over the stop-loss and RS-days steps
// into the report of its kind.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/backtest.h"
#include "analysis/trade_sink.h"
#include "backtest/backtest_stats.h"
#include "backtest/live_trading.h"
#include "backtest/sweep.h"
#include "common/date.h"
#include "run/list_run.h"

namespace zv {

struct Config;
struct IndexSeries;

// The three check boxes of the test windows.
struct BatchFlags {
  bool bZorvaneEnabled = false;     // "Zorvane"
  bool pyramidingBoxes = false;     // bUnusualvolumeEnabled: "Pyramiding Boxes"
  bool bPositiveRSEnabled = false;  // "+ve Relative Strength"
};

// Why a run with these boxes can trade nothing (neither strategy ticked); empty when it can.
std::string noStrategyReason(const BatchFlags& flags);

enum class SweepReportKind {
  Batch,  // the back-test window: result rows, totals and the best combination
  Live,   // the scan window: today's buy signals, one pass per step
};

struct SweepRequest {
  SweepReportKind kind = SweepReportKind::Batch;
  std::vector<std::string> symbols;
  SweepRanges ranges;
  BatchFlags flags;
  std::string incFile;  // the list's name as the report shows it
  DateTime now = 0;     // the time a live pass heading shows
  // Every step keeps its trades (a batch) or its buy signals (a live run); otherwise none are recorded.
  bool collectTrades = false;
  // A batch that collects its trades keeps every step's rows as data too (a row per stock and step).
  bool collectRows = false;
  // The sink takes LF line ends: the steps' blocks are changed on the run's threads, so that the
  // one thread that writes them in order only copies.
  bool sinkTakesLf = false;
};

// One step as data: its values, its totals and, when asked for, its trades or buy signals in list
// order.
// A batch stock's result row at one step, as the report's row shows it: none when the stock
// could not be read (the report's "Error opening stock file") or no strategy ran on it.
struct StockRow {
  std::string symbol;
  bool read = false;
  std::optional<ResultRow> row;
};

struct SweepStepResult {
  SweepStep step;
  BatchTotals totals;
  std::vector<Trade> trades;
  std::vector<BuySignal> buySignals;
  std::vector<StockRow> rows;  // a batch that collected its rows: every stock of the list, in list order
};

// Where a sweep's report goes as it is written: whole lines (CR LF line ends, or LF when the
// request says sinkTakesLf), in report order.
using ReportSink = std::function<void(std::string_view piece)>;

struct SweepReport {
  std::string text;              // CR LF line ends; empty when the report went to a sink
  std::string collectedSymbols;  // the symbols that traded (batch) or signal (live) in the last step, each + CR LF
  std::vector<std::string> unreadSymbols;  // the listed stocks whose price file could not be read, in list order
  BatchTotals totals;                      // of the last batch step
  int stepCount = 0;                       // N of "Step k of N"
  // Steps written: a batch counts every step even over an empty list, a live run its passes.
  int stepsRun = 0;
  RunStatus status;  // a cancelled run reports the stocks done, without the best combination
  // The step values the settings keep afterwards: the last step's, unless cancelled or no step.
  std::optional<SweepStep> settingsAfter;
  // Every batch step written (a live run's passes when it collected), and the one the "Maximum profit" block names
  // (-1 when there is no such block or it names no step: no step made a profit).
  std::vector<SweepStepResult> steps;
  int bestStep = -1;
  bool tradesKept = false;  // the request collected its trades
  // The days of every stock read, in list order (a batch that collected its trades): with a
  // step's trades, the step's statistics.
  std::vector<TestedSpan> spans;
};

// The statistics of step s of a batch that collected its trades.
BackTestStats stepStatistics(const SweepReport& report, size_t s);

// The window's "&Run": the heading, then one block (batch) or pass (live) per step when the list
// is not empty; a batch of more than one step ends with the "Maximum profit" block. Each file is
// read once for all steps. The heading goes to sink at once, each step's block once every stock
// is done, in pieces; without a sink the report is kept in report.text. What is kept of a stock
// until then is its row's figures once for each run of steps that give it the same row.
SweepReport runSweep(const SweepRequest& request, const Config& config, const IndexSeries& index,
                     const RunOptions& options = {}, const ReportSink& sink = {});

// The progress of a sweep that has finished stocksDone of count stocks (each stock runs every
// step, so no step ends before the last stock): the step-equivalent of the work in progress,
// min(steps, 1 + floor(stocksDone * steps / count)), 1 at the start and steps at the end; and the
// stock in progress, min(count, stocksDone + 1), from 1.
int sweepStepInProgress(int stocksDone, int count, int steps);
int sweepStockInProgress(int stocksDone, int count);

// The stop loss and RS days a sweep leaves in the settings.
void keepSweepSettings(const SweepReport& report, Config& config);

}  // namespace zv
