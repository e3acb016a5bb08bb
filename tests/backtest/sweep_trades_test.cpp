// The trades a batch sweep records must be the report's figures, trade by trade: per stock their
// profit and loss is the result row's, their count the row's trades, on any number of threads.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "backtest/batch_test.h"
#include "backtest/sweep_run.h"
#include "backtest/trade_tables.h"
#include "chart/stock_run.h"
#include "common/text_forms.h"
#include "settings/config.h"
#include "support/test_library.h"
#include "support/test_support.h"
#include "support/thread_counts.h"
#include "tools/sample_library.h"

namespace zv {
namespace {

// MISSING is added at index 3 of the symbol list, after the base has set the library up, so the
// recorded trades are also checked with a stock that has no data among the others.
struct Library : test::SampleEngineLibrary {
  Library() : SampleEngineLibrary(16) {
    config.currentView = 5;
    config.showRS = true;
    symbols.insert(symbols.begin() + 3, "MISSING");
  }
};

// A result row's figures, by step and symbol.
struct Row {
  // The cells stay as the text the report printed. The test formats the figures it adds up from
  // the trades and compares strings, so rounding for display is the same on both sides.
  std::string catalyst;
  std::string trades;
  std::string profitLoss;
  std::string status;
};

// Reads the batch report back into one map per step, keyed by symbol. Each column header line
// opens a new step, so index 0 is the first step; a second row for a symbol within a step would
// replace the first.
std::vector<std::map<std::string, Row>> resultRows(const std::string& text) {
  std::vector<std::map<std::string, Row>> steps;
  // The header constant ends in CR LF, which the lines read below have lost, so its last two
  // characters are cut off before comparing.
  const std::string header = std::string(kBatchColumnHeader).substr(0, std::string(kBatchColumnHeader).size() - 2);
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == header) {
      steps.emplace_back();
      continue;
    }
    std::vector<std::string> fields;
    std::istringstream cells(line);
    // Empty cells are dropped, so several tabs in a row count as one separator and the five
    // figures keep their places.
    for (std::string cell; std::getline(cells, cell, '\t');)
      if (!cell.empty()) fields.push_back(cell);
    // Skips everything ahead of the first column header and any line without exactly five filled
    // cells, such as headings.
    if (steps.empty() || fields.size() != 5) continue;
    steps.back()[fields[0]] = Row{fields[1], fields[2], fields[3], fields[4]};
  }
  return steps;
}

// Writes one line per trade and keeps their order, so two runs give equal text only if they
// recorded the same trades in the same sequence.
std::string describe(const std::vector<Trade>& trades) {
  std::string s;
  for (const Trade& t : trades)
    s += t.symbol + " " + std::to_string(t.step) + " " + std::to_string(t.position) + " " + isoDate(t.buyDate) + " " +
         formatGeneral(t.buyPrice) + " " + std::to_string(t.shares) + " " + isoDate(t.sellDate) + " " +
         formatGeneral(t.sellPrice) + " " + tradeEndText(t.end) + "\n";
  return s;
}

TEST(SweepTrades, EveryStockAndStepAddsUpToItsResultRowOnAnyThreads) {
  Library lib;
  ASSERT_TRUE(lib.ok);
  const SweepRanges ranges{0.125, 1.125, 0.5, 5, 15, 10};  // 3 x 2 steps
  for (int buyMode : {1, 2})
    for (bool rs : {false, true}) {
      SCOPED_TRACE("buy mode " + std::to_string(buyMode) + (rs ? ", +RS" : ""));
      Config config = lib.config;
      config.buyMode = buyMode;
      SweepRequest request;
      request.symbols = lib.symbols;
      request.ranges = ranges;
      request.flags = BatchFlags{true, true, rs};
      request.incFile = "L";
      RunOptions options;
      options.threads = 1;
      // The reference run has one thread and records no trades; the runs below are held against
      // its text.
      const SweepReport plain = runSweep(request, config, lib.index, options);
      request.collectTrades = true;
      test::onEveryThreadCount([&](int threads) -> std::string {
        options.threads = threads;
        const SweepReport r = runSweep(request, config, lib.index, options);
        EXPECT_EQ(r.text, plain.text);  // recording changes nothing the report says
        EXPECT_TRUE(plain.steps.size() == 6 && plain.steps[0].trades.empty());
        const auto rows = resultRows(r.text);
        EXPECT_EQ(rows.size(), 6u);
        EXPECT_EQ(r.steps.size(), 6u);
        // The expectations above don't stop the test, and an ASSERT can't be used in a lambda that
        // returns a string, so this return keeps the loops below from indexing steps that aren't
        // there.
        if (rows.size() != 6 || r.steps.size() != 6) return std::string();
        std::string all;
        size_t traded = 0;
        for (size_t s = 0; s < r.steps.size(); ++s) {
          std::map<std::string, double> profit;
          std::map<std::string, int> count;
          // Positions already sold, per symbol. A set, because tranches sharing a position are
          // sold as one: three sold trades at one position give 3 buys + 1 sale = 4 in the row,
          // while a single open trade gives 1.
          std::map<std::string, std::set<int>> sales;
          for (const Trade& t : r.steps[s].trades) {
            EXPECT_EQ(t.step, static_cast<int>(s));
            // The lookup with at() throws if a trade's symbol has no row in its step, so a trade
            // the report doesn't show can't go unnoticed.
            EXPECT_EQ(catalystText(t.pass), rows[s].at(t.symbol).catalyst);
            profit[t.symbol] += t.profitLoss();
            count[t.symbol] += 1;
            if (t.open()) {
              EXPECT_EQ(rows[s].at(t.symbol).status, "Open");
            } else {
              sales[t.symbol].insert(t.position);
            }
          }
          int stepTrades = 0;
          // Goes the other way, from rows to trades. A stock without recorded trades gets 0 from
          // the maps, so its row must show no trades and no profit or loss either.
          for (const auto& [symbol, row] : rows[s]) {
            // Each tranche is a buy; each holding sold is one more trade.
            EXPECT_EQ(row.trades, std::to_string(count[symbol] + static_cast<int>(sales[symbol].size())))
                << symbol << " step " << s;
            EXPECT_EQ(row.profitLoss, formatMoney(profit[symbol])) << symbol << " step " << s;
            stepTrades += count[symbol] + static_cast<int>(sales[symbol].size());
          }
          // Ties the rows to the step's own totals: the trades of all stocks together must be the
          // number the sweep counted.
          EXPECT_EQ(stepTrades, r.steps[s].totals.totalTrades);
          traded += r.steps[s].trades.size();
          all += describe(r.steps[s].trades);
        }
        EXPECT_GT(traded, 0u);  // the fixture must trade
        return all;             // the same trades in the same order on any threads
      });
    }
}

