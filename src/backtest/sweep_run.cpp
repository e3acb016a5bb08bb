#include "backtest/sweep_run.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "analysis/boxes.h"
#include "backtest/batch_test.h"
#include "backtest/live_trading.h"
#include "common/text.h"
#include "common/text_forms.h"
#include "run/work_queue.h"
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

// A hint that the bytes from p on are read soon.
inline void prefetchRow(const char* p) {
#if defined(__GNUC__)
  __builtin_prefetch(p);
#else
  (void)p;
#endif
}

// A run of steps in which a stock gives the same batch row (or none), as its records keep it:
// this head, then the row's figures (appendResultFigures), the one part of its text that is
// neither the stock's nor a constant. The row's values are kept apart (RunValues) until the
// stock is added up: the joining, which reads the runs, needs only their text.
struct RunHead {
  uint32_t firstStep : 14 = 0;  // the run's first step; it lasts until the next run's
  uint32_t size : 13 = 0;       // of the figures (a profit near the largest double takes over 400)
  uint32_t kind : 5 = 0;        // the catalyst and the status (kindOf), or kNoRow
};
static_assert(sizeof(RunHead) == 4, "every run a stock keeps costs its figures and a word");
constexpr size_t kMostSteps = 1 << 14, kLongestFigures = (1 << 13) - 1;
struct RunValues {
  double profitLoss = 0;
  int tradeCount = 0;
};
constexpr unsigned kNoRow = 0x10;
constexpr unsigned kindOf(const ResultRow& row) {
  return static_cast<unsigned>(row.catalyst) | static_cast<unsigned>(row.status) << 2;
}
constexpr Catalyst catalystOf(unsigned kind) { return static_cast<Catalyst>(kind & 3); }
constexpr RowStatus statusOf(unsigned kind) { return static_cast<RowStatus>(kind >> 2 & 3); }

RunHead headAt(const char* record) {
  RunHead head;
  std::memcpy(&head, record, sizeof head);
  return head;
}

// The runs of a stock's records, read in step order from one of them.
class RunCursor {
 public:
  RunCursor(const char* at, const char* end) : at_(at), end_(end), head_(headAt(at)) {}
  // The run of step s, at or after the one the cursor is on.
  const RunHead& to(size_t s) {
    for (const char* next = figures() + head_.size; next != end_; next += sizeof(RunHead) + head_.size) {
      const RunHead later = headAt(next);
      if (later.firstStep > s) break;
      at_ = next;
      head_ = later;
      ++index_;
    }
    return head_;
  }
  const char* figures() const { return at_ + sizeof(RunHead); }
  size_t index() const { return index_; }  // of the run, counted from the one the cursor began on

 private:
  const char* at_;
  const char* end_;
  RunHead head_;
  size_t index_ = 0;
};

// Rows are joined by copying their parts, a short one with a copy of a fixed size: every part
// has kSlack bytes readable after it, and a copy that may write that far stays inside the
// thread's own place.
constexpr size_t kSlack = 32;

// Steps are joined kStepsPerTile at a time, and a stock's run of every kStepsPerTile-th step is
// marked, so that the joining reads each stock's runs once for all steps of a tile.
constexpr size_t kStepsPerTile = 16;
// The stocks whose rows one thread writes into all steps of a tile at once.
constexpr size_t kStocksPerChunk = 128;

// What a sweep keeps of one stock until every stock is done.
struct StockResult {
  bool read = false;
  bool collectedLast = false;  // it traded (batch) or signals (live) in the last step
  std::string symbol;          // as read (the rows name it so)
  // Batch: its runs in step order, then kSlack bytes; unread: its error row.
  std::string records;
  uint32_t lastRun = 0;                        // where the last run begins in records
  std::vector<RunValues> values;               // batch: of each run (none for no row), until it is added
  std::vector<BuySignal> signals;              // live: the steps with a buy signal, in step order
  std::vector<std::vector<Trade>> trades;      // batch, when trades are collected: per step
  std::vector<std::optional<ResultRow>> rows;  // batch, when rows are collected: per step

