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
  if (ctx.zorvanes.zorvaneCount < 1) {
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

void writeResultRow(AnalysisContext& ctx, Catalyst catalyst) {
  const BackTestResults& r = ctx.results;
  std::string& row = ctx.batchResults;
  row += ctx.series.stockSymbol;
  row += '\t';
  row += catalyst == Catalyst::Zorvane ? "Zorvane\t\t" : "Pyramiding Boxes\t";
  row += formatGeneral(static_cast<long long>(r.tradeCount));
  row += '\t';
  row += formatMoney(r.profitLoss);
  row += "\t\t";
  if (r.sharesHeld >= 1)
    row += "Open";
  else if (r.tradeCount != 0)
    row += (r.totalSold - r.totalBought < 0 && r.tradedCycles == 2) ? "Burnt" : "Completed";
  else
    row += "No Trades";
  row += "\t\r\n";

  BatchTotals& t = ctx.totals;
  if (r.profitLoss > 0) {
    t.totalGains += r.profitLoss;
    t.winningStocks += 1;
  } else if (r.profitLoss < 0) {
    t.totalLosses += r.profitLoss;
    t.losingStocks += 1;
  }
  t.totalTrades += r.tradeCount;
}

}  // namespace zv
