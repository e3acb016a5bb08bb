#include "backtest/sweep_run.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <stdexcept>

#include "analysis/boxes.h"
#include "backtest/batch_test.h"
#include "backtest/live_trading.h"
#include "chart/stock_run.h"
#include "common/text.h"
#include "common/text_forms.h"
#include "settings/config.h"

namespace zv {

namespace {

// The report as it is written: to the sink, or all of it into the text. A piece made on a run's
// thread is prepared there (its line ends changed when the sink takes LF) and written as it is.
class ReportWriter {
 public:
  ReportWriter(const ReportSink& sink, bool sinkTakesLf, std::string& text)
      : sink_(sink), lf_(sink && sinkTakesLf), text_(text) {}
  void prepare(std::string& piece) const {
    if (lf_) dropCarriageReturns(piece);
  }
  void writePrepared(std::string_view piece) {
    if (sink_)
      sink_(piece);
    else
      text_ += piece;
  }
  void write(std::string_view piece) {
    if (!lf_) return writePrepared(piece);
    std::string copy(piece);
    prepare(copy);
    sink_(copy);
  }

 private:
  const ReportSink& sink_;
  const bool lf_;
  std::string& text_;
};

// A hint that the bytes from p on are read soon: p's cache line and, as a row may lie across
// two, the one of p + 63 when the buffer (ending at end) reaches that far.
inline void prefetchRow(const char* p, const char* end) {
#if defined(__GNUC__)
  __builtin_prefetch(p);
  if (end - p > 63) __builtin_prefetch(p + 63);
#else
  (void)p;
  (void)end;
#endif
}

// A batch row a stock keeps, in its records: the row, then its text.
struct RowHead {
  double profitLoss = 0;
  int tradeCount = 0;
  uint16_t size = 0;  // of the text
  unsigned char catalyst = 0;
  RowStatus status = RowStatus::NoTrades;
};
static_assert(sizeof(RowHead) == 16, "every row a stock keeps costs its text and two words");

// What a sweep keeps of one stock until every stock is done.
struct StockResult {
  bool read = false;
  bool collectedLast = false;  // it traded (batch) or signals (live) in the last step
  std::string symbol;          // as read (the rows name it so)
  // Batch: its rows in step order, each a RowHead and the text, a step's row like the last one
  // kept shared; unread: its error row.
  std::string records;
  uint32_t lastRow = 0;                    // where the last row kept begins in records, + 1 (0: none)
  std::vector<BuySignal> signals;          // live: the steps with a buy signal, in step order
  std::vector<std::vector<Trade>> trades;  // batch, when trades are collected: per step
};

// The walk of a sweep: each stock is read once and run at every step. Every stock's results go
// into places of its own (written by the one thread that ran it, so no lock is taken): a batch
// row's text as the back-test wrote it, kept once for a run of steps that give the same row, so
// that joining a step's block in list order, once every stock is done, is copying.
class SweepWalk {
 public:
  SweepWalk(const SweepRequest& request, const std::vector<SweepStep>& steps, const RunOptions& options)
      : request_(request),
        steps_(steps),
        options_(options),
        stocks_(request.symbols.size()),
        spans_(request.symbols.size()) {
    if (request.kind == SweepReportKind::Batch) rowOf_.assign(stocks_.size() * steps.size(), 0);
  }

  RunStatus run(const Config& config, const IndexSeries& index) {
    const RunStatus status =
        walkList(request_.symbols, config, index, options_, [this](StockRun& ctx, int i, bool read) {
          StockResult& stock = stocks_[static_cast<size_t>(i)];
          stock = StockResult{};
          if (!read) {
            stock.records = errorRow(request_.symbols[static_cast<size_t>(i)]);
            return;
          }
          stock.read = true;
          stock.symbol = ctx.stock.series.stockSymbol;
          UnusualVolumeMemo memo;
          StepsOn stepsOn(ctx, &memo);
          for (size_t s = 0; s < steps_.size(); ++s) runStep(ctx, static_cast<size_t>(i), s);
          stock.records.shrink_to_fit();  // kept until the end: no room to grow
          // Each stock writes only its own element.
          if (request_.collectTrades)
            spans_[static_cast<size_t>(i)] = testedSpanOf(ctx.stock.series, ctx.view.dayCount);
        });
    rowsOf_.resize(stocks_.size());
    for (size_t i = 0; i < stocks_.size(); ++i) {
      const StockResult& stock = stocks_[i];
      rowsOf_[i] = {stock.read, stock.records.data(), stock.records.size()};
    }
    return status;
  }

