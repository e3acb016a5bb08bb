#include "testing/sweep_run.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>

#include "analysis/analysis_context.h"
#include "common/text_forms.h"
#include "settings/config.h"
#include "testing/batch_test.h"
#include "testing/live_trading.h"

namespace zv {

namespace {

// What one stock gives at one step.
struct StepOutcome {
  std::string text;    // the stock's lines of this step (CR LF line ends)
  BatchTotals totals;  // its contribution to the step's totals
  bool collected = false;
  std::vector<Trade> trades;
  std::optional<BuySignal> signal;
};

// One step's lines of every stock done so far, in list order, and their totals.
struct StepBlock {
  std::string rows;
  BatchTotals totals;
  std::vector<Trade> trades;
  std::vector<BuySignal> buySignals;
};

void addTotals(BatchTotals& sum, const BatchTotals& t) {
  sum.totalGains += t.totalGains;
  sum.totalLosses += t.totalLosses;
  sum.winningStocks += t.winningStocks;
  sum.losingStocks += t.losingStocks;
  sum.totalTrades += t.totalTrades;
}

// The walk of a sweep: each stock is read once and run at every step; its outcomes go into the
// step blocks as soon as every stock before it has gone in, so the blocks fill in list order on
// any number of threads and nothing per stock and step is kept beyond the blocks' text.
class SweepWalk {
 public:
  SweepWalk(const SweepRequest& request, const std::vector<SweepStep>& steps, const RunOptions& options)
      : request_(request), steps_(steps), options_(options), blocks_(steps.size()) {}

  RunStatus run(const Config& config, const IndexSeries& index) {
    return walkList(request_.symbols, config, index, options_, [this](AnalysisContext& ctx, int i, bool read) {
      std::vector<StepOutcome> outcomes(steps_.size());
      for (size_t s = 0; s < steps_.size(); ++s) {
        ctx.totals = BatchTotals{};
        ctx.batchResults.clear();
        if (read)
          outcomes[s] = outcome(ctx, steps_[s], static_cast<int>(s));
        else
          outcomes[s].text = errorRow(request_.symbols[static_cast<size_t>(i)]);
      }
      commit(i, std::move(outcomes));
    });
  }

  const StepBlock& block(size_t s) const { return blocks_[s]; }
  std::vector<Trade> takeTrades(size_t s) { return std::move(blocks_[s].trades); }
  std::vector<BuySignal> takeSignals(size_t s) { return std::move(blocks_[s].buySignals); }
  const std::string& lastCollected() const { return lastCollected_; }

 private:
  // A stock that was read, at one step.
  StepOutcome outcome(AnalysisContext& ctx, const SweepStep& step, int stepIndex) const {
    StepOutcome o;
    const BatchFlags& f = request_.flags;
    const bool live = request_.kind == SweepReportKind::Live;
    std::optional<TradeRecorder> recorder;
    if (request_.collectTrades && !live) ctx.trades = &recorder.emplace(ctx.series.stockSymbol);
    runBackTest(options_, ctx,
                stepOptions(step, {.batch = true,
                                   .live = live,
                                   .zorvane = f.bZorvaneEnabled,
                                   .pyramiding = f.bUnusualvolumeEnabled,
                                   .positiveRS = f.bPositiveRSEnabled}));
    if (recorder) {
      ctx.trades = nullptr;
      o.trades = recorder->take();
      for (Trade& t : o.trades) t.step = stepIndex;
    }
    if (live) {
      o.text = liveSignalLine(ctx);
      o.collected = ctx.results.buySignalOn;
      if (request_.collectTrades) o.signal = liveSignalOf(ctx, stepIndex);
    } else {
      o.text = ctx.batchResults;
      o.totals = ctx.totals;
      o.collected = ctx.results.tradeCount > 0;
    }
    return o;
  }

  // Stocks finish in any order; their outcomes wait until the stocks before them are in.
  void commit(int i, std::vector<StepOutcome> outcomes) {
    std::lock_guard<std::mutex> lock(commitLock_);
    waiting_.emplace(i, std::move(outcomes));
    for (auto it = waiting_.find(nextStock_); it != waiting_.end(); it = waiting_.find(nextStock_)) {
      append(it->first, it->second);
      waiting_.erase(it);
      ++nextStock_;
    }
  }

  void append(int i, std::vector<StepOutcome>& outcomes) {
    for (size_t s = 0; s < outcomes.size(); ++s) {
      blocks_[s].rows += outcomes[s].text;
      addTotals(blocks_[s].totals, outcomes[s].totals);
      auto& trades = blocks_[s].trades;
      trades.insert(trades.end(), std::make_move_iterator(outcomes[s].trades.begin()),
                    std::make_move_iterator(outcomes[s].trades.end()));
      if (outcomes[s].signal) blocks_[s].buySignals.push_back(std::move(*outcomes[s].signal));
    }
    if (!outcomes.empty() && outcomes.back().collected)
      lastCollected_ += request_.symbols[static_cast<size_t>(i)] + kCrLf;
  }

