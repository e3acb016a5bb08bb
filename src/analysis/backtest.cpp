// The back-test entry: the Zorvane strategy, the pyramiding-boxes strategy and result rows.
#include "analysis/backtest.h"

#include "analysis/analysis_context.h"
#include "analysis/log_text.h"
#include "common/text_forms.h"

namespace zv {

using logtext::DayDate;
using logtext::say;

void backTest(AnalysisContext& ctx, const BackTestOptions& options) {
  const bool batch = options.batch;
  BackTestResults& r = ctx.results;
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
  if (options.positiveRS) ensureRelativeStrength(ctx);

  if (!batch)
    ctx.log = buyModeOf(ctx.config->buyMode) == BuyMode::BoxTops ? "Buy Mode = BoxTops\r\n" : "Buy Mode = Bounce\r\n";
  say(ctx, batch, "Backtesting - ", ctx.series.stockSymbol);

  const bool resultRow = batch && !options.live;
  if (options.zorvane && tryZorvane(ctx, options)) {
    if (resultRow) writeResultRow(ctx, Catalyst::Zorvane);
  } else if (options.pyramiding) {
    tryPyramiding(ctx, options);
    if (resultRow)
      writeResultRow(ctx, ctx.config->useUnusualVolume ? Catalyst::UnusualVolume : Catalyst::PyramidingBoxes);
  }
}

bool tryZorvane(AnalysisContext& ctx, const BackTestOptions& options) {
  const bool quiet = options.batch;
  say(ctx, quiet, "Trying with Zorvanes");
  say(ctx, quiet, "----------------------");
  if (countOf(ctx.zorvanes) < 1) {
    say(ctx, quiet, "Zorvane not found");
    return false;
  }
  simulateTrades(ctx, 0, PassMode::Zorvane, options);
  ctx.results.profitLoss = ctx.results.totalSold - ctx.results.totalBought;
  return true;
}

void tryPyramiding(AnalysisContext& ctx, const BackTestOptions& options) {
  const bool quiet = options.batch;
  BackTestResults& r = ctx.results;
  say(ctx, quiet, "Trying with Unusual Volume");
  say(ctx, quiet, "--------------------------");
  r.tradedCycles = 0;
  r.profitLoss = 0;
  int cycle = 1;
  int offset = -1;
  for (;;) {
    const int dayCount = ctx.view.dayCount;
    if (offset == dayCount) return;
    cycle += 1;
    if (offset == -1) offset = 0;
    if (ctx.config->useUnusualVolume) {
      say(ctx, quiet, "Checking for Unusual Volume");
      int lookBack = dayCount - offset;
      const int surgeDay = findUnusualVolume(ctx, lookBack);
      offset = dayCount - surgeDay;
      if (surgeDay == 0 || !ctx.unusualVolumeFound) {
        say(ctx, quiet, "Unusual Volume Not Found");
      } else {
        const Date surgeDate = surgeDay < ctx.series.rowCount ? ctx.series.dates[surgeDay] : Date{};
        say(ctx, quiet, "Unusual Volume Found on ", DayDate{surgeDate});
        const int remembered = offset;
        const int sold = simulateTrades(ctx, surgeDay, PassMode::Pyramiding, options);
        offset = dayCount - sold;
        if (sold > surgeDay) offset = remembered;
        r.profitLoss += r.totalSold - r.totalBought;
        if (r.tradedCycles == 2)
          offset = dayCount;
        else if (r.totalSold > 0)
          r.tradedCycles += 1;
      }
    } else {
      say(ctx, quiet, "Checking for Pyramiding boxes");
      const int sold = simulateTrades(ctx, dayCount - offset, PassMode::Pyramiding, options);
      r.profitLoss += r.totalSold - r.totalBought;
      offset = dayCount - sold;
      if (r.tradedCycles == 2)
        offset = dayCount;
      else if (r.totalSold > 0)
        r.tradedCycles += 1;
    }
    if (cycle > 5) offset = dayCount;
  }
}

ResultRow resultRowOf(const AnalysisContext& ctx, Catalyst catalyst) {
  const BackTestResults& r = ctx.results;
  ResultRow row{catalyst, RowStatus::NoTrades, r.tradeCount, r.profitLoss};
  if (r.sharesHeld >= 1)
    row.status = RowStatus::Open;
  else if (r.tradeCount != 0)
    row.status = (r.totalSold - r.totalBought < 0 && r.tradedCycles == 2) ? RowStatus::Burnt : RowStatus::Completed;
  return row;
}

void appendResultRow(std::string& text, const std::string& symbol, const ResultRow& row) {
  static constexpr const char* kStatus[] = {"No Trades", "Completed", "Burnt", "Open"};
  text += symbol;
  text += '\t';
  text += row.catalyst == Catalyst::Zorvane ? "Zorvane\t\t" : "Pyramiding Boxes\t";
  text += formatGeneral(static_cast<long long>(row.tradeCount));
  text += '\t';
  text += formatMoney(row.profitLoss);
  text += "\t\t";
  text += kStatus[static_cast<int>(row.status)];
  text += "\t\r\n";
}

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

void writeResultRow(AnalysisContext& ctx, Catalyst catalyst) {
  const ResultRow row = resultRowOf(ctx, catalyst);
  appendResultRow(ctx.batchResults, ctx.series.stockSymbol, row);
  addResultRow(ctx.totals, row);
  ctx.lastRow = row;
}

}  // namespace zv