  std::vector<TestedSpan> spans() const {
    std::vector<TestedSpan> read;
    for (const auto& span : spans_)
      if (span) read.push_back(*span);
    return read;
  }

  // Step s of the stocks 0 .. done - 1 in list order, onto out; their totals added to totals.
  void writeBatchRows(size_t s, int done, std::string& out, BatchTotals& totals) const {
    // A row is one read far from the others: those of the stocks a little ahead are asked for
    // before they are needed.
    constexpr size_t kAhead = 16;
    const size_t count = static_cast<size_t>(done);
    const uint32_t* cells = rowOf_.data() + s * stocks_.size();  // step s's
    for (size_t i = 0; i < count; ++i) {
      if (i + kAhead < count && cells[i + kAhead] != 0)
        prefetchRow(rowsOf_[i + kAhead].records + cells[i + kAhead] - 1,
                    rowsOf_[i + kAhead].records + rowsOf_[i + kAhead].size);
      const StockRows& stock = rowsOf_[i];
      if (!stock.read) {
        out.append(stock.records, stock.size);
      } else if (const uint32_t at = cells[i]) {
        const RowHead head = headAt(stock.records + at - 1);
        out.append(stock.records + at - 1 + sizeof(RowHead), head.size);
        addResultRow(totals, ResultRow{.tradeCount = head.tradeCount, .profitLoss = head.profitLoss});
      }
    }
  }

  void writeLiveLines(size_t s, int done, std::string& out) const {
    for (size_t i = 0; i < static_cast<size_t>(done); ++i) {
      const StockResult& stock = stocks_[i];
      if (!stock.read)
        out += stock.records;
      else
        appendLiveSignalLine(out, stock.symbol, signalAt(stock, s));
    }
  }

  std::vector<Trade> takeTrades(size_t s, int done) {
    std::vector<Trade> all;
    for (size_t i = 0; i < static_cast<size_t>(done); ++i) {
      if (stocks_[i].trades.size() <= s) continue;
      std::vector<Trade>& t = stocks_[i].trades[s];
      all.insert(all.end(), std::make_move_iterator(t.begin()), std::make_move_iterator(t.end()));
      std::vector<Trade>().swap(t);
    }
    return all;
  }

  std::vector<BuySignal> signalsOf(size_t s, int done) const {
    std::vector<BuySignal> all;
    for (size_t i = 0; i < static_cast<size_t>(done); ++i)
      if (const BuySignal* b = signalAt(stocks_[i], s)) all.push_back(*b);
    return all;
  }

  std::string collected(int done) const {
    std::string symbols;
    for (size_t i = 0; i < static_cast<size_t>(done); ++i)
      if (stocks_[i].collectedLast) symbols += request_.symbols[i] + kCrLf;
    return symbols;
  }

 private:
  // While a stock runs its steps, whatever is thrown: the context keeps its unusual-volume
  // answers, and its rows as data only (keepRow makes the text of the rows it keeps).
  class StepsOn {
   public:
    StepsOn(StockRun& ctx, UnusualVolumeMemo* memo) : ctx_(ctx) {
      ctx.unusualVolumeMemo = memo;
      ctx.report.withText = false;
    }
    ~StepsOn() {
      ctx_.unusualVolumeMemo = nullptr;
      ctx_.report.withText = true;
    }
    StepsOn(const StepsOn&) = delete;
    StepsOn& operator=(const StepsOn&) = delete;

   private:
    StockRun& ctx_;
  };

  static const BuySignal* signalAt(const StockResult& stock, size_t s) {
    auto it = std::lower_bound(stock.signals.begin(), stock.signals.end(), static_cast<int>(s),
                               [](const BuySignal& b, int step) { return b.step < step; });
    return it != stock.signals.end() && it->step == static_cast<int>(s) ? &*it : nullptr;
  }

  static RowHead headAt(const char* record) {
    RowHead head;
    std::memcpy(&head, record, sizeof head);
    return head;
  }

