// The back-test entry: the Zorvane strategy, the pyramiding-boxes strategy and result rows.
#include "analysis/backtest.h"

#include "analysis/log_text.h"
#include "analysis/simulation.h"
#include "common/text_forms.h"

namespace zv {

using logtext::DayDate;
using logtext::say;

// Runs the chosen strategy over one stock and turns the outcome into log text and a batch row.
// backTest clears the results, then calls tryZorvane; tryPyramiding gets its turn only when that
// is switched off or finds no Zorvane. Both leave the trading to simulateTrades and read the
// shared BackTestResults after each pass. resultRowOf condenses these into a ResultRow, which
// writeResultRow adds to the text and totals.
void backTest(const BackTestInput& in, const BackTestOptions& options, BackTestResults& r, std::string& log,
              ResultRows& rows) {
  const bool batch = options.batch;
  r.profitLoss = 0;
  r.tradeCount = 0;
  r.tradedCycles = 0;
  // A stock on which no pass runs must not report the previous stock's trades or signals.
  r.totalSold = 0;
  r.totalBought = 0;
  r.sharesHeld = 0;
  r.buySignalOn = false;
  r.belowStopLoss = false;
  r.signalDate = Date{};
  r.lastStopBuy = 0;
  r.lastStopLoss = 0;

  if (!batch) log = std::string("Buy Mode = ") + buyModeName(in.config.buyMode) + "\r\n";
  say(log, batch, "Backtesting - ", in.stock.series.stockSymbol);

  const bool resultRow = batch && !options.live;
  const std::string& symbol = in.stock.series.stockSymbol;
  // tryZorvane returns true once the stock has a Zorvane, even when its pass makes no trade, so
  // pyramiding is then left out.
  if (options.zorvane && tryZorvane(in, options, r, log)) {
    if (resultRow) writeResultRow(rows, symbol, resultRowOf(r, Catalyst::Zorvane));
  } else if (options.pyramiding) {
    tryPyramiding(in, options, r, log);
    if (resultRow)
      writeResultRow(rows, symbol,
                     resultRowOf(r, in.config.useUnusualVolume ? Catalyst::UnusualVolume : Catalyst::PyramidingBoxes));
  }
}

bool tryZorvane(const BackTestInput& in, const BackTestOptions& options, BackTestResults& r, std::string& log) {
  const bool quiet = options.batch;
  say(log, quiet, "Trying with Zorvanes");
  say(log, quiet, "----------------------");
  if (in.found.zorvanes.empty()) {
    say(log, quiet, "Zorvane not found");
    return false;
  }
  simulateTrades(in, 0, PassMode::Zorvane, options, r, log);
  r.profitLoss = r.totalSold - r.totalBought;
  return true;
}

void tryPyramiding(const BackTestInput& in, const BackTestOptions& options, BackTestResults& r, std::string& log) {
  const bool quiet = options.batch;
  say(log, quiet, "Trying with Unusual Volume");
  say(log, quiet, "--------------------------");
  r.tradedCycles = 0;
  r.profitLoss = 0;
  int cycle = 1;
  // offset counts days from the oldest end, so dayCount - offset is a day index. Starting at -1
  // lets one pass run even when dayCount is 0.
  int offset = -1;
  for (;;) {
    const int dayCount = in.dayCount;
    if (offset == dayCount) return;
    cycle += 1;
    if (offset == -1) offset = 0;
    if (in.config.useUnusualVolume) {
      say(log, quiet, "Checking for Unusual Volume");
      int lookBack = dayCount - offset;
      const int surgeDay =
          findUnusualVolume(in.stock.series, in.config.unusualVolumePercentage, lookBack, in.memo, in.overlays);
      // With no surge, surgeDay is 0 and offset becomes dayCount, which ends the loop at its top.
      offset = dayCount - surgeDay;
      if (surgeDay == 0) {
        say(log, quiet, "Unusual Volume Not Found");
      } else {
        const Date surgeDate = surgeDay < in.stock.series.rowCount ? in.stock.series.dates[surgeDay] : Date{};
        say(log, quiet, "Unusual Volume Found on ", DayDate{surgeDate});
        const int remembered = offset;
        const int sold = simulateTrades(in, surgeDay, PassMode::Pyramiding, options, r, log);
        offset = dayCount - sold;
        // Keeps the search from moving back in time. With dayCount 250 and surgeDay 100, offset is
        // 150; sold 60 moves it on to 190, but sold 120 would give 130, so 150 is restored.
        if (sold > surgeDay) offset = remembered;
        r.profitLoss += r.totalSold - r.totalBought;
        if (r.tradedCycles == 2)
          offset = dayCount;
        else if (r.totalSold > 0)
          r.tradedCycles += 1;
      }
    } else {
      say(log, quiet, "Checking for Pyramiding boxes");
      const int sold = simulateTrades(in, dayCount - offset, PassMode::Pyramiding, options, r, log);
      r.profitLoss += r.totalSold - r.totalBought;
      offset = dayCount - sold;
      if (r.tradedCycles == 2)
        offset = dayCount;
      else if (r.totalSold > 0)
        r.tradedCycles += 1;
    }
    // cycle starts at 1 and is raised before this test, so the fifth pass is the last.
    if (cycle > 5) offset = dayCount;
  }
}

// Shares still held decide first, then zero trades. Burnt compares the totals, not profitLoss:
// sold 900 and bought 1000 is Burnt with tradedCycles 2 but Completed with 1.
ResultRow resultRowOf(const BackTestResults& r, Catalyst catalyst) {
  ResultRow row{catalyst, RowStatus::NoTrades, r.tradeCount, r.profitLoss};
  if (r.sharesHeld >= 1)
    row.status = RowStatus::Open;
  else if (r.tradeCount != 0)
    row.status = (r.totalSold - r.totalBought < 0 && r.tradedCycles == 2) ? RowStatus::Burnt : RowStatus::Completed;
  return row;
}

void appendResultRowStart(std::string& text, std::string_view symbol, Catalyst catalyst) {
  text += symbol;
  text += catalyst == Catalyst::Zorvane ? "\tZorvane\t\t" : "\tPyramiding Boxes\t";
}

void appendResultFigures(std::string& text, const ResultRow& row) {
  text += formatGeneral(static_cast<long long>(row.tradeCount));
  text += '\t';
  text += formatMoney(row.profitLoss);
}

void appendResultRowEnd(std::string& text, RowStatus status) {
  // Indexed by the value of RowStatus, so the texts must keep the order of that enum.
  static constexpr std::string_view kEnd[] = {"\t\tNo Trades\t\r\n", "\t\tCompleted\t\r\n", "\t\tBurnt\t\r\n",
                                              "\t\tOpen\t\r\n"};
  text += kEnd[static_cast<int>(status)];
}

void appendResultRow(std::string& text, const std::string& symbol, const ResultRow& row) {
  appendResultRowStart(text, symbol, row.catalyst);
  appendResultFigures(text, row);
  appendResultRowEnd(text, row.status);
}

// Losses are summed as negative numbers. Profits of 50, -20 and 0 give gains 50, losses -20, one
// winner and one loser; the break-even row adds only its trades.
void addResultRow(BatchTotals& t, const ResultRow& row) {
  if (row.profitLoss > 0) {
    t.totalGains += row.profitLoss;
    t.winningStocks += 1;
  } else if (row.profitLoss < 0) {
    t.totalLosses += row.profitLoss;
    t.losingStocks += 1;
  }
  t.totalTrades += row.tradeCount;
}

void writeResultRow(ResultRows& rows, const std::string& symbol, const ResultRow& row) {
  if (rows.withText) appendResultRow(rows.batchResults, symbol, row);
  addResultRow(rows.totals, row);
  rows.lastRow = row;
}

}  // namespace zv
