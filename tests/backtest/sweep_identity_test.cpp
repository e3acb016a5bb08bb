// A sweep reads each file once and may use several threads; its report must still be the one of
// the plain way: every step over the whole list, one stock after another, on one context.
#include <gtest/gtest.h>

#include "backtest/batch_test.h"
#include "backtest/live_trading.h"
#include "backtest/sweep_run.h"
#include "chart/chart.h"
#include "chart/stock_run.h"
#include "common/text_forms.h"
#include "settings/config.h"
#include "support/test_library.h"
#include "support/test_support.h"
#include "support/thread_counts.h"
#include "tools/sample_library.h"

namespace zv {
namespace {

// Both sides of the comparison start from this one set of settings and symbols. MISSING is put
// only into the symbol list, at index 5, so the error row has to come out in its place between
// stocks, not at an end of the report.
struct Library : test::SampleEngineLibrary {
  Library() : SampleEngineLibrary(16) {
    config.currentView = 5;
    config.showRS = true;
    config.rsCheckEnabled = true;
    symbols.insert(symbols.begin() + 5, "MISSING");
  }
};

// The plain way, step by step, on one context.
template <class PerStep>
void plainSweep(Config& config, const SweepRanges& r, PerStep perStep) {
  // The sign of the step picks the test: a positive step runs up to the end value, a negative one
  // down to it, both ends included. The step must not be 0, which would take the downward test and
  // never move.
  for (double sl = r.stopLossStart; r.stopLossStep > 0 ? sl <= r.stopLossEnd : sl >= r.stopLossEnd;
       sl += r.stopLossStep)
    for (int d = r.rsDaysStart; r.rsDaysStep > 0 ? d <= r.rsDaysEnd : d >= r.rsDaysEnd; d += r.rsDaysStep) {
      // The step's values are written into the caller's config and stay there, so after the ranges
      // of this test it holds 1.125 and 15, the last step's.
      config.stopLossLimit = sl;
      config.rsDayCurr = d;
      perStep();
    }
}

// Returns false before any view or box work when the symbol can't be opened; the caller then
// writes an error row and must not call backTest for it. The box text is added last because
// analyseBoxes has to run before it is read.
bool readPlain(StockRun& ctx, const std::string& symbol) {
  if (!openSymbol(ctx, symbol)) return false;
  ShowView(ctx, nullptr);
  analyseBoxes(ctx, false);
  ctx.view.bottomText += ctx.found.lastBoxText;
  return true;
}

// Builds the expected batch report. Config is taken by value, so the sweep's changes stay in this
// copy and reach the caller only through after.
std::string plainBatch(const Library& lib, Config config, const SweepRanges& ranges, const BatchFlags& f,
                       std::string& collected, Config& after) {
  StockRun ctx(config, lib.index);
  std::string text = batchHeading(config, ranges, "L");
  double best = 0, bestStopLoss = 0;
  int bestDays = 0, k = 0;
  plainSweep(config, ranges, [&] {
    ++k;
    // The context lives through the whole sweep, but totals, rows and collected symbols start
    // afresh at each step. That is why collected ends up with the last step's symbols only.
    ctx.report.totals = BatchTotals{};
    ctx.report.batchResults.clear();
    collected.clear();
    for (const std::string& symbol : lib.symbols) {
      if (!readPlain(ctx, symbol)) {
        ctx.report.batchResults += errorRow(symbol);
        continue;
      }
      backTest(ctx, {.batch = true,
                     .zorvane = f.bZorvaneEnabled,
                     .pyramiding = f.pyramidingBoxes,
                     .positiveRS = f.bPositiveRSEnabled});
      if (ctx.results.tradeCount > 0) collected += symbol + "\r\n";
    }
    // The rows and totals are complete only after the last stock, so the step's block is put
    // together here and not inside the stock loop.
    text += kBatchColumnHeader + separatorLine() + ctx.report.batchResults +
            batchSummary(config, f.bPositiveRSEnabled, "L", ctx.report.totals);
    // The test is strict and best starts at 0, so the first of equal steps wins: nets of 50, 80
    // and 80 keep the second step. If no step ends above 0, all three values stay 0.
    if (ctx.report.totals.totalGains + ctx.report.totals.totalLosses > best) {
      best = ctx.report.totals.totalGains + ctx.report.totals.totalLosses;
      bestStopLoss = config.stopLossLimit;
      bestDays = config.rsDayCurr;
    }
  });
  // A sweep of one step has nothing to compare, so the block is added only from two steps on; the
  // 3 x 2 ranges give k = 6.
  if (k > 1) text += maximumProfitBlock(best, bestStopLoss, bestDays);
  after = config;
  return text;
}

// Builds the expected live report: one heading per pass, then one line per symbol in list order,
// which is an error row, a Buy line or a Skip line. There are no totals to reset or sum up.
std::string plainLive(const Library& lib, Config config, const SweepRanges& ranges, const BatchFlags& f, DateTime now) {
  StockRun ctx(config, lib.index);
  std::string text = liveHeading(ranges, "L");
  plainSweep(config, ranges, [&] {
    text += livePassHeading(config, f.bPositiveRSEnabled, "L", now);
    for (const std::string& symbol : lib.symbols) {
      if (!readPlain(ctx, symbol)) {
        text += errorRow(symbol);
        continue;
      }
      backTest(ctx, {.batch = true,
                     .live = true,
                     .zorvane = f.bZorvaneEnabled,
                     .pyramiding = f.pyramidingBoxes,
                     .positiveRS = f.bPositiveRSEnabled});
      if (ctx.results.buySignalOn)
        text += symbol + "\tBuy\t" + formatShortDate(ctx.results.signalDate) + "\t" +
                formatGeneral(ctx.results.lastStopBuy) + "\t" + formatGeneral(ctx.results.lastStopLoss) + "\r\n";
      else
        text += symbol + "\tSkip\r\n";
    }
  });
  return text;
}

TEST(SweepIdentity, StockMajorOnAnyThreadsEqualsThePlainStepByStepRun) {
  Library lib;
  ASSERT_TRUE(lib.ok);
  // 0.125, 0.625 and 1.125 are exact in binary, so the repeated addition in plainSweep reaches
  // them without rounding and the end value is not missed.
  const SweepRanges ranges{0.125, 1.125, 0.5, 5, 15, 10};  // 3 x 2 steps
  // A fixed moment, given to plainLive and to the request alike, so the pass headings can't differ
  // by the clock.
  const DateTime now = toDateTime(dateFromYmd(2024, 6, 28)) + 0.5;
  for (int buyMode : {1, 2})
    for (bool unusual : {false, true}) {
      Config config = lib.config;
      config.buyMode = buyMode;
      config.useUnusualVolume = unusual;
      const BatchFlags flags{true, true, true};
      std::string plainCollected;
      Config plainAfter;
      const std::string plain = plainBatch(lib, config, ranges, flags, plainCollected, plainAfter);
      const std::string plainLiveText = plainLive(lib, config, ranges, flags, now);
      // The fixture must make the comparison worth something: trades in some step.
      bool traded = false;
      // Looks at the trade count of each step's summary. The 18 characters compared take in the
      // line end, so only a count of exactly 0 matches; one other count is enough to set traded.
      for (size_t at = plain.find("Total Trades = "); at != std::string::npos;
           at = plain.find("Total Trades = ", at + 1))
        traded = traded || plain.compare(at, 18, "Total Trades = 0\r\n") != 0;
      EXPECT_TRUE(traded);
      test::onEveryThreadCount([&](int threads) {
        RunOptions options;
        options.threads = threads;
        // A fresh copy for each thread count, because keepSweepSettings writes the sweep's
        // settings into it and the next count must start from the same values.
        Config runConfig = config;
        SweepRequest request;
        request.symbols = lib.symbols;
        request.ranges = ranges;
        request.flags = flags;
        request.incFile = "L";
        request.now = now;
        SweepReport r = runSweep(request, runConfig, lib.index, options);
        keepSweepSettings(r, runConfig);
        EXPECT_EQ(r.text, plain) << "buy mode " << buyMode << ", threads " << threads;
        EXPECT_EQ(r.collectedSymbols, plainCollected);
        EXPECT_EQ(runConfig.stopLossLimit, plainAfter.stopLossLimit);
        EXPECT_EQ(runConfig.rsDayCurr, plainAfter.rsDayCurr);

        request.kind = SweepReportKind::Live;
        SweepReport live = runSweep(request, config, lib.index, options);
        EXPECT_EQ(live.text, plainLiveText) << "buy mode " << buyMode << ", threads " << threads;

        // Through a sink: the same text in pieces of whole lines, the heading before any stock is run.
        for (SweepReportKind kind : {SweepReportKind::Batch, SweepReportKind::Live}) {
          request.kind = kind;
          std::string pieces;
          bool headingFirst = false;
          // By the first progress call, for index 0, the sink must already hold text. This is how
          // the test sees that the heading is not held back until stocks are done.
          options.progress = [&](int i, int) {
            if (i == 0) headingFirst = !pieces.empty();
          };
          const SweepReport sunk = runSweep(request, config, lib.index, options, [&](std::string_view piece) {
            EXPECT_TRUE(piece.ends_with("\r\n"));
            pieces += piece;
          });
          EXPECT_EQ(pieces, kind == SweepReportKind::Batch ? plain : plainLiveText);
          EXPECT_TRUE(sunk.text.empty());
          // Has to be checked before the LF run below: that run still has this progress callback,
          // and pieces is full by then, so it would set the flag whatever the order of the
          // heading.
          EXPECT_TRUE(headingFirst);

          // A sink that takes LF: every CR LF becomes LF, nothing else changes.
          request.sinkTakesLf = true;
          std::string lf;
          runSweep(request, config, lib.index, options, [&](std::string_view piece) { lf += piece; });
          // Set back so that the next report kind again gets CR LF in its first run.
          request.sinkTakesLf = false;
          std::string expected = kind == SweepReportKind::Batch ? plain : plainLiveText;
          // Erasing one character at the match removes the CR and leaves the LF in its place, so
          // the search can go on from the same position.
          for (size_t at = expected.find("\r\n"); at != std::string::npos; at = expected.find("\r\n", at))
            expected.erase(at, 1);
          EXPECT_EQ(lf, expected);
        }
        options.progress = nullptr;
      });
    }
}

}  // namespace
}  // namespace zv