  static bool sameRow(const RowHead& head, const ResultRow& row) {
    return head.tradeCount == row.tradeCount && head.profitLoss == row.profitLoss &&
           head.catalyst == static_cast<unsigned char>(row.catalyst) && head.status == row.status;
  }

  // Keeps the row of stock i at step s, with its text; a row like the last one kept (the same
  // row, so the same text) is not kept again.
  void keepRow(const ResultRow& row, size_t i, size_t s) {
    StockResult& stock = stocks_[i];
    if (stock.lastRow == 0 || !sameRow(headAt(stock.records.data() + stock.lastRow - 1), row)) {
      const size_t at = stock.records.size();
      stock.records.append(sizeof(RowHead), '\0');
      appendResultRow(stock.records, stock.symbol, row);
      const size_t size = stock.records.size() - at - sizeof(RowHead);
      if (size > UINT16_MAX || stock.records.size() >= UINT32_MAX) {
        stock.records.resize(at);
        throw std::length_error("a stock's rows are too long to keep");
      }
      const RowHead head{row.profitLoss, row.tradeCount, static_cast<uint16_t>(size),
                         static_cast<unsigned char>(row.catalyst), row.status};
      std::memcpy(stock.records.data() + at, &head, sizeof head);
      stock.lastRow = static_cast<uint32_t>(at) + 1;
    }
    rowOf_[s * stocks_.size() + i] = stock.lastRow;
  }

  // A stock that was read, at step s.
  void runStep(StockRun& ctx, size_t i, size_t s) {
    StockResult& stock = stocks_[i];
    const BatchFlags& f = request_.flags;
    const bool live = request_.kind == SweepReportKind::Live;
    const bool last = s + 1 == steps_.size();
    ctx.report.totals = BatchTotals{};
    ctx.report.lastRow.reset();
    std::optional<TradeRecorder> recorder;
    if (request_.collectTrades && !live) ctx.trades = &recorder.emplace(ctx.stock.series.stockSymbol);
    runBackTest(options_, ctx,
                stepOptions(steps_[s], {.batch = true,
                                        .live = live,
                                        .zorvane = f.bZorvaneEnabled,
                                        .pyramiding = f.pyramidingBoxes,
                                        .positiveRS = f.bPositiveRSEnabled}));
    if (recorder) {
      ctx.trades = nullptr;
      if (stock.trades.empty()) stock.trades.resize(steps_.size());
      stock.trades[s] = recorder->take();
      for (Trade& t : stock.trades[s]) t.step = static_cast<int>(s);
    }
    if (live) {
      if (auto signal = liveSignalOf(ctx.stock.series.stockSymbol, ctx.results, static_cast<int>(s)))
        stock.signals.push_back(std::move(*signal));
      if (last) stock.collectedLast = ctx.results.buySignalOn;
      return;
    }
    if (ctx.report.lastRow) keepRow(*ctx.report.lastRow, i, s);
    if (last) stock.collectedLast = ctx.results.tradeCount > 0;
  }

