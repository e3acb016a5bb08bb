// A sweep's trades, buy signals and step grid as data to take away: CSV files (RFC 4180: a header row,
// CR LF line ends), the heat map's cells and the equity curve's points.
#pragma once
#include <string>
#include <vector>

#include "analysis/result_figures.h"
#include "backtest/sweep_run.h"

namespace zv {

// One row per trade in list order, step by step; a sweep of more than one step adds the step's
// number (from 1, as "Step k of N" counts) and values. An open holding has no sell date; its sell
// price is the latest close it is valued at.
std::string tradesCsv(const SweepReport& report);
// A live run's buy signals the same way: one row per signal, step by step in list order.
std::string signalsCsv(const SweepReport& report);
// One row per step: its stop loss, RS days, trades and totals.
std::string gridCsv(const SweepReport& report);
// One row per step of a batch that collected its trades: its number and values, then its statistics.
std::string statisticsCsv(const SweepReport& report);

// The steps as the heat map's cells, the best one the "Maximum profit" block names.
HeatMap heatMapOf(const SweepReport& report);
// The running total over the days the trades' holdings ended (an open one on the latest day).
std::vector<EquityPoint> equityOf(const std::vector<Trade>& trades);

}  // namespace zv