// The "Buy" lines of each pass of a live report, as "symbol date stopbuy stoploss".
std::vector<std::vector<std::string>> buyLines(const std::string& text) {
  // Empty cells are kept here, unlike in resultRows, so each field has a fixed place and a Buy
  // line has exactly five. Skip lines have two and fall out.
  std::vector<std::vector<std::string>> passes;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // With position 0, rfind can match only at the start of the line, so this is a prefix test;
    // each pass heading opens the next list.
    if (line.rfind("Starting Live Trading on ", 0) == 0) passes.emplace_back();
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
    if (!passes.empty() && fields.size() == 5 && fields[1] == "Buy")
      passes.back().push_back(fields[0] + " " + fields[2] + " " + fields[3] + " " + fields[4]);
  }
  return passes;
}

TEST(SweepTrades, LiveSignalsAreTheReportsBuyLinesStepByStep) {
  Library lib;
  ASSERT_TRUE(lib.ok);
  SweepRequest request;
  request.kind = SweepReportKind::Live;
  request.symbols = lib.symbols;
  request.ranges = SweepRanges{0.125, 0.625, 0.5, 5, 5, 1};  // 2 steps
  request.flags = BatchFlags{true, true, false};
  request.incFile = "L";
  RunOptions options;
  options.threads = 3;
  const SweepReport plain = runSweep(request, lib.config, lib.index, options);
  // Without collectTrades the report comes back with no steps at all, only its text.
  EXPECT_TRUE(plain.steps.empty());
  request.collectTrades = true;
  const SweepReport r = runSweep(request, lib.config, lib.index, options);
  EXPECT_EQ(r.text, plain.text);

  const auto passes = buyLines(r.text);
  ASSERT_EQ(passes.size(), 2u);
  ASSERT_EQ(r.steps.size(), 2u);
  size_t signals = 0;
  for (size_t s = 0; s < passes.size(); ++s) {
    std::vector<std::string> recorded;
    for (const BuySignal& b : r.steps[s].buySignals) {
      EXPECT_EQ(b.step, static_cast<int>(s));
      // Built in the same layout as buyLines gives, so the comparison below covers symbols, dates,
      // levels and their order within the step.
      recorded.push_back(b.symbol + " " + formatShortDate(b.signalDate) + " " + formatGeneral(b.stopBuy) + " " +
                         formatGeneral(b.stopLoss));
    }
    EXPECT_EQ(recorded, passes[s]) << "step " << s;
    signals += recorded.size();
  }
  ASSERT_GT(signals, 0u);  // the fixture must signal

  const std::string csv = signalsCsv(r);
  std::istringstream in(csv);
  std::string header;
  // getline takes off only the LF, which is why the expected header still ends in CR.
  std::getline(in, header);
  EXPECT_EQ(header, "step,stop_loss_distance,rs_days,symbol,signal_date,stop_buy,stop_loss_level\r");
  size_t rows = 0;
  // The header is already read, so what is left is one line per signal, over both steps.
  for (std::string line; std::getline(in, line);) ++rows;
  EXPECT_EQ(rows, signals);
  const BuySignal& b = r.steps[0].buySignals[0];
  // The CSV counts steps from 1 while BuySignal counts from 0, so step 0 with distance 0.125 and 5
  // days begins with 1,0.125,5. The leading CR LF makes sure the match begins a line.
  EXPECT_NE(csv.find("\r\n1,0.125,5," + b.symbol + "," + isoDate(b.signalDate) + ","), std::string::npos) << csv;
}

}  // namespace
}  // namespace zv
