/*
 * Back-tests a watch list and lays the results out as report text, for one pair of settings or for
 * a whole sweep. The sweep runner calls batchOutcome for a stock and a step, and the outcomes land
 * in one flat vector grouped by stock. assembleStep then picks one step's rows out of that vector,
 * so work done stock by stock still reads step by step. The runner must have returned before any
 * text is assembled, because the status it fills says how many stocks have outcomes.
 */
#include "testing/batch_test.h"

#include "analysis/analysis_context.h"
#include "common/text_forms.h"
#include "platform/file_system.h"
#include "settings/config.h"

namespace zv {

namespace {

std::string line51(char c) { return repeatChar(c, 51) + kCrLf; }

// One stock at one step: its result row (or error row), its totals, and whether it traded.
void batchOutcome(const RunOptions& options, const std::vector<std::string>& symbols, bool live,
                  const BatchFlags& flags, AnalysisContext& ctx, int i, bool read, const SweepStep& step,
                  StepOutcome& outcome) {
  // Leaves before ctx is used: without a read there is no back-test, so its results would not
  // belong to this stock.
  if (!read) {
    outcome.text = errorRow(symbols[static_cast<size_t>(i)]);
    return;
  }
  runBackTest(options, ctx,
              stepOptions(step, {.batch = true,
                                 .live = live,
                                 .zorvane = flags.bZorvaneEnabled,
                                 .pyramiding = flags.bUnusualvolumeEnabled,
                                 .positiveRS = flags.bPositiveRSEnabled}));
  outcome.text = ctx.batchResults;
  outcome.totals = ctx.totals;
  // A stock without trades keeps its row in the report but stays out of the collected symbols.
  outcome.collected = ctx.results.tradeCount > 0;
}

struct StepBlock {
  std::string text;
  std::string collectedSymbols;
  BatchTotals totals;
};

// RunBatch's text for step s from the outcomes of the first `done` stocks, in list order. The
// totals are summed stock by stock in list order, as a run of this step alone adds them.
StepBlock assembleStep(const std::vector<std::string>& symbols, const std::vector<StepOutcome>& outcomes,
                       size_t stepCount, size_t s, int done, const Config& stepConfig, const BatchFlags& flags,
                       const std::string& incFile) {
  StepBlock block;
  block.text = kBatchColumnHeader + separatorLine();
  // Stops at done, not at the size of the list, so a cancelled run reports just the stocks it
  // finished.
  for (int i = 0; i < done; ++i) {
    // Outcomes lie stock by stock: with 3 steps, stock 2 at step 1 is element 2 * 3 + 1 = 7. The
    // stepCount passed in must be the one the runner was given, or rows of different steps mix.
    const StepOutcome& o = outcomes[static_cast<size_t>(i) * stepCount + s];
    block.text += o.text;
    // Sums of doubles depend on the order of addition; another order could change the last digits
    // and so decide a near tie between steps differently.
    block.totals.totalGains += o.totals.totalGains;
    block.totals.totalLosses += o.totals.totalLosses;
    block.totals.winningStocks += o.totals.winningStocks;
    block.totals.losingStocks += o.totals.losingStocks;
    block.totals.totalTrades += o.totals.totalTrades;
    if (o.collected) block.collectedSymbols += symbols[static_cast<size_t>(i)] + kCrLf;
  }
  // The summary prints the stop loss and RS days from stepConfig, so the caller has to set these
  // to the values of step s first.
  block.text += batchSummary(stepConfig, flags.bPositiveRSEnabled, incFile, block.totals);
  return block;
}

}  // namespace

std::string errorRow(const std::string& symbol) { return symbol + "\tError opening stock file " + kCrLf; }

std::string batchHeading(const Config& config, const SweepRanges& ranges, const std::string& incFile) {
  return "Batch Testing " + incFile + kCrLf + "Stoploss settings starting" + stopLossRangeText(ranges) + kCrLf +
         "RS settings starting" + rsDaysRangeText(ranges) + kCrLf + separatorLine() + buyModeLine(config) +
         separatorLine();
}

std::string batchSummary(const Config& config, bool bPositiveRSEnabled, const std::string& incFile,
                         const BatchTotals& t) {
  auto amount = [](double v) { return formatFixed(v, 2, true, true); };
  std::string s;
  s += line51('-');
  s += "Stop loss is " + formatFixed(config.stopLossLimit, 3, true, true) + "$ below bottom" + kCrLf;
  s += "RS Day Comparison is for " + std::to_string(config.rsDayCurr) + " before today" + kCrLf;
  s += rsCheckLine(bPositiveRSEnabled);
  s += unusualVolumeLine(config);
  s += line51('-');
  s += "Filter = " + incFile + kCrLf;
  s += line51('-');
  s += "Profit Making Stocks = " + std::to_string(t.winningStocks) + kCrLf;
  s += "Loss Making Stocks = " + std::to_string(t.losingStocks) + kCrLf;
  s += "Total Trades = " + std::to_string(t.totalTrades) + kCrLf;
  s += "Profitable Trades = " + amount(t.totalGains) + kCrLf;
  s += "Losing Trades = " + amount(t.totalLosses) + kCrLf;
  // Losses are added, not subtracted, so they must arrive as negative amounts: gains of 500 and
  // losses of -200 give 300.
  s += "Total Profit/Loss = " + amount(t.totalGains + t.totalLosses) + kCrLf;
  s += line51('-');
  s += line51('=');
  return s;
}

std::string maximumProfitBlock(double best, double bestStopLoss, int bestDays) {
  return std::string(kCrLf) + kCrLf + kCrLf + line51('*') + "Maximum profit = " + formatFixed(best, 2, true, false) +
         " with a stoploss setting " + formatFixed(bestStopLoss, 2, true, false) +
         "$ below box bottom and RS comparison at " + std::to_string(bestDays) + " days." + kCrLf + line51('*');
}

std::string stepCountCaption(int k, int n) { return "Step " + std::to_string(k) + " of " + std::to_string(n); }
std::string stockCountCaption(int i, int n) { return std::to_string(i) + "/" + std::to_string(n); }

std::string saveIncText(const std::string& collectedSymbols) { return collectedSymbols + kCrLf; }
std::string saveResultsText(const std::string& results) { return results + kCrLf; }

bool saveReportFile(const std::filesystem::path& file, const std::string& text, std::string* error) {
  return writeFileAtomic(file, text, error);
}

BatchReport RunBatch(const std::vector<std::string>& symbols, const Config& config, const IndexSeries& index,
                     bool live, const BatchFlags& flags, const std::string& incFile, const RunOptions& options) {
  BatchReport report;
  // A single run is a sweep of one step, which lets it share the runner and the assembly with
  // runBatchSweep.
  std::vector<SweepStep> steps{{config.stopLossLimit, config.rsDayCurr}};
  auto outcomes = runSweepStockMajor(
      symbols, config, index, steps, options,
      [&](AnalysisContext& ctx, int i, bool read, const SweepStep& step, StepOutcome& o) {
        batchOutcome(options, symbols, live, flags, ctx, i, read, step, o);
      },
      report.status);
  // With one step the index i * 1 + 0 is simply the stock's place in the list. stocksDone is valid
  // here because the runner has already filled the status.
  StepBlock block = assembleStep(symbols, outcomes, 1, 0, report.status.stocksDone, config, flags, incFile);
  report.text = std::move(block.text);
  report.collectedSymbols = std::move(block.collectedSymbols);
  report.totals = block.totals;
  report.stepCount = 1;
  report.stepsRun = 1;
  return report;
}

BatchReport runBatchSweep(const std::vector<std::string>& symbols, Config& config, const IndexSeries& index,
                          const SweepRanges& ranges, const BatchFlags& flags, const std::string& incFile,
                          const RunOptions& options) {
  BatchReport report;
  report.text = batchHeading(config, ranges, incFile);
  report.stepCount = sweepStepCount(ranges);
  const std::vector<SweepStep> steps = sweepSteps(ranges);
  const bool haveStocks = !symbols.empty();

  std::vector<StepOutcome> outcomes;
  // Without stocks or steps the runner is not called, outcomes stays empty and the status keeps
  // its initial values.
  if (haveStocks && !steps.empty())
    outcomes = runSweepStockMajor(
        symbols, config, index, steps, options,
        [&](AnalysisContext& ctx, int i, bool read, const SweepStep& step, StepOutcome& o) {
          // A sweep passes live as false; only RunBatch lets its caller choose.
          batchOutcome(options, symbols, false, flags, ctx, i, read, step, o);
        },
        report.status);

  // Starting at 0 means only a step with a net profit can become the best: sums of -50, 120 and
  // 300 select the third.
  double best = 0, bestStopLoss = 0;
  int bestDays = 0;
  // The steps write to this copy, so the caller's config is still unchanged if the run turns out
  // to be cancelled.
  Config stepConfig = config;
  for (size_t s = 0; s < steps.size(); ++s) {
    // Counted before the check for an empty list, so stepsRun reaches the number of steps even
    // when there are no stocks.
    report.stepsRun += 1;
    stepConfig.stopLossLimit = steps[s].stopLossLimit;
    stepConfig.rsDayCurr = steps[s].rsDayCurr;
    if (!haveStocks) continue;
    StepBlock block =
        assembleStep(symbols, outcomes, steps.size(), s, report.status.stocksDone, stepConfig, flags, incFile);
    report.text += block.text;
    // The text grows with each step, while the symbols and totals are replaced and end up as those
    // of the last step.
    report.collectedSymbols = std::move(block.collectedSymbols);
    report.totals = block.totals;
    double sum = block.totals.totalGains + block.totals.totalLosses;
    if (sum > best) {  // a later tie keeps the earlier combination
      best = sum;
      bestStopLoss = stepConfig.stopLossLimit;
      bestDays = stepConfig.rsDayCurr;
    }
  }
  // Must come before the write to config and the profit block: a best combination drawn from part
  // of the list could mislead.
  if (report.status.cancelled) return report;
  if (!steps.empty()) {
    // The caller is left with the last step, not the best one: after stop losses 0.1, 0.2 and 0.3
    // it holds 0.3 even if 0.2 earned most.
    config.stopLossLimit = steps.back().stopLossLimit;
    config.rsDayCurr = steps.back().rsDayCurr;
  }
  if (report.stepsRun > 1) report.text += maximumProfitBlock(best, bestStopLoss, bestDays);
  return report;
}

}  // namespace zv
