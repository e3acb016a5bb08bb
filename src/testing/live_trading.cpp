/*
 * Runs the back-test in live mode over a watch list and reports, for each stock, whether a buy
 * signal is on. liveOutcome turns a stock and step into one row, and assemblePass gathers the rows
 * of one step under a heading of their own. RunLive makes a single pass from the current settings;
 * runLiveSweep makes one per step after the runner has worked through the stocks. Unlike the batch
 * test, it neither sums totals nor looks for a best step.
 */
#include "testing/live_trading.h"

#include "analysis/analysis_context.h"
#include "common/text_forms.h"
#include "settings/config.h"

namespace zv {

namespace {

void liveOutcome(const RunOptions& options, const std::vector<std::string>& symbols, const BatchFlags& flags,
                 AnalysisContext& ctx, int i, bool read, const SweepStep& step, StepOutcome& outcome) {
  const std::string& symbol = symbols[static_cast<size_t>(i)];
  if (!read) {
    outcome.text = errorRow(symbol);
    return;
  }
  runBackTest(options, ctx,
              stepOptions(step, {.batch = true,
                                 .live = true,
                                 .zorvane = flags.bZorvaneEnabled,
                                 .pyramiding = flags.bUnusualvolumeEnabled,
                                 .positiveRS = flags.bPositiveRSEnabled}));
  const BackTestResults& r = ctx.results;
  // Buy and skip rows show the symbol of the loaded series; the error row and the collected
  // symbols use the entry from the watch list.
  const std::string& name = ctx.series.stockSymbol;
  if (r.buySignalOn) {
    outcome.text = name + "\tBuy\t" + formatShortDate(r.signalDate) + "\t" + formatGeneral(r.lastStopBuy) + "\t" +
                   formatGeneral(r.lastStopLoss) + kCrLf;
    // Collected means a buy signal is on, not that the stock traded as in the batch test.
    outcome.collected = true;
  } else {
    outcome.text = name + "\tSkip" + kCrLf;
  }
}

std::string assemblePass(const std::vector<std::string>& symbols, const std::vector<StepOutcome>& outcomes,
                         size_t stepCount, size_t s, int done, const Config& stepConfig, const BatchFlags& flags,
                         const std::string& incFile, DateTime now, std::string& collected) {
  std::string text = livePassHeading(stepConfig, flags.bPositiveRSEnabled, incFile, now);
  // Cleared for each pass; otherwise a stock signalled in several steps would be listed several
  // times.
  collected.clear();
  for (int i = 0; i < done; ++i) {
    // Same layout as the runner's: with 4 steps, stock 1 at step 2 is element 1 * 4 + 2 = 6.
    const StepOutcome& o = outcomes[static_cast<size_t>(i) * stepCount + s];
    text += o.text;
    if (o.collected) collected += symbols[static_cast<size_t>(i)] + kCrLf;
  }
  return text;
}

}  // namespace

std::string liveHeading(const SweepRanges& ranges, const std::string& incFile) {
  return "Live Testing " + incFile + " for stoploss settings starting" + stopLossRangeText(ranges) + kCrLf +
         " for RS settings starting" + rsDaysRangeText(ranges) + kCrLf + separatorLine();
}

std::string livePassHeading(const Config& config, bool bPositiveRSEnabled, const std::string& incFile,
                            DateTime now) {
  std::string line62 = repeatChar('-', 62) + kCrLf;
  return "Starting Live Trading on " + formatDateTime(now) + " for " + incFile + kCrLf + separatorLine() +
         rsCheckLine(bPositiveRSEnabled) + unusualVolumeLine(config) + buyModeLine(config) + separatorLine() +
         line62 + kLiveColumnHeader + kCrLf + line62;
}

LiveReport RunLive(const std::vector<std::string>& symbols, const Config& config, const IndexSeries& index,
                   bool /*live*/, const BatchFlags& flags, const std::string& incFile, DateTime now,
                   const RunOptions& options) {
  LiveReport report;
  std::vector<SweepStep> steps{{config.stopLossLimit, config.rsDayCurr}};
  auto outcomes = runSweepStockMajor(
      symbols, config, index, steps, options,
      [&](AnalysisContext& ctx, int i, bool read, const SweepStep& step, StepOutcome& o) {
        liveOutcome(options, symbols, flags, ctx, i, read, step, o);
      },
      report.status);
  // Read stocksDone only after the runner returns; it limits the rows to stocks that have an
  // outcome.
  report.text = assemblePass(symbols, outcomes, 1, 0, report.status.stocksDone, config, flags, incFile, now,
                             report.collectedSymbols);
  report.passes = 1;
  return report;
}

LiveReport runLiveSweep(const std::vector<std::string>& symbols, Config& config, const IndexSeries& index,
                        const SweepRanges& ranges, const BatchFlags& flags, const std::string& incFile,
                        DateTime now, const RunOptions& options) {
  LiveReport report;
  report.text = liveHeading(ranges, incFile);
  const std::vector<SweepStep> steps = sweepSteps(ranges);
  const bool haveStocks = !symbols.empty();
  std::vector<StepOutcome> outcomes;
  if (haveStocks && !steps.empty())
    outcomes = runSweepStockMajor(
        symbols, config, index, steps, options,
        [&](AnalysisContext& ctx, int i, bool read, const SweepStep& step, StepOutcome& o) {
          liveOutcome(options, symbols, flags, ctx, i, read, step, o);
        },
        report.status);
  // Each pass heading prints settings from this copy, leaving the caller's config alone until the
  // run is known to be complete.
  Config stepConfig = config;
  // An empty list gives the main heading alone and 0 passes, though config still takes the last
  // step below.
  for (size_t s = 0; s < steps.size() && haveStocks; ++s) {
    stepConfig.stopLossLimit = steps[s].stopLossLimit;
    stepConfig.rsDayCurr = steps[s].rsDayCurr;
    // Every pass gets the same now, so all headings carry one time. The collected symbols are
    // overwritten and finish as those of the last pass.
    report.text += assemblePass(symbols, outcomes, steps.size(), s, report.status.stocksDone, stepConfig, flags,
                                incFile, now, report.collectedSymbols);
    report.passes += 1;
  }
  // A cancelled run keeps its partial text but leaves the caller's settings as they were.
  if (!report.status.cancelled && !steps.empty()) {
    config.stopLossLimit = steps.back().stopLossLimit;
    config.rsDayCurr = steps.back().rsDayCurr;
  }
  return report;
}

}  // namespace zv
