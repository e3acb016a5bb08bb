// The statistics of a back-test, computed from its trades and the days its stocks were tested:
// how often and how much it won, how long it was in the market, how deep it fell, and what
// holding the same stocks over the same days would have made.
#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/trade_sink.h"
#include "common/date.h"

namespace zv {

struct PriceSeries;

// The days one stock was tested over: from the oldest day of the view (the simulation's first
// day) to the latest, with their closes.
struct TestedSpan {
  std::string symbol;
  Date firstDate{};
  Date lastDate{};
  int days = 0;  // trading days, both ends counted
  double firstClose = 0;
  double lastClose = 0;
  // Each day's date and close, newest first (day 0 the latest), for the holdings marked to
  // market; empty: the daily drawdown is not known.
  std::vector<Date> dates;
  std::vector<double> closes;
};

// The span of series tested over dayCount days (a view's); nullopt for a series with no days.
std::optional<TestedSpan> testedSpanOf(const PriceSeries& series, int dayCount);

// The figures of one back-test (one stock, or one step of a batch over its stocks). A trade is
// a tranche, as the trades file lists them; one still held counts at the close it is valued
// at, so the trades' profits add up to the net profit.
struct BackTestStats {
  // Period tested: the earliest first day and the latest last day of the stocks, and the days
  // tested summed over them (a stock's trading days when there is one).
  Date firstDate{};
  Date lastDate{};
  int stockDays = 0;
  int stocks = 0;  // stocks tested (read)

  int trades = 0;  // tranches bought
  int sales = 0;   // tranches sold (not still held)
  int openTrades = 0;
  int winners = 0;  // profit above zero
  int losers = 0;   // profit below zero
  double netProfit = 0;
  double grossProfit = 0;              // the winners' profits
  double grossLoss = 0;                // the losers' losses (zero or below)
  std::optional<double> winRate;       // winners / trades, 0..1; none without trades
  std::optional<double> averageWin;    // none without winners
  std::optional<double> averageLoss;   // none without losers (zero or below)
  std::optional<double> profitFactor;  // grossProfit / -grossLoss; none without losers
  std::optional<double> expectancy;    // netProfit / trades
  std::optional<double> largestWin;
  std::optional<double> largestLoss;
  int longestLosingStreak = 0;               // losers in a row, in the order the trades ended
  std::optional<double> averageHoldingDays;  // trading days from buy to sale (or the latest day)
  // Stock-days holding shares (from a holding's first buy to its end, both counted) per
  // stock-day tested, 0..1; none without days.
  std::optional<double> exposure;

  // The equity curve of closed trades: the running profit of the trades on the days they ended,
  // from zero on the first day tested. Its deepest fall from a peak, in money and as a share of
  // the capital at the peak (the starting capital plus the peak's profit).
  double capital = 0;  // the starting capital: the start cash of every stock tested
  double maxDrawdown = 0;
  std::optional<double> maxDrawdownShare;
  Date drawdownPeakDate{};
  Date drawdownTroughDate{};
  // The same of the equity marked to market daily: each holding valued at every day's close
  // until it is sold; none when the spans carry no closes.
  std::optional<double> dailyDrawdown;
  std::optional<double> dailyDrawdownShare;
  Date dailyPeakDate{};
  Date dailyTroughDate{};
  std::optional<double> returnShare;  // netProfit / capital

  // Holding each stock's start cash from the close of its first day to the close of its last.
  double buyAndHoldProfit = 0;
  std::optional<double> buyAndHoldShare;  // buyAndHoldProfit / capital
};

// spans: the stocks tested; trades: theirs, in list order.
BackTestStats backTestStats(const std::vector<Trade>& trades, const std::vector<TestedSpan>& spans);

// The figures as labelled lines ("Win rate", "58.3%"), the same for the CLI and the window.
std::vector<std::pair<std::string, std::string>> statisticsRows(const BackTestStats& stats);
// The rows as text: one "label: value" line each, LF line ends.
std::string statisticsText(const BackTestStats& stats);
// The main figures on one line for a window's header: the period, the trades, the win rate, the
// profit factor, the net profit and the maximum drawdown.
std::string statisticsSummaryLine(const BackTestStats& stats);

// One figure for files and machine-readable output: its field name ("win_rate", as every CSV
// file and --format output names it), its kind and its value (none: there is none of it, e.g. a
// profit factor without losses). Dates are serials.
enum class FigureKind { Count, Money, Share, Number, Date };
struct StatisticsField {
  const char* name;
  FigureKind kind;
  std::optional<double> value;
};
std::vector<StatisticsField> statisticsFields(const BackTestStats& stats);

// The CSV header (the fields' names) and one row of the figures (money to the cent, shares
// 0..1, dates ISO); an empty field for a figure there is none of.
std::vector<std::string> statisticsCsvHeader();
std::vector<std::string> statisticsCsvFields(const BackTestStats& stats);

}  // namespace zv