  // A batch stock's runs.
  RunCursor runs() const { return {records.data(), records.data() + records.size() - kSlack}; }
};

// The walk of a sweep: each stock is read once and run at every step. Every stock's results go
// into places of its own (written by the one thread that ran it, so no lock is taken): a batch
// row's figures, kept once for a run of steps that give the same row. As the stocks are
// finished, those finished in list order are added up by step (totals, and the size of the rows
// before each chunk of stocks), so that once every stock is done each thread joining a tile of
// steps knows where its chunk's rows go, and only copies.
class SweepWalk {
 public:
  // lf: the rows are joined with LF line ends.
  SweepWalk(const SweepRequest& request, const std::vector<SweepStep>& steps, const RunOptions& options, bool lf)
      : request_(request),
        steps_(steps),
        options_(options),
        lf_(lf),
        stocks_(request.symbols.size()),
        spans_(request.symbols.size()) {
    if (request.kind != SweepReportKind::Batch) return;
    if (steps.size() > kMostSteps) throw std::length_error("too many steps to keep each stock's runs");
    for (size_t status = 0; status < rowEnds_.size(); ++status) {
      appendResultRowEnd(rowEnds_[status], static_cast<RowStatus>(status));
      if (lf_) dropCarriageReturns(rowEnds_[status]);
      rowEnds_[status].append(kSlack, '\0');
    }
    const size_t n = stocks_.size();
    marks_.assign(n * tileCount(), 0);
    finished_.assign(n, 0);
    joinStocks_.resize(n);
    stepTotals_.resize(steps.size());
    stepBytes_.assign(steps.size(), 0);
    chunkBytes_.assign(chunkCount(static_cast<int>(n)) * steps.size(), 0);
  }

  RunStatus run(const Config& config, const IndexSeries& index) {
    const bool batch = request_.kind == SweepReportKind::Batch;
    const RunStatus status =
        walkList(request_.symbols, config, index, options_, [&](WalkedStock& walked, int i, bool read) {
          StockResult& stock = stocks_[static_cast<size_t>(i)];
          stock = StockResult{};
          if (!read) {
            stock.records = errorRow(request_.symbols[static_cast<size_t>(i)]);
            if (lf_) dropCarriageReturns(stock.records);
          } else {
            stock.read = true;
            stock.symbol = walked.prepared.stock.series.stockSymbol;
            UnusualVolumeMemo memo;  // the steps share the series' unusual-volume answers
            BackTestOutcome outcome;
            outcome.report.withText = false;  // keepRow keeps the figures of the runs it keeps
            for (size_t s = 0; s < steps_.size(); ++s) runStep(walked, outcome, static_cast<size_t>(i), s, memo);
            if (batch) finishRuns(stock);
            stock.records.shrink_to_fit();  // kept until the end: no room to grow
            // Each stock writes only its own element.
            if (request_.collectTrades)
              spans_[static_cast<size_t>(i)] =
                  testedSpanOf(walked.prepared.stock.series, walked.prepared.span.dayCount);
          }
          if (batch) finished(static_cast<size_t>(i));
        });
    // Every stock handed out was finished, and each was added when it was: this is for certain.
    if (batch) {
      while (added_ < static_cast<size_t>(status.stocksDone)) addInOrder(added_++);
      starts_.append(kSlack, '\0');
    }
    return status;
  }

  std::vector<TestedSpan> spans() const {
    std::vector<TestedSpan> read;
    for (const auto& span : spans_)
      if (span) read.push_back(*span);
    return read;
  }

  size_t tileCount() const { return (steps_.size() + kStepsPerTile - 1) / kStepsPerTile; }
  size_t chunkCount(int done) const { return (static_cast<size_t>(done) + kStocksPerChunk - 1) / kStocksPerChunk; }
  // Of the stocks done (when every stock was added): step s's totals, and the size of its rows.
  const BatchTotals& stepTotals(size_t s) const { return stepTotals_[s]; }
  size_t stepRowsSize(size_t s) const { return stepBytes_[s]; }

