// Writing the trades, the buy signals and the step grid of a sweep as CSV.
#include "backtest/trade_tables.h"

#include <algorithm>
#include <map>

#include "common/csv.h"

namespace zv {

namespace {

// Turns a finished sweep into CSV text and chart data, reading the report without changing it. The
// trade and signal tables share one template that walks the steps and their items, while the grid
// and the statistics write one row per step themselves. This helper writes the three leading step
// cells for all four and leaves the row open, so the caller must add its own cells and then end
// the row.
void stepFields(CsvWriter& csv, size_t s, const SweepStep& step) {
  csv.fields({std::to_string(s + 1), csvNumber(step.stopLossLimit), std::to_string(step.rsDayCurr)});
}

// The header, then one row per item of every step; a sweep of more than one step puts the step's
// number and values first.
template <class Items, class Row>
std::string perStepCsv(const SweepReport& report, std::initializer_list<std::string_view> header, Items itemsOf,
                       Row row) {
  // Decided once, so that the header and the rows agree on whether the three step columns are
  // there.
  const bool sweep = report.steps.size() > 1;
  CsvWriter csv;
  // No endRow here: the caller's header names continue the same row.
  if (sweep) csv.fields({"step", "stop_loss_distance", "rs_days"});
  csv.fields(header).endRow();
  for (size_t s = 0; s < report.steps.size(); ++s)
    for (const auto& item : itemsOf(report.steps[s])) {
      if (sweep) stepFields(csv, s, report.steps[s].step);
      row(csv, item);
      csv.endRow();
    }
  return csv.take();
}

}  // namespace

std::string tradesCsv(const SweepReport& report) {
  return perStepCsv(
      report,
      {"symbol", "catalyst", "buy_date", "buy_price", "shares", "sell_date", "sell_price", "profit_loss", "end"},
      [](const SweepStepResult& step) -> const auto& { return step.trades; },
      [](CsvWriter& csv, const Trade& t) {
        // An open trade still gets an empty sell_date cell, which keeps the later columns in
        // place.
        csv.fields({t.symbol, catalystText(t.pass), isoDate(t.buyDate), csvNumber(t.buyPrice), std::to_string(t.shares),
                    t.open() ? std::string() : isoDate(t.sellDate), csvNumber(t.sellPrice), csvMoney(t.profitLoss()),
                    tradeEndText(t.end)});
      });
}

std::string signalsCsv(const SweepReport& report) {
  return perStepCsv(
      report, {"symbol", "signal_date", "stop_buy", "stop_loss_level"},
      [](const SweepStepResult& step) -> const auto& { return step.buySignals; },
      [](CsvWriter& csv, const BuySignal& b) {
        csv.fields({b.symbol, isoDate(b.signalDate), csvNumber(b.stopBuy), csvNumber(b.stopLoss)});
      });
}

// Unlike the trade table, this one has the step columns even for a single step.
std::string gridCsv(const SweepReport& report) {
  CsvWriter csv;
  csv.fields({"step", "stop_loss_distance", "rs_days", "total_trades", "total_gains", "total_losses", "total"})
      .endRow();
  for (size_t s = 0; s < report.steps.size(); ++s) {
    const BatchTotals& t = report.steps[s].totals;
    stepFields(csv, s, report.steps[s].step);
    // The total is a plain sum, so losses must arrive as negative amounts: 500 and -200 give 300.
    csv.fields({std::to_string(t.totalTrades), csvMoney(t.totalGains), csvMoney(t.totalLosses),
                csvMoney(t.totalGains + t.totalLosses)})
        .endRow();
  }
  return csv.take();
}

std::string statisticsCsv(const SweepReport& report) {
  CsvWriter csv;
  csv.fields({"step", "stop_loss_distance", "rs_days"});
  for (const std::string& name : statisticsCsvHeader()) csv.field(name);
  csv.endRow();
  for (size_t s = 0; s < report.steps.size(); ++s) {
    stepFields(csv, s, report.steps[s].step);
    // These cells must match statisticsCsvHeader() in number and order, as nothing here checks it.
    for (const std::string& field : statisticsCsvFields(stepStatistics(report, s))) csv.field(field);
    csv.endRow();
  }
  return csv.take();
}

HeatMap heatMapOf(const SweepReport& report) {
  HeatMap map;
  for (const SweepStepResult& step : report.steps) {
    // Each axis lists its distinct values in order of first appearance, compared exactly. Steps
    // (5, 20), (5, 30), (7, 20) become cells (0, 0), (0, 1), (1, 0).
    auto column = std::find(map.stopLosses.begin(), map.stopLosses.end(), step.step.stopLossLimit);
    // insert may move the vector's storage, so its returned iterator replaces the old one before
    // the index is taken.
    if (column == map.stopLosses.end()) column = map.stopLosses.insert(column, step.step.stopLossLimit);
    auto row = std::find(map.rsDays.begin(), map.rsDays.end(), step.step.rsDayCurr);
    if (row == map.rsDays.end()) row = map.rsDays.insert(row, step.step.rsDayCurr);
    map.cells.push_back({static_cast<int>(column - map.stopLosses.begin()), static_cast<int>(row - map.rsDays.begin()),
                         step.totals.totalGains + step.totals.totalLosses});
  }
  map.best = report.bestStep;
  return map;
}

std::vector<EquityPoint> equityOf(const std::vector<Trade>& trades) {
  std::map<int, double> byDay;
  // The map merges trades with the same end day and sorts the days, so the list order doesn't
  // matter. Profits of 100 on day 5, -30 on day 3 and 20 on day 5 give the points -30, then 90.
  for (const Trade& t : trades) byDay[t.sellDate.serial] += t.profitLoss();
  std::vector<EquityPoint> points;
  double total = 0;
  for (const auto& [serial, profit] : byDay) {
    total += profit;
    points.push_back({Date{serial}, total});
  }
  return points;
}

}  // namespace zv