  const SweepRequest& request_;
  const std::vector<SweepStep>& steps_;
  const RunOptions& options_;
  std::vector<StepBlock> blocks_;
  std::string lastCollected_;  // only the last step's symbols are reported
  std::mutex commitLock_;
  std::map<int, std::vector<StepOutcome>> waiting_;
  int nextStock_ = 0;
};

Config stepConfig(const Config& config, const SweepStep& step) {
  Config c = config;
  c.stopLossLimit = step.stopLossLimit;
  c.rsDayCurr = step.rsDayCurr;
  return c;
}

// The batch's blocks, one per step, and the best combination when there was more than one step.
void writeBatchSteps(const SweepRequest& request, const Config& config, SweepWalk* walk, SweepReport& report) {
  const std::vector<SweepStep> steps = sweepSteps(request.ranges);
  double best = 0, bestStopLoss = 0;
  int bestDays = 0, bestStep = -1;
  for (size_t s = 0; s < steps.size(); ++s) {
    report.stepsRun += 1;
    if (!walk) continue;
    const StepBlock& block = walk->block(s);
    const Config c = stepConfig(config, steps[s]);
    report.text += kBatchColumnHeader + separatorLine() + block.rows +
                   batchSummary(c, request.flags.bPositiveRSEnabled, request.incFile, block.totals);
    report.totals = block.totals;
    report.steps.push_back({steps[s], block.totals, walk->takeTrades(s), {}});
    const double sum = block.totals.totalGains + block.totals.totalLosses;
    // The highest total, even when every step loses; a later tie keeps the earlier combination.
    if (bestStep < 0 || sum > best) {
      best = sum;
      bestStopLoss = c.stopLossLimit;
      bestDays = c.rsDayCurr;
      bestStep = static_cast<int>(s);
    }
  }
  if (!report.status.cancelled && report.stepsRun > 1) {
    report.text += maximumProfitBlock(best, bestStopLoss, bestDays);
    report.bestStep = bestStep;
  }
}

// The live passes, one per step over a list that is not empty.
void writeLivePasses(const SweepRequest& request, const Config& config, SweepWalk* walk, SweepReport& report) {
  if (!walk) return;
  const std::vector<SweepStep> steps = sweepSteps(request.ranges);
  for (size_t s = 0; s < steps.size(); ++s) {
    report.text +=
        livePassHeading(stepConfig(config, steps[s]), request.flags.bPositiveRSEnabled, request.incFile, request.now) +
        walk->block(s).rows;
    report.stepsRun += 1;
    if (request.collectTrades) report.steps.push_back({steps[s], {}, {}, walk->takeSignals(s)});
  }
}

}  // namespace

SweepReport runSweep(const SweepRequest& request, const Config& config, const IndexSeries& index,
                     const RunOptions& options) {
  const bool batch = request.kind == SweepReportKind::Batch;
  SweepReport report;
  report.text =
      batch ? batchHeading(config, request.ranges, request.incFile) : liveHeading(request.ranges, request.incFile);
  report.stepCount = sweepStepCount(request.ranges);
  const std::vector<SweepStep> steps = sweepSteps(request.ranges);

  std::optional<SweepWalk> walk;
  if (!request.symbols.empty() && !steps.empty()) {
    walk.emplace(request, steps, options);
    report.status = walk->run(config, index);
    report.collectedSymbols = walk->lastCollected();
  }
  SweepWalk* done = walk ? &*walk : nullptr;
  if (batch)
    writeBatchSteps(request, config, done, report);
  else
    writeLivePasses(request, config, done, report);
  if (!report.status.cancelled && !steps.empty()) report.settingsAfter = steps.back();
  return report;
}

int sweepStepInProgress(int stocksDone, int count, int steps) {
  if (steps < 1) return 0;
  if (count < 1) return steps;
  const long long done = std::clamp(stocksDone, 0, count);
  return static_cast<int>(std::min<long long>(steps, 1 + done * steps / count));
}

int sweepStockInProgress(int stocksDone, int count) { return std::clamp(stocksDone + 1, std::min(1, count), count); }

void keepSweepSettings(const SweepReport& report, Config& config) {
  if (!report.settingsAfter) return;
  config.stopLossLimit = report.settingsAfter->stopLossLimit;
  config.rsDayCurr = report.settingsAfter->rsDayCurr;
}

std::string noStrategyReason(const BatchFlags& flags) {
  if (flags.bZorvaneEnabled || flags.bUnusualvolumeEnabled) return {};
  return "Nothing can trade: neither \"Zorvane\" nor \"Pyramiding Boxes\" is ticked (\"+ve Relative Strength\" only "
         "filters their trades)";
}

}  // namespace zv