  // The rows of chunk c of the stocks 0 .. done - 1 at steps first .. first + n - 1 (first the
  // first step of a tile), step first + k's written from rows[k] + where the chunk's rows begin.
  void writeChunkRows(size_t first, size_t n, size_t c, int done, char* const* rows) const {
    // A stock's runs are one read far from the others: those of the stocks a little ahead are
    // asked for before they are needed.
    constexpr size_t kAhead = 16;
    const size_t count = stocks_.size();
    const size_t begin = c * kStocksPerChunk;
    const size_t end = std::min(static_cast<size_t>(done), begin + kStocksPerChunk);
    const uint32_t* marks = marks_.data() + first / kStepsPerTile * count;  // first's, by stock
    // Step first + k's rows of the chunk go to to[k] .. limit[k].
    std::array<char*, kStepsPerTile> to{}, limit{};
    const bool lastChunk = end == static_cast<size_t>(done);
    for (size_t k = 0; k < n; ++k) {
      const size_t s = first + k;
      to[k] = rows[k] + chunkBytes_[c * steps_.size() + s];
      limit[k] = rows[k] + (lastChunk ? stepBytes_[s] : chunkBytes_[(c + 1) * steps_.size() + s]);
    }
    for (size_t i = begin; i < end; ++i) {
      if (i + kAhead < end && joinStocks_[i + kAhead].runs)
        prefetchRow(joinStocks_[i + kAhead].runs + marks[i + kAhead]);
      const JoinStock& stock = joinStocks_[i];
      if (!stock.runs) {  // unread: its error row, where a row's first start would be
        for (size_t k = 0; k < n; ++k) to[k] = put(to[k], startOf(stock, Catalyst::PyramidingBoxes), limit[k]);
        continue;
      }
      RunCursor runs(stock.runs + marks[i], stock.runs + stock.runsSize);
      for (size_t k = 0; k < n; ++k) {
        const RunHead& head = runs.to(first + k);
        if (head.kind == kNoRow) continue;
        to[k] = put(to[k], startOf(stock, catalystOf(head.kind)), limit[k]);
        to[k] = put(to[k], {runs.figures(), head.size}, limit[k]);
        to[k] = put(to[k], rowEnd(statusOf(head.kind)), limit[k]);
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

  std::vector<StockRow> rowsOf(size_t s, int done) const {
    std::vector<StockRow> all;
    all.reserve(static_cast<size_t>(done));
    for (size_t i = 0; i < static_cast<size_t>(done); ++i) {
      const StockResult& stock = stocks_[i];
      StockRow row{stock.read ? stock.symbol : request_.symbols[i], stock.read, std::nullopt};
      if (stock.rows.size() > s) row.row = stock.rows[s];
      all.push_back(std::move(row));
    }
    return all;
  }

  std::vector<BuySignal> signalsOf(size_t s, int done) const {
    std::vector<BuySignal> all;
    for (size_t i = 0; i < static_cast<size_t>(done); ++i)
      if (const BuySignal* b = signalAt(stocks_[i], s)) all.push_back(*b);
    return all;
  }

  std::vector<std::string> unread(int done) const {
    std::vector<std::string> symbols;
    for (size_t i = 0; i < static_cast<size_t>(done); ++i)
      if (!stocks_[i].read) symbols.push_back(request_.symbols[i]);
    return symbols;
  }

  std::string collected(int done) const {
    std::string symbols;
    for (size_t i = 0; i < static_cast<size_t>(done); ++i)
      if (stocks_[i].collectedLast) symbols += request_.symbols[i] + kCrLf;
    return symbols;
  }

 private:
  // part (kSlack bytes readable after it) at to, no byte written at or after limit.
  static char* put(char* to, std::string_view part, const char* limit) {
    if (part.size() <= kSlack && limit - to >= static_cast<ptrdiff_t>(kSlack))
      std::memcpy(to, part.data(), kSlack);
    else
      std::memcpy(to, part.data(), part.size());
    return to + part.size();
  }

  std::string_view rowEnd(RowStatus status) const {
    const std::string& end = rowEnds_[static_cast<size_t>(status)];
    return {end.data(), end.size() - kSlack};
  }

  static const BuySignal* signalAt(const StockResult& stock, size_t s) {
    auto it = std::lower_bound(stock.signals.begin(), stock.signals.end(), static_cast<int>(s),
                               [](const BuySignal& b, int step) { return b.step < step; });
    return it != stock.signals.end() && it->step == static_cast<int>(s) ? &*it : nullptr;
  }

  static bool sameRun(const StockResult& stock, const std::optional<ResultRow>& row) {
    const RunHead head = headAt(stock.records.data() + stock.lastRun);
    if (!row) return head.kind == kNoRow;
    const RunValues& values = stock.values.back();
    return head.kind == kindOf(*row) && values.tradeCount == row->tradeCount && values.profitLoss == row->profitLoss;
  }

  // A batch stock whose runs are all kept: the slack after them.
  static void finishRuns(StockResult& stock) { stock.records.append(kSlack, '\0'); }

  // Where the joining finds a stock: its runs (none: unread), and its row starts (for
  // "Pyramiding Boxes", then "Zorvane") or error row in starts_.
  struct JoinStock {
    const char* runs = nullptr;
    size_t runsSize = 0;
    size_t startsAt = 0;
    uint32_t pyramiding = 0, zorvane = 0;  // the starts' sizes; an unread stock's error row is the first
  };
  std::string_view startOf(const JoinStock& stock, Catalyst catalyst) const {
    const char* at = starts_.data() + stock.startsAt;
    return catalyst == Catalyst::Zorvane ? std::string_view(at + stock.pyramiding, stock.zorvane)
                                         : std::string_view(at, stock.pyramiding);
  }

  // Keeps the row of stock i at step s (none: the stock gave no row) as a new run, with its
  // figures, unless it is the row of the step before.
  void keepRow(const std::optional<ResultRow>& row, size_t i, size_t s) {
    StockResult& stock = stocks_[i];
    if (s == 0 || !sameRun(stock, row)) {
      const size_t at = stock.records.size();
      stock.records.append(sizeof(RunHead), '\0');
      RunHead head{.firstStep = static_cast<uint32_t>(s), .kind = kNoRow};
      if (row) {
        appendResultFigures(stock.records, *row);
        const size_t size = stock.records.size() - at - sizeof(RunHead);
        if (size > kLongestFigures) {
          stock.records.resize(at);
          throw std::length_error("a stock's row is too long to keep");
        }
        head = {head.firstStep, static_cast<uint32_t>(size), kindOf(*row)};
      }
      if (stock.records.size() > UINT32_MAX) throw std::length_error("a stock's rows are too long to keep");
      std::memcpy(stock.records.data() + at, &head, sizeof head);
      stock.lastRun = static_cast<uint32_t>(at);
      stock.values.push_back(row ? RunValues{row->profitLoss, row->tradeCount} : RunValues{});
    }
    if (s % kStepsPerTile == 0) marks_[s / kStepsPerTile * stocks_.size() + i] = stock.lastRun;
  }

  // A stock that was read, at step s.
  void runStep(WalkedStock& walked, BackTestOutcome& outcome, size_t i, size_t s, UnusualVolumeMemo& memo) {
    StockResult& stock = stocks_[i];
    const BatchFlags& f = request_.flags;
    const bool live = request_.kind == SweepReportKind::Live;
    const bool last = s + 1 == steps_.size();
    outcome.report.totals = BatchTotals{};
    outcome.report.lastRow.reset();
    std::optional<TradeRecorder> recorder;
    if (request_.collectTrades && !live) recorder.emplace(walked.prepared.stock.series.stockSymbol);
    runBackTest(options_, walked,
                stepOptions(steps_[s], {.batch = true,
                                        .live = live,
                                        .zorvane = f.bZorvaneEnabled,
                                        .pyramiding = f.pyramidingBoxes,
                                        .positiveRS = f.bPositiveRSEnabled}),
                {.trades = recorder ? &*recorder : nullptr, .memo = &memo}, outcome);
    if (recorder) {
      if (stock.trades.empty()) stock.trades.resize(steps_.size());
      stock.trades[s] = recorder->take();
      for (Trade& t : stock.trades[s]) t.step = static_cast<int>(s);
    }
    if (live) {
      if (auto signal = liveSignalOf(walked.prepared.stock.series.stockSymbol, outcome.results, static_cast<int>(s)))
        stock.signals.push_back(std::move(*signal));
      if (last) stock.collectedLast = outcome.results.buySignalOn;
      return;
    }
    keepRow(outcome.report.lastRow, i, s);
    if (request_.collectTrades && request_.collectRows) {
      if (stock.rows.empty()) stock.rows.resize(steps_.size());
      stock.rows[s] = outcome.report.lastRow;
    }
    if (last) stock.collectedLast = outcome.results.tradeCount > 0;
  }

  // Stock i is finished: it and the stocks after it that are finished too are added in list
  // order, by one thread at a time, outside the lock (only that thread moves added_).
  void finished(size_t i) {
    std::unique_lock<std::mutex> hold(orderLock_);
    finished_[i] = 1;
    if (adding_) return;
    adding_ = true;
    while (added_ < finished_.size() && finished_[added_]) {
      size_t end = added_;
      while (end < finished_.size() && finished_[end]) ++end;
      hold.unlock();
      for (size_t k = added_; k < end; ++k) addInOrder(k);
      hold.lock();
      added_ = end;
    }
    adding_ = false;
  }

  // Adds stock i's rows to every step's totals and rows' size; the first of a chunk first keeps
  // where the chunk's rows begin.
  void addInOrder(size_t i) {
    const size_t steps = steps_.size();
    if (i % kStocksPerChunk == 0)
      std::copy(stepBytes_.begin(), stepBytes_.end(), &chunkBytes_[i / kStocksPerChunk * steps]);
    StockResult& stock = stocks_[i];
    JoinStock& join = joinStocks_[i];
    join.startsAt = starts_.size();
    if (!stock.read) {
      starts_ += stock.records;
      join.pyramiding = static_cast<uint32_t>(stock.records.size());
      for (size_t& bytes : stepBytes_) bytes += stock.records.size();
      std::string().swap(stock.records);
      return;
    }
    appendResultRowStart(starts_, stock.symbol, Catalyst::PyramidingBoxes);
    join.pyramiding = static_cast<uint32_t>(starts_.size() - join.startsAt);
    appendResultRowStart(starts_, stock.symbol, Catalyst::Zorvane);
    join.zorvane = static_cast<uint32_t>(starts_.size() - join.startsAt - join.pyramiding);
    join.runs = stock.records.data();
    join.runsSize = stock.records.size() - kSlack;
    RunCursor runs = stock.runs();
    for (size_t s = 0; s < steps; ++s) {
      const RunHead& head = runs.to(s);
      if (head.kind == kNoRow) continue;
      const RunValues& values = stock.values[runs.index()];
      addResultRow(stepTotals_[s], ResultRow{.tradeCount = values.tradeCount, .profitLoss = values.profitLoss});
      stepBytes_[s] += (catalystOf(head.kind) == Catalyst::Zorvane ? join.zorvane : join.pyramiding) + head.size +
                       rowEnd(statusOf(head.kind)).size();
    }
    std::vector<RunValues>().swap(stock.values);  // the totals have them
  }

  const SweepRequest& request_;
  const std::vector<SweepStep>& steps_;
  const RunOptions& options_;
  const bool lf_;
  std::vector<StockResult> stocks_;
  // Where each stock's run of every tile's first step begins in its records, by tile and stock
  // (one tile's stocks side by side).
  std::vector<uint32_t> marks_;
  // The ends of the rows by status (appendResultRowEnd), with the line end the join writes, then
  // kSlack bytes.
  std::array<std::string, 4> rowEnds_;
  std::vector<std::optional<TestedSpan>> spans_;
  // The stocks added in list order (batch): 0 .. added_ - 1.
  std::mutex orderLock_;
  std::vector<char> finished_;
  bool adding_ = false;
  size_t added_ = 0;
  std::vector<BatchTotals> stepTotals_;  // by step
  std::vector<size_t> stepBytes_;        // by step: the size of its rows
  std::vector<size_t> chunkBytes_;       // by chunk and step: the size of the rows before the chunk's
  // Of the stocks added: where the joining finds each, side by side, and their row starts or
  // error rows one after the other (kSlack bytes after the last once every stock is added).
  std::vector<JoinStock> joinStocks_;
  std::string starts_;
};

Config stepConfig(const Config& config, const SweepStep& step) {
  Config c = config;
  c.stopLossLimit = step.stopLossLimit;
  c.rsDayCurr = step.rsDayCurr;
  return c;
}

// The batch's blocks, a tile of steps at a time. Every thread writes the rows of a chunk of
// stocks into all blocks of a tile, in the places the walk's sums give, while the calling thread
// writes the tiles before, in order: each stock's runs are read once a tile, and only a few
// tiles' blocks are made at a time.
class TileJoin {
 public:
  TileJoin(const SweepRequest& request, const Config& config, const std::vector<SweepStep>& steps, SweepWalk& walk,
           ReportWriter& w, int done)
      : request_(request),
        config_(config),
        steps_(steps),
        walk_(walk),
        w_(w),
        done_(done),
        tiles_(walk.tileCount()),
        chunks_(walk.chunkCount(done)),
        results_(steps.size()) {
    header_ = std::string(kBatchColumnHeader) + separatorLine();
    w.prepare(header_);
  }

  // Joins every tile, handing each step's result to take in order.
  void run(int threads, const std::function<void(size_t s, SweepStepResult& result)>& take) {
    if (chunks_ == 0) {  // no stock: the summaries still
      slots_.resize(1);
      for (size_t t = 0; t < tiles_; ++t) {
        prepare(slots_[0], t);
        finish(slots_[0], t, take);
      }
      return;
    }
    RunOptions counting;
    counting.threads = threads;
    OrderedWork work;
    work.units = tiles_ * chunks_;
    work.groupSize = chunks_;
    work.threads = runThreadCount(counting, static_cast<int>(std::min<size_t>(work.units, INT32_MAX)));
    // Enough tiles ahead that every thread finds a chunk to write, and that the calling thread's
    // turn between two tiles (waking, writing one, preparing the next) holds none of them up.
    const size_t workers = static_cast<size_t>(std::max(work.threads, 1));
    work.window = workers == 1 ? 1 : std::clamp<size_t>(2 * workers / chunks_ + 2, 1, tiles_);
    slots_.resize(work.window);
    for (size_t t = 0; t < work.window; ++t) prepare(slotOf(t), t);
    work.work = [&](size_t u, int) { writeChunk(slotOf(u / chunks_), u / chunks_, u % chunks_); };
    work.take = [&](size_t t) {
      Slot& slot = slotOf(t);
      finish(slot, t, take);
      // No thread touches the slot until the tile taken before its next one.
      if (t + slots_.size() < tiles_) prepare(slot, t + slots_.size());
    };
    runOrdered(work);
  }

 private:
  // A block's bytes, written in place by several threads: made without zeros (each byte is
  // written once, by the thread whose chunk it holds) and kept for the tiles after.
  struct Block {
    std::unique_ptr<char[]> bytes;
    size_t capacity = 0, size = 0;
    char* data() { return bytes.get(); }
    operator std::string_view() const { return {bytes.get(), size}; }
    void resize(size_t n) {
      if (n > capacity) {
        capacity = n + n / 8;  // the next steps' blocks are a little larger, as often as not
        bytes.reset(new char[capacity]);
      }
      size = n;
    }
  };
  struct Slot {
    // By step of the tile: the column header and the rows (their size known before they are
    // written), and the summary.
    std::array<Block, kStepsPerTile> blocks;
    std::array<std::string, kStepsPerTile> summaries;
  };

  Slot& slotOf(size_t t) { return slots_[t % slots_.size()]; }
  size_t stepsOf(size_t t) const { return std::min(kStepsPerTile, steps_.size() - t * kStepsPerTile); }

  // Sizes the blocks of tile t, each with the column header.
  void prepare(Slot& slot, size_t t) {
    for (size_t k = 0; k < stepsOf(t); ++k) {
      Block& block = slot.blocks[k];
      block.resize(header_.size() + walk_.stepRowsSize(t * kStepsPerTile + k));
      std::memcpy(block.data(), header_.data(), header_.size());
    }
  }

  // Chunk c of tile t; the first chunk also makes the tile's summaries and takes its trades.
  void writeChunk(Slot& slot, size_t t, size_t c) {
    const size_t first = t * kStepsPerTile, n = stepsOf(t);
    std::array<char*, kStepsPerTile> rows{};
    for (size_t k = 0; k < n; ++k) rows[k] = slot.blocks[k].data() + header_.size();
    walk_.writeChunkRows(first, n, c, done_, rows.data());
    if (c != 0) return;
    for (size_t k = 0; k < n; ++k) {
      const size_t s = first + k;
      SweepStepResult& result = results_[s];
      result.step = steps_[s];
      result.totals = walk_.stepTotals(s);
      slot.summaries[k] = batchSummary(stepConfig(config_, steps_[s]), request_.flags.bPositiveRSEnabled,
                                       request_.incFile, result.totals);
      w_.prepare(slot.summaries[k]);
      if (request_.collectTrades) {
        result.trades = walk_.takeTrades(s, done_);
        if (request_.collectRows) result.rows = walk_.rowsOf(s, done_);
      }
    }
  }

  // Writes tile t's blocks in order.
  void finish(Slot& slot, size_t t, const std::function<void(size_t s, SweepStepResult& result)>& take) {
    if (chunks_ == 0) writeChunk(slot, t, 0);  // no stock: the summaries still
    for (size_t k = 0; k < stepsOf(t); ++k) {
      w_.writePrepared(slot.blocks[k]);
      w_.writePrepared(slot.summaries[k]);
      take(t * kStepsPerTile + k, results_[t * kStepsPerTile + k]);
    }
  }

  const SweepRequest& request_;
  const Config& config_;
  const std::vector<SweepStep>& steps_;
  SweepWalk& walk_;
  ReportWriter& w_;
  const int done_;
  const size_t tiles_, chunks_;
  std::string header_;
  std::vector<SweepStepResult> results_;
  std::vector<Slot> slots_;
};

// The batch's blocks, one per step, and the best combination when there was more than one step.
void writeBatchSteps(const SweepRequest& request, const Config& config, const std::vector<SweepStep>& steps,
                     SweepWalk* walk, const RunOptions& options, ReportWriter& w, SweepReport& report) {
  double best = 0, bestStopLoss = 0;
  int bestDays = 0, bestStep = -1;
  if (!walk) {
    report.stepsRun = static_cast<int>(steps.size());
  } else {
    TileJoin join(request, config, steps, *walk, w, report.status.stocksDone);
    join.run(options.threads, [&](size_t s, SweepStepResult& result) {
      report.stepsRun += 1;
      report.totals = result.totals;
      const double sum = result.totals.totalGains + result.totals.totalLosses;
      // The highest total, even when every step loses; a later tie keeps the earlier combination.
      if (bestStep < 0 || sum > best) {
        best = sum;
        bestStopLoss = result.step.stopLossLimit;
        bestDays = result.step.rsDayCurr;
        bestStep = static_cast<int>(s);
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
        if (request.collectTrades) report.steps.push_back({steps[s], {}, {}, walk->signalsOf(s, done), {}});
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
  report.tradesKept = request.collectTrades;
  const std::vector<SweepStep> steps = sweepSteps(request.ranges);

  std::optional<SweepWalk> walk;
  if (!request.symbols.empty() && !steps.empty()) {
    walk.emplace(request, steps, options, sink && request.sinkTakesLf);
    report.status = walk->run(config, index);
    report.collectedSymbols = walk->collected(report.status.stocksDone);
    report.unreadSymbols = walk->unread(report.status.stocksDone);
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
