// Statistics of a back-test from its trades and tested days.
#include "backtest/backtest_stats.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <numeric>
#include <tuple>

#include "analysis/price_series.h"
#include "analysis/simulation.h"
#include "common/csv.h"
#include "common/text_forms.h"

namespace zv {

// Row 0 is the newest day and higher rows are older, so the span runs from row oldest down to row
// 0. A dayCount of 250 on a series of 100 rows is clamped to row 99 and gives 100 days; a negative
// one gives just the newest day.
std::optional<TestedSpan> testedSpanOf(const PriceSeries& s, int dayCount) {
  if (s.rowCount < 1) return std::nullopt;
  const int oldest = std::clamp(dayCount, 0, s.rowCount - 1);
  TestedSpan span{s.stockSymbol, s.dates[oldest], s.dates[0], oldest + 1, s.closes[oldest], s.closes[0], {}, {}};
  span.dates.assign(s.dates.begin(), s.dates.begin() + oldest + 1);
  span.closes.assign(s.closes.begin(), s.closes.begin() + oldest + 1);
  return span;
}

namespace {

// An empty result means that the figure does not exist, as with an average win without winners.
// The report shows it as "-" and the CSV as an empty field, which keeps it apart from a true 0.
std::optional<double> ratio(double a, double b) {
  if (b == 0) return std::nullopt;
  return a / b;
}

void addPeriod(BackTestStats& st, const std::vector<TestedSpan>& spans) {
  for (const TestedSpan& span : spans) {
    // stocks is still 0 for the first span, which therefore sets both dates whatever the defaults
    // are. This needs the increment of stocks to stay below these two lines.
    if (st.stocks == 0 || span.firstDate < st.firstDate) st.firstDate = span.firstDate;
    if (st.stocks == 0 || st.lastDate < span.lastDate) st.lastDate = span.lastDate;
    st.stockDays += span.days;
    st.stocks += 1;
    // Buy and hold puts the full start cash into each stock: a first close of 50 and a last of 60
    // add 20% of kStartCash. A stock without a positive first close adds no profit here but still
    // counts in the capital.
    if (span.firstClose > 0) st.buyAndHoldProfit += kStartCash * (span.lastClose / span.firstClose - 1);
  }
  st.capital = static_cast<double>(kStartCash) * st.stocks;
}

void addWinsAndLosses(BackTestStats& st, const std::vector<Trade>& trades) {
  long long heldDays = 0;
  for (const Trade& t : trades) {
    const double pl = t.profitLoss();
    st.trades += 1;
    (t.open() ? st.openTrades : st.sales) += 1;
    st.netProfit += pl;
    // A tranche that breaks even is neither a winner nor a loser, yet it counts in trades. Three
    // winners, one loser and one break-even give a win rate of 3/5, or 60%.
    if (pl > 0) {
      st.winners += 1;
      st.grossProfit += pl;
      // value_or(pl) lets the first winner set the figure, so that it stays empty when there is
      // none.
      st.largestWin = std::max(st.largestWin.value_or(pl), pl);
    } else if (pl < 0) {
      st.losers += 1;
      st.grossLoss += pl;
      st.largestLoss = std::min(st.largestLoss.value_or(pl), pl);
    }
    // Days count back from the newest, so the buy has the higher number: bought on day 12 and sold
    // on day 4 is 8 days held.
    heldDays += std::max(0, t.buyDay - t.sellDay);
  }
  st.winRate = ratio(st.winners, st.trades);
  st.averageWin = ratio(st.grossProfit, st.winners);
  st.averageLoss = ratio(st.grossLoss, st.losers);
  // grossLoss is a negative sum, hence the sign change: 600 won and -200 lost give a factor of 3.
  st.profitFactor = st.losers > 0 ? ratio(st.grossProfit, -st.grossLoss) : std::nullopt;
  st.expectancy = ratio(st.netProfit, st.trades);
  st.averageHoldingDays = ratio(static_cast<double>(heldDays), st.trades);
}

// Losers in a row in the order the trades ended (then bought, then listed).
int longestLosingStreak(const std::vector<Trade>& trades) {
  std::vector<size_t> order(trades.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // Indexes are sorted rather than the trades, which the caller passed as const. The stable sort
  // keeps the listed order for trades with equal sale and buy dates.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return std::tie(trades[a].sellDate.serial, trades[a].buyDate.serial) <
           std::tie(trades[b].sellDate.serial, trades[b].buyDate.serial);
  });
  int run = 0, longest = 0;
  for (size_t i : order) {
    // A break-even trade ends the streak just as a win does: -5, -3, 0, -2 has a longest streak of
    // 2.
    run = trades[i].profitLoss() < 0 ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

// The days each stock held shares: its holdings' spans merged, both ends counted.
long long daysInMarket(const std::vector<Trade>& trades) {
  std::map<std::string, std::vector<std::pair<int, int>>> spans;  // per stock: (sell day, first buy day)
  std::map<std::pair<std::string, int>, std::pair<int, int>> holdings;
  for (const Trade& t : trades) {
    // Tranches with the same symbol and position form one holding. The first one listed sets the
    // sell day, and the others can only move the buy day further back: tranches bought on days 20
    // and 15 and sold on day 5 become (5, 20).
    auto [it, fresh] = holdings.try_emplace({t.symbol, t.position}, t.sellDay, t.buyDay);
    if (!fresh) it->second.second = std::max(it->second.second, t.buyDay);
  }
  for (const auto& [key, span] : holdings) spans[key.first].push_back(span);
  long long days = 0;
  for (auto& [symbol, list] : spans) {
    // The merge below needs the spans ordered by sell day, from the newest back.
    std::sort(list.begin(), list.end());
    // Starting at -1 lets day 0, the newest, be counted.
    int coveredTo = -1;  // the oldest day counted so far (days count back from 0)
    for (const auto& [from, to] : list) {
      // Starting past the covered days keeps a day shared by two holdings from counting twice.
      // With (5, 20) and (20, 30) the first adds 16 days, the second starts at 21 and adds 10, and
      // the total is 26.
      const int start = std::max(from, coveredTo + 1);
      if (to >= start) days += to - start + 1;
      coveredTo = std::max(coveredTo, to);
    }
  }
  return days;
}

// Follows the running profit from one sell date to the next and keeps the deepest fall below its
// highest point so far. With a capital of 10,000 and daily results of +500, -800 and +200, the
// peak is 500, the low is -300 and the drawdown is 800, which is 800/10,500 or about 7.6% of the
// capital at the peak.
void addDrawdown(BackTestStats& st, const std::vector<Trade>& trades) {
  std::map<int, double> byDay;
  // Results of the same date are netted first, so the order of trades within a day cannot create a
  // drawdown.
  for (const Trade& t : trades) byDay[t.sellDate.serial] += t.profitLoss();
  // The peak starts at 0, not at the first result, so losses from the very start count as a fall
  // from the first date tested.
  double equity = 0, peak = 0;
  Date peakDate = st.firstDate;
  for (const auto& [serial, profit] : byDay) {
    equity += profit;
    if (equity > peak) {
      peak = equity;
      peakDate = Date{serial};
    } else if (peak - equity > st.maxDrawdown) {
      st.maxDrawdown = peak - equity;
      st.drawdownPeakDate = peakDate;
      st.drawdownTroughDate = Date{serial};
      // The share belongs to the drawdown that is largest in money; a smaller fall from a lower
      // peak could have a larger share.
      st.maxDrawdownShare = ratio(st.maxDrawdown, st.capital + peak);
    }
  }
  // With capital but no fall the share is a true 0; without capital it stays empty.
  if (st.capital > 0 && !st.maxDrawdownShare) st.maxDrawdownShare = 0.0;
}

// The equity marked to market on every date tested: a tranche adds its value at each day's close
// from its buy on, then its profit from its sale on. Kept as the changes on each date, so that a
// date one stock lacks keeps that stock's last value.
void addDailyDrawdown(BackTestStats& st, const std::vector<Trade>& trades, const std::vector<TestedSpan>& spans) {
  // Each early return in this function leaves dailyDrawdown empty, and the report then shows "-"
  // instead of a figure built on part of the data.
  std::map<std::string, const TestedSpan*> bySymbol;
  int32_t first = INT32_MAX, last = INT32_MIN;
  for (const TestedSpan& span : spans) {
    if (span.dates.empty() || span.dates.size() != span.closes.size()) return;
    for (Date d : span.dates) first = std::min(first, d.serial), last = std::max(last, d.serial);
    bySymbol.emplace(span.symbol, &span);
  }
  // True when there are no spans, as first and last then keep their opposite limits. It also
  // ensures that the axis has a front element further down.
  if (first > last) return;
  // The dates tested, in order, found by their serial: one pass, no sort (a sweep asks per step).
  const auto range = static_cast<size_t>(static_cast<int64_t>(last) - first + 1);
  if (range > 4'000'000) return;  // dates no price file holds
  // A slot is -1 for a date not tested and 0 for one that is; the loop below replaces the 0 with
  // the date's place on the axis. Serials 100, 101 and 104 give the slots 0, 1, -1, -1, 2 and an
  // axis of three dates.
  std::vector<int32_t> slot(range, -1);
  for (const TestedSpan& span : spans)
    for (Date d : span.dates) slot[static_cast<size_t>(d.serial - first)] = 0;
  std::vector<int32_t> axis;
  for (size_t k = 0; k < range; ++k)
    if (slot[k] == 0) {
      slot[k] = static_cast<int32_t>(axis.size());
      axis.push_back(static_cast<int32_t>(first + static_cast<int64_t>(k)));
    }
  // A date no span holds (none should) goes to the spare slot past the end, which is never read.
  const auto at = [&](Date d) {
    if (d.serial < first || d.serial > last || slot[static_cast<size_t>(d.serial - first)] < 0) return axis.size();
    return static_cast<size_t>(slot[static_cast<size_t>(d.serial - first)]);
  };
  // The extra element is the spare slot that at() returns for an unknown date; the sum below stops
  // at axis.size() and so leaves it out.
  std::vector<double> change(axis.size() + 1, 0.0);
  for (const Trade& t : trades) {
    const auto found = bySymbol.find(t.symbol);
    // One trade without a tested span gives up the whole figure, since the equity would lack that
    // trade.
    if (found == bySymbol.end()) return;
    const TestedSpan& span = *found->second;
    const int days = static_cast<int>(span.closes.size());
    // value is the tranche's open profit already entered in change, so only the difference is
    // added on each day. For 10 shares bought at 20, closes of 21 and 19 enter +10 and -20; a sale
    // with a profit of 30 then enters +40, and the sum is 30.
    double value = 0;
    // An open tranche is valued through day 0. One bought and sold on the same day skips the loop,
    // and its whole profit is entered at the sale.
    const int lastHeld = t.open() ? 0 : t.sellDay + 1;  // the sale day counts the sale
    // Counting down goes forward in time. A buy older than the span starts at the oldest day
    // tested, whose change then holds the entire gain or loss since the buy.
    for (int d = std::min(t.buyDay, days - 1); d >= lastHeld && d >= 0; --d) {
      const double now = t.shares * span.closes[static_cast<size_t>(d)] - t.shares * t.buyPrice;
      change[at(span.dates[static_cast<size_t>(d)])] += now - value;
      value = now;
    }
    // Replaces the last open profit with the realised one, so the changes of a sold tranche add up
    // to its profitLoss().
    if (!t.open()) change[at(t.sellDate)] += t.profitLoss() - value;
  }
  double equity = 0, peak = 0, drawdown = 0;
  // Until the equity first rises above 0, the peak is dated to the first date tested.
  Date peakDate{axis.front()};
  for (size_t i = 0; i < axis.size(); ++i) {
    // Adding the changes in date order turns them back into the equity of all stocks together on
    // that date.
    equity += change[i];
    if (equity > peak) {
      peak = equity;
      peakDate = Date{axis[i]};
    } else if (peak - equity > drawdown) {
      drawdown = peak - equity;
      st.dailyPeakDate = peakDate;
      st.dailyTroughDate = Date{axis[i]};
      st.dailyDrawdownShare = ratio(drawdown, st.capital + peak);
    }
  }
  // Set even when it is 0: a value means that the daily equity was computed, an empty one that it
  // was not.
  st.dailyDrawdown = drawdown;
  if (st.capital > 0 && !st.dailyDrawdownShare) st.dailyDrawdownShare = 0.0;
}

}  // namespace

// The order matters. addPeriod sets the capital and first date that the drawdowns use, and both it
// and addWinsAndLosses must run before the return shares are taken.
BackTestStats backTestStats(const std::vector<Trade>& trades, const std::vector<TestedSpan>& spans) {
  BackTestStats st;
  addPeriod(st, spans);
  addWinsAndLosses(st, trades);
  st.longestLosingStreak = longestLosingStreak(trades);
  // Both sides are summed over the stocks, so 26 days held out of 520 stock-days is an exposure of
  // 5%. Without tested days the figure is left alone.
  if (st.stockDays > 0) st.exposure = static_cast<double>(daysInMarket(trades)) / st.stockDays;
  addDrawdown(st, trades);
  addDailyDrawdown(st, trades, spans);
  st.returnShare = ratio(st.netProfit, st.capital);
  st.buyAndHoldShare = ratio(st.buyAndHoldProfit, st.capital);
  return st;
}

namespace {

std::string money(const std::optional<double>& v) { return v ? formatMoney(*v) : "-"; }
// Shares are kept as fractions and multiplied by 100 only for display, so 0.076 reads as 7.6%.
std::string percent(const std::optional<double>& v) { return v ? formatFixed(*v * 100, 1, false, false) + "%" : "-"; }
std::string number(const std::optional<double>& v, int decimals) {
  return v ? formatFixed(*v, decimals, false, false) : "-";
}
// Serial 0 stands for no date, as in a drawdown that did not occur.
std::string date(Date d) { return d.serial == 0 ? "-" : isoDate(d); }

// A share with its base: "0.7% of the starting capital".
std::string percentOf(const std::optional<double>& v, const char* base) { return v ? percent(v) + " of " + base : "-"; }

std::string periodText(const BackTestStats& st) {
  if (st.stocks == 0) return "-";
  const std::string span = date(st.firstDate) + " to " + date(st.lastDate);
  if (st.stocks == 1) return span + " (" + std::to_string(st.stockDays) + " trading days)";
  return span + ", the first and last day of " + std::to_string(st.stocks) + " stocks (" +
         std::to_string(st.stockDays) + " days tested, summed over the stocks)";
}

// Drawdowns are stored as positive amounts and shown as negative money. Without a fall the text is
// just zero, with no share or dates.
std::string drawdownText(double amount, const std::optional<double>& share, Date peak, Date trough) {
  if (!(amount > 0)) return formatMoney(0);
  return formatMoney(-amount) + " (" + percentOf(share, "the capital at its peak") + ") from " + date(peak) + " to " +
         date(trough);
}

}  // namespace

std::vector<std::pair<std::string, std::string>> statisticsRows(const BackTestStats& st) {
  const char* kStart = "the starting capital";
  return {
      {"Period tested", periodText(st)},
      {"Stocks tested", std::to_string(st.stocks) + " (" + std::to_string(st.stockDays) + " stock-days)"},
      {"Starting capital", formatMoney(st.capital) + " (" + formatMoney(kStartCash) + " a stock)"},
      {"Trades", std::to_string(st.trades) + (st.trades == 1 ? " tranche" : " tranches") + " bought, " +
                     std::to_string(st.sales) + " sold, " + std::to_string(st.openTrades) + " open"},
      {"Win rate", percentOf(st.winRate, "the tranches") + " (" + std::to_string(st.winners) + " won, " +
                       std::to_string(st.losers) + " lost)"},
      {"Net profit", formatMoney(st.netProfit) + " (" + percentOf(st.returnShare, kStart) + ")"},
      {"Average win", money(st.averageWin)},
      {"Average loss", money(st.averageLoss)},
      {"Profit factor", number(st.profitFactor, 2)},
      {"Expectancy per tranche", money(st.expectancy)},
      {"Largest win", money(st.largestWin)},
      {"Largest loss", money(st.largestLoss)},
      {"Longest losing streak", std::to_string(st.longestLosingStreak)},
      {"Average holding days", number(st.averageHoldingDays, 1)},
      {"Exposure", percentOf(st.exposure, "the stock-days tested")},
      {"Max drawdown, closed trades",
       drawdownText(st.maxDrawdown, st.maxDrawdownShare, st.drawdownPeakDate, st.drawdownTroughDate)},
      {"Max drawdown, marked to market daily",
       st.dailyDrawdown ? drawdownText(*st.dailyDrawdown, st.dailyDrawdownShare, st.dailyPeakDate, st.dailyTroughDate)
                        : "-"},
      {"Buy and hold", formatMoney(st.buyAndHoldProfit) + " (" + percentOf(st.buyAndHoldShare, kStart) + ")"},
  };
}

std::string statisticsText(const BackTestStats& stats) {
  std::string text;
  for (const auto& [label, value] : statisticsRows(stats)) text += label + ": " + value + "\n";
  return text;
}

std::string statisticsSummaryLine(const BackTestStats& st) {
  std::string line = periodText(st) + " | " + std::to_string(st.trades) + (st.trades == 1 ? " tranche" : " tranches") +
                     " | win rate " + percent(st.winRate) + " | profit factor " + number(st.profitFactor, 2) +
                     " | net " + formatMoney(st.netProfit) + " | max drawdown, closed trades " +
                     formatMoney(-st.maxDrawdown) + " (" + percent(st.maxDrawdownShare) + ")";
  // The daily drawdown is left out of the line when it could not be computed, whereas
  // statisticsRows keeps its row with "-".
  if (st.dailyDrawdown)
    line += ", marked to market " + formatMoney(-*st.dailyDrawdown) + " (" + percent(st.dailyDrawdownShare) + ")";
  return line;
}

// The one list behind both the CSV header and the CSV fields. Its order is the column order, so a
// figure added, moved or removed here changes both together.
std::vector<StatisticsField> statisticsFields(const BackTestStats& st) {
  using K = FigureKind;
  // A missing date becomes an empty value rather than serial 0, which would otherwise be written
  // out as a real date.
  const auto day = [](Date d) { return d.serial == 0 ? std::nullopt : std::optional<double>(d.serial); };
  const auto count = [](int n) { return std::optional<double>(n); };
  return {{"first_date", K::Date, day(st.firstDate)},
          {"last_date", K::Date, day(st.lastDate)},
          {"stocks", K::Count, count(st.stocks)},
          {"stock_days", K::Count, count(st.stockDays)},
          {"starting_capital", K::Money, st.capital},
          {"tranches_bought", K::Count, count(st.trades)},
          {"sales", K::Count, count(st.sales)},
          {"open_tranches", K::Count, count(st.openTrades)},
          {"winners", K::Count, count(st.winners)},
          {"losers", K::Count, count(st.losers)},
          {"win_rate", K::Share, st.winRate},
          {"net_profit", K::Money, st.netProfit},
          {"gross_profit", K::Money, st.grossProfit},
          {"gross_loss", K::Money, st.grossLoss},
          {"average_win", K::Money, st.averageWin},
          {"average_loss", K::Money, st.averageLoss},
          {"profit_factor", K::Number, st.profitFactor},
          {"expectancy", K::Money, st.expectancy},
          {"largest_win", K::Money, st.largestWin},
          {"largest_loss", K::Money, st.largestLoss},
          {"longest_losing_streak", K::Count, count(st.longestLosingStreak)},
          {"average_holding_days", K::Number, st.averageHoldingDays},
          {"exposure", K::Share, st.exposure},
          {"max_drawdown_closed", K::Money, st.maxDrawdown},
          {"max_drawdown_closed_share", K::Share, st.maxDrawdownShare},
          {"drawdown_closed_peak_date", K::Date, day(st.drawdownPeakDate)},
          {"drawdown_closed_trough_date", K::Date, day(st.drawdownTroughDate)},
          {"max_drawdown_daily", K::Money, st.dailyDrawdown},
          {"max_drawdown_daily_share", K::Share, st.dailyDrawdownShare},
          {"drawdown_daily_peak_date", K::Date, day(st.dailyPeakDate)},
          {"drawdown_daily_trough_date", K::Date, day(st.dailyTroughDate)},
          {"net_profit_share", K::Share, st.returnShare},
          {"buy_and_hold_profit", K::Money, st.buyAndHoldProfit},
          {"buy_and_hold_share", K::Share, st.buyAndHoldShare}};
}

std::vector<std::string> statisticsCsvHeader() {
  std::vector<std::string> names;
  // Names and their order do not depend on the figures, so default statistics are enough to
  // produce the header.
  for (const StatisticsField& f : statisticsFields(BackTestStats{})) names.emplace_back(f.name);
  return names;
}

std::vector<std::string> statisticsCsvFields(const BackTestStats& stats) {
  std::vector<std::string> fields;
  for (const StatisticsField& f : statisticsFields(stats)) {
    // An empty field is still written, as leaving it out would shift the later columns against the
    // header.
    if (!f.value) {
      fields.emplace_back();
      continue;
    }
    switch (f.kind) {
      case FigureKind::Date:
        // The serial travelled as a double, which holds any 32-bit integer exactly, so the cast
        // gives back the same date.
        fields.push_back(isoDate(Date{static_cast<int32_t>(*f.value)}));
        break;
      case FigureKind::Money:
        fields.push_back(csvMoney(*f.value));
        break;
      // Counts, plain numbers and shares end up here. Shares stay fractions: a win rate of 60% is
      // written from 0.6, unlike in the text report.
      default:
        fields.push_back(csvNumber(*f.value));
    }
  }
  return fields;
}

}  // namespace zv
