// The statistics of a back-test against a small case worked out by hand.
#include "backtest/backtest_stats.h"

#include <gtest/gtest.h>

#include "analysis/simulation.h"

namespace zv {
namespace {

// Day 0 of the hand-made case; all other dates are counted back from it in calendar days, so day 9
// is January 6.
const Date kLatest = dateFromYmd(2024, 1, 15);
Date daysBack(int day) { return Date{kLatest.serial - day}; }

// Takes days and derives both dates from them, so the two can never disagree within a trade.
Trade trade(const char* symbol, int position, int buyDay, double buyPrice, int shares, int sellDay, double sellPrice,
            TradeEnd end) {
  Trade t;
  t.symbol = symbol;
  t.position = position;
  t.buyDay = buyDay;
  t.buyDate = daysBack(buyDay);
  t.buyPrice = buyPrice;
  t.shares = shares;
  t.sellDay = sellDay;
  t.sellDate = daysBack(sellDay);
  t.sellPrice = sellPrice;
  t.end = end;
  return t;
}

// The span of days oldest..0 with these closes (oldest first).
TestedSpan span(const char* symbol, std::vector<double> closesOldestFirst) {
  const int days = static_cast<int>(closesOldestFirst.size());
  TestedSpan s{symbol, daysBack(days - 1), kLatest, days, closesOldestFirst.front(), closesOldestFirst.back(), {}, {}};
  for (int d = 0; d < days; ++d) {
    s.dates.push_back(daysBack(d));
    s.closes.push_back(closesOldestFirst[static_cast<size_t>(days - 1 - d)]);
  }
  return s;
}

// AAA: a holding of two tranches sold on day 5 (+200, +100), then one still open (-50);
// BBB: one tranche sold on day 4 (-100). AAA was tested over 10 days (10 to 11.5), BBB over 8
// (20 to 15).
struct HandCase : ::testing::Test {
  std::vector<Trade> trades{
      trade("AAA", 0, 9, 10, 100, 5, 12, TradeEnd::StopLoss),
      trade("AAA", 0, 7, 11, 100, 5, 12, TradeEnd::StopLoss),
      trade("AAA", 1, 3, 12, 100, 0, 11.5, TradeEnd::EndOfData),
      trade("BBB", 0, 6, 20, 50, 4, 18, TradeEnd::GapDown),
  };
  std::vector<TestedSpan> spans{span("AAA", {10, 10.5, 11, 10, 12, 12, 12, 11, 11, 11.5}),
                                span("BBB", {20, 20, 19, 18, 15, 15, 15, 15})};
};

TEST_F(HandCase, EveryFigureIsTheHandComputedOne) {
  const BackTestStats st = backTestStats(trades, spans);
  EXPECT_EQ(st.firstDate, daysBack(9));
  EXPECT_EQ(st.lastDate, kLatest);
  EXPECT_EQ(st.stockDays, 18);
  EXPECT_EQ(st.stocks, 2);
  EXPECT_EQ(st.trades, 4);
  EXPECT_EQ(st.sales, 3);
  EXPECT_EQ(st.openTrades, 1);
  EXPECT_EQ(st.winners, 2);
  EXPECT_EQ(st.losers, 2);
  EXPECT_DOUBLE_EQ(st.netProfit, 150);
  EXPECT_DOUBLE_EQ(st.grossProfit, 300);
  EXPECT_DOUBLE_EQ(st.grossLoss, -150);
  EXPECT_DOUBLE_EQ(*st.winRate, 0.5);
  EXPECT_DOUBLE_EQ(*st.averageWin, 150);
  EXPECT_DOUBLE_EQ(*st.averageLoss, -75);
  EXPECT_DOUBLE_EQ(*st.profitFactor, 2);
  EXPECT_DOUBLE_EQ(*st.expectancy, 37.5);
  EXPECT_DOUBLE_EQ(*st.largestWin, 200);
  EXPECT_DOUBLE_EQ(*st.largestLoss, -100);
  // In the order they ended: +200, +100 (day 5), -100 (day 4), -50 (still open).
  EXPECT_EQ(st.longestLosingStreak, 2);
  // (9-5) + (7-5) + (3-0) + (6-4) days over 4 tranches.
  EXPECT_DOUBLE_EQ(*st.averageHoldingDays, 11.0 / 4);
  // AAA days 9..5 and 3..0, BBB days 6..4: 12 of 18 stock-days.
  EXPECT_DOUBLE_EQ(*st.exposure, 12.0 / 18);
  // Equity 300 on day 5, 200 on day 4, 150 on the latest day.
  EXPECT_DOUBLE_EQ(st.capital, 2.0 * kStartCash);
  EXPECT_DOUBLE_EQ(st.maxDrawdown, 150);
  EXPECT_DOUBLE_EQ(*st.maxDrawdownShare, 150 / (2.0 * kStartCash + 300));
  EXPECT_EQ(st.drawdownPeakDate, daysBack(5));
  EXPECT_EQ(st.drawdownTroughDate, kLatest);
  // Marked to market each day (day 9 to 0): 0, 50, 100, -100 (AAA's tranches at 10 and 10, BBB
  // bought at 20), 250 (AAA sold, BBB at 19), 200, 200, 100, 100, 150: deepest from 100 to -100.
  ASSERT_TRUE(st.dailyDrawdown);
  EXPECT_DOUBLE_EQ(*st.dailyDrawdown, 200);
  EXPECT_DOUBLE_EQ(*st.dailyDrawdownShare, 200 / (2.0 * kStartCash + 100));
  EXPECT_EQ(st.dailyPeakDate, daysBack(7));
  EXPECT_EQ(st.dailyTroughDate, daysBack(6));
  EXPECT_DOUBLE_EQ(*st.returnShare, 150 / (2.0 * kStartCash));
  // AAA +15%, BBB -25% of the start cash.
  EXPECT_NEAR(st.buyAndHoldProfit, 0.15 * kStartCash - 0.25 * kStartCash, 1e-9);
  EXPECT_NEAR(*st.buyAndHoldShare, (0.15 - 0.25) / 2, 1e-12);
}

// A date one stock lacks keeps its holding's last value: no dip of the marked equity there.
TEST(BackTestStatsTest, ADateOneStockLacksKeepsItsHoldingsValue) {
  // AAA lacks the date BBB has one day back: its days are that of 0, 2 and 3 days back, closing
  // at 13, 11 and 10. Bought on its day 2 (3 days back) at 10 and held: 0, 100, 100, 300.
  std::vector<TestedSpan> spans{span("AAA", {10, 11, 12, 13}), span("BBB", {5, 5, 5, 5})};
  spans[0].dates.erase(spans[0].dates.begin() + 1);
  spans[0].closes.erase(spans[0].closes.begin() + 1);
  std::vector<Trade> trades{trade("AAA", 0, 2, 10, 100, 0, 13, TradeEnd::EndOfData)};
  trades[0].buyDate = daysBack(3);
  const BackTestStats st = backTestStats(trades, spans);
  ASSERT_TRUE(st.dailyDrawdown);
  EXPECT_DOUBLE_EQ(*st.dailyDrawdown, 0);
}

TEST_F(HandCase, TextAndCsvShowTheFigures) {
  const BackTestStats st = backTestStats(trades, spans);
  const std::string text = statisticsText(st);
  // Every share says of what; the drawdowns say their basis; a batch's period is its stocks'.
  for (const char* line : {
           "Period tested: 2024-01-06 to 2024-01-15, the first and last day of 2 stocks (18 days tested, summed "
           "over the stocks)\n",
           "Starting capital: 20,000.00$ (10,000.00$ a stock)\n",
           "Trades: 4 tranches bought, 3 sold, 1 open\n",
           "Win rate: 50.0% of the tranches (2 won, 2 lost)\n",
           "Net profit: 150.00$ (0.8% of the starting capital)\n",
           "Profit factor: 2.00\n",
           "Longest losing streak: 2\n",
           "Exposure: 66.7% of the stock-days tested\n",
           "Max drawdown, closed trades: (150.00)$ (0.7% of the capital at its peak) from 2024-01-10 to 2024-01-15\n",
           "Max drawdown, marked to market daily: (200.00)$ (1.0% of the capital at its peak) from 2024-01-08 to "
           "2024-01-09\n",
           "Buy and hold: (1,000.00)$ (-5.0% of the starting capital)\n",
       })
    EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
  EXPECT_NE(statisticsSummaryLine(st).find("4 tranches | win rate 50.0% | profit factor 2.00"), std::string::npos);
  EXPECT_NE(
      statisticsSummaryLine(st).find("max drawdown, closed trades (150.00)$ (0.7%), marked to market (200.00)$ (1.0%)"),
      std::string::npos)
      << statisticsSummaryLine(st);
  const BackTestStats one = backTestStats({trades[3]}, {spans[1]});
  EXPECT_EQ(statisticsRows(one)[0].second, "2024-01-08 to 2024-01-15 (8 trading days)");

  const auto header = statisticsCsvHeader();
  const auto fields = statisticsCsvFields(st);
  ASSERT_EQ(header.size(), fields.size());
  const auto field = [&](const std::string& name) {
    for (size_t i = 0; i < header.size(); ++i)
      if (header[i] == name) return fields[i];
    ADD_FAILURE() << "no column " << name;
    return std::string();
  };
  EXPECT_EQ(field("first_date"), "2024-01-06");
  EXPECT_EQ(field("net_profit"), "150.00");
  EXPECT_EQ(field("average_loss"), "-75.00");
  EXPECT_EQ(field("profit_factor"), "2");
  EXPECT_EQ(field("max_drawdown_closed"), "150.00");
  EXPECT_EQ(field("drawdown_closed_trough_date"), "2024-01-15");
  EXPECT_EQ(field("max_drawdown_daily"), "200.00");
  EXPECT_EQ(field("buy_and_hold_share"), "-0.05");
}

// A trade sold at its buying price is neither won nor lost, and it ends a losing streak.
TEST(BackTestStatsTest, ABreakEvenTradeIsNoLoss) {
  const std::vector<Trade> trades{
      trade("AAA", 0, 9, 10, 100, 8, 9, TradeEnd::StopLoss),   // -100
      trade("AAA", 1, 7, 10, 100, 6, 9, TradeEnd::StopLoss),   // -100
      trade("AAA", 2, 5, 10, 100, 4, 10, TradeEnd::StopLoss),  // 0
      trade("AAA", 3, 3, 10, 100, 2, 9, TradeEnd::StopLoss),   // -100
  };
  const BackTestStats st = backTestStats(trades, {span("AAA", std::vector<double>(10, 10))});
  EXPECT_EQ(st.winners, 0);
  EXPECT_EQ(st.losers, 3);
  EXPECT_EQ(st.longestLosingStreak, 2);
}

TEST(BackTestStatsTest, WithoutTradesOrLosersTheRatiosAreAbsent) {
  const std::vector<TestedSpan> spans{span("AAA", {10, 10, 10, 10})};
  const BackTestStats none = backTestStats({}, spans);
  EXPECT_EQ(none.trades, 0);
  EXPECT_FALSE(none.winRate || none.expectancy || none.profitFactor || none.averageHoldingDays);
  EXPECT_DOUBLE_EQ(*none.exposure, 0);
  EXPECT_DOUBLE_EQ(*none.maxDrawdownShare, 0);
  EXPECT_EQ(statisticsRows(none)[8], (std::pair<std::string, std::string>{"Profit factor", "-"}));

  Trade win;
  win.symbol = "AAA";
  win.buyDay = 3;
  win.buyPrice = 10;
  win.shares = 10;
  win.sellDay = 1;
  win.sellPrice = 11;
  win.end = TradeEnd::StopLoss;
  const BackTestStats onlyWins = backTestStats({win}, spans);
  EXPECT_FALSE(onlyWins.profitFactor);  // no loss to divide by
  EXPECT_FALSE(onlyWins.averageLoss);
  EXPECT_DOUBLE_EQ(*onlyWins.exposure, 3.0 / 4);
  EXPECT_DOUBLE_EQ(onlyWins.maxDrawdown, 0);
  // No stock read: no period, no shares of a capital.
  const BackTestStats empty = backTestStats({}, {});
  EXPECT_FALSE(empty.exposure || empty.returnShare || empty.maxDrawdownShare);
  EXPECT_EQ(statisticsRows(empty)[0].second, "-");
}

}  // namespace
}  // namespace zv