  const SweepRequest& request_;
  const std::vector<SweepStep>& steps_;
  const RunOptions& options_;
  std::vector<StockResult> stocks_;
  // A batch's rows by step and stock (step s's stocks side by side): where the stock's row
  // begins in its records, + 1 (0: no row).
  std::vector<uint32_t> rowOf_;
  // Each stock's records where the joining finds them, a few bytes a stock side by side.
  struct StockRows {
    bool read = false;
    const char* records = nullptr;
    size_t size = 0;
  };
  std::vector<StockRows> rowsOf_;
  std::vector<std::optional<TestedSpan>> spans_;
};

Config stepConfig(const Config& config, const SweepStep& step) {
  Config c = config;
  c.stopLossLimit = step.stopLossLimit;
  c.rsDayCurr = step.rsDayCurr;
  return c;
}

// The batch's blocks, one per step (made on the run's threads, written in order), and the best
// combination when there was more than one step.
void writeBatchSteps(const SweepRequest& request, const Config& config, const std::vector<SweepStep>& steps,
                     SweepWalk* walk, const RunOptions& options, ReportWriter& w, SweepReport& report) {
  double best = 0, bestStopLoss = 0;
  int bestDays = 0, bestStep = -1;
  const int done = report.status.stocksDone;
  if (!walk) {
    report.stepsRun = static_cast<int>(steps.size());
  } else {
    std::vector<SweepStepResult> results(steps.size());
    makeInOrder(
        static_cast<int>(steps.size()), options.threads,
        [&](int k, std::string& piece) {
          const size_t s = static_cast<size_t>(k);
          SweepStepResult& result = results[s];
          result.step = steps[s];
          piece += kBatchColumnHeader;
          piece += separatorLine();
          walk->writeBatchRows(s, done, piece, result.totals);
          piece += batchSummary(stepConfig(config, steps[s]), request.flags.bPositiveRSEnabled, request.incFile,
                                result.totals);
          if (request.collectTrades) result.trades = walk->takeTrades(s, done);
          w.prepare(piece);
        },
        [&](int k, std::string& piece) {
          w.writePrepared(piece);
          SweepStepResult& result = results[static_cast<size_t>(k)];
          report.stepsRun += 1;
          report.totals = result.totals;
          const double sum = result.totals.totalGains + result.totals.totalLosses;
          // The highest total, even when every step loses; a later tie keeps the earlier combination.
          if (bestStep < 0 || sum > best) {
            best = sum;
            bestStopLoss = result.step.stopLossLimit;
            bestDays = result.step.rsDayCurr;
            bestStep = k;
          }
          report.steps.push_back(std::move(result));
        });
  }
  if (!report.status.cancelled && report.stepsRun > 1) {
    w.write(maximumProfitBlock(best, bestStopLoss, bestDays));
    report.bestStep = bestStep;
  }
}

// The live passes, one per step over a list that is not empty.
void writeLivePasses(const SweepRequest& request, const Config& config, const std::vector<SweepStep>& steps,
                     SweepWalk* walk, const RunOptions& options, ReportWriter& w, SweepReport& report) {
  if (!walk) return;
  const int done = report.status.stocksDone;
  makeInOrder(
      static_cast<int>(steps.size()), options.threads,
      [&](int k, std::string& piece) {
        const size_t s = static_cast<size_t>(k);
        piece += livePassHeading(stepConfig(config, steps[s]), request.flags.bPositiveRSEnabled, request.incFile,
                                 request.now);
        walk->writeLiveLines(s, done, piece);
        w.prepare(piece);
      },
      [&](int k, std::string& piece) {
        w.writePrepared(piece);
        report.stepsRun += 1;
        const size_t s = static_cast<size_t>(k);
        if (request.collectTrades) report.steps.push_back({steps[s], {}, {}, walk->signalsOf(s, done)});
      });
}

}  // namespace

SweepReport runSweep(const SweepRequest& request, const Config& config, const IndexSeries& index,
                     const RunOptions& options, const ReportSink& sink) {
  const bool batch = request.kind == SweepReportKind::Batch;
  SweepReport report;
  ReportWriter w(sink, request.sinkTakesLf, report.text);
  w.write(batch ? batchHeading(config, request.ranges, request.incFile) : liveHeading(request.ranges, request.incFile));
  report.stepCount = sweepStepCount(request.ranges);
  const std::vector<SweepStep> steps = sweepSteps(request.ranges);

  std::optional<SweepWalk> walk;
  if (!request.symbols.empty() && !steps.empty()) {
    walk.emplace(request, steps, options);
    report.status = walk->run(config, index);
    report.collectedSymbols = walk->collected(report.status.stocksDone);
    if (batch) report.spans = walk->spans();
  }
  SweepWalk* done = walk ? &*walk : nullptr;
  if (batch)
    writeBatchSteps(request, config, steps, done, options, w, report);
  else
    writeLivePasses(request, config, steps, done, options, w, report);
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

BackTestStats stepStatistics(const SweepReport& report, size_t s) {
  static const std::vector<Trade> none;
  return backTestStats(s < report.steps.size() ? report.steps[s].trades : none, report.spans);
}

void keepSweepSettings(const SweepReport& report, Config& config) {
  if (!report.settingsAfter) return;
  config.stopLossLimit = report.settingsAfter->stopLossLimit;
  config.rsDayCurr = report.settingsAfter->rsDayCurr;
}

std::string noStrategyReason(const BatchFlags& flags) {
  if (flags.bZorvaneEnabled || flags.pyramidingBoxes) return {};
  return "Nothing can trade: neither \"Zorvane\" nor \"Pyramiding Boxes\" is ticked (\"+ve Relative Strength\" only "
         "filters their trades)";
}

}  // namespace zv
