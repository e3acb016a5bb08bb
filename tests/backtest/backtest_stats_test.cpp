// The statistics of a back-test against a small case worked out by hand.
#include "backtest/backtest_stats.h"

#include <gtest/gtest.h>

#include "analysis/simulation.h"

namespace zv {
namespace {

const Date kLatest = dateFromYmd(2024, 1, 15);
Date daysBack(int day) { return Date{kLatest.serial - day}; }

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

// AAA: a holding of two tranches sold on day 5 (+200, +100), then one still open (-50);
// BBB: one tranche sold on day 4 (-100). AAA was tested over 10 days (10 to 12), BBB over 8 (20 to 15).
struct HandCase : ::testing::Test {
  std::vector<Trade> trades{
      trade("AAA", 0, 9, 10, 100, 5, 12, TradeEnd::StopLoss),
      trade("AAA", 0, 7, 11, 100, 5, 12, TradeEnd::StopLoss),
      trade("AAA", 1, 3, 12, 100, 0, 11.5, TradeEnd::EndOfData),
      trade("BBB", 0, 6, 20, 50, 4, 18, TradeEnd::GapDown),
  };
  std::vector<TestedSpan> spans{{"AAA", daysBack(9), kLatest, 10, 10, 12}, {"BBB", daysBack(7), kLatest, 8, 20, 15}};
};

TEST_F(HandCase, EveryFigureIsTheHandComputedOne) {
  const BackTestStats st = backTestStats(trades, spans);
  EXPECT_EQ(st.firstDate, daysBack(9));
  EXPECT_EQ(st.lastDate, kLatest);
  EXPECT_EQ(st.tradingDays, 10);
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
  EXPECT_DOUBLE_EQ(*st.returnShare, 150 / (2.0 * kStartCash));
  // AAA +20%, BBB -25% of the start cash.
  EXPECT_NEAR(st.buyAndHoldProfit, 0.2 * kStartCash - 0.25 * kStartCash, 1e-9);
  EXPECT_NEAR(*st.buyAndHoldShare, (0.2 - 0.25) / 2, 1e-12);
}

TEST_F(HandCase, TextAndCsvShowTheFigures) {
  const BackTestStats st = backTestStats(trades, spans);
  const std::string text = statisticsText(st);
  for (const char* line :
       {"Period tested: 2024-01-06 to 2024-01-15 (10 trading days)\n", "Trades: 4 bought, 3 sold, 1 open\n",
        "Win rate: 50.0% (2 won, 2 lost)\n", "Profit factor: 2.00\n", "Longest losing streak: 2\n",
        "Maximum drawdown: (150.00)$ (0.7%) from 2024-01-10 to 2024-01-15\n", "Buy and hold: (500.00)$ (-2.5%)\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
  EXPECT_NE(statisticsSummaryLine(st).find("4 trades | win rate 50.0% | profit factor 2.00"), std::string::npos);

  const auto header = statisticsCsvHeader();
  const auto fields = statisticsCsvFields(st);
  ASSERT_EQ(header.size(), fields.size());
  const auto field = [&](const std::string& name) {
    for (size_t i = 0; i < header.size(); ++i)
      if (header[i] == name) return fields[i];
    ADD_FAILURE() << "no column " << name;
    return std::string();
  };
  EXPECT_EQ(field("First date"), "2024-01-06");
  EXPECT_EQ(field("Net profit"), "150.00");
  EXPECT_EQ(field("Average loss"), "-75.00");
  EXPECT_EQ(field("Profit factor"), "2");
  EXPECT_EQ(field("Max drawdown"), "150.00");
  EXPECT_EQ(field("Drawdown trough date"), "2024-01-15");
  EXPECT_EQ(field("Buy and hold return"), "-0.025");
}

// A trade sold at its buying price is neither won nor lost, and it ends a losing streak.
TEST(BackTestStatsTest, ABreakEvenTradeIsNoLoss) {
  const std::vector<Trade> trades{
      trade("AAA", 0, 9, 10, 100, 8, 9, TradeEnd::StopLoss),   // -100
      trade("AAA", 1, 7, 10, 100, 6, 9, TradeEnd::StopLoss),   // -100
      trade("AAA", 2, 5, 10, 100, 4, 10, TradeEnd::StopLoss),  // 0
      trade("AAA", 3, 3, 10, 100, 2, 9, TradeEnd::StopLoss),   // -100
  };
  const BackTestStats st = backTestStats(trades, {{"AAA", daysBack(9), kLatest, 10, 10, 10}});
  EXPECT_EQ(st.winners, 0);
  EXPECT_EQ(st.losers, 3);
  EXPECT_EQ(st.longestLosingStreak, 2);
}

TEST(BackTestStatsTest, WithoutTradesOrLosersTheRatiosAreAbsent) {
  const std::vector<TestedSpan> spans{{"AAA", dateFromYmd(2024, 1, 2), dateFromYmd(2024, 1, 5), 4, 10, 10}};
  const BackTestStats none = backTestStats({}, spans);
  EXPECT_EQ(none.trades, 0);
  EXPECT_FALSE(none.winRate || none.expectancy || none.profitFactor || none.averageHoldingDays);
  EXPECT_DOUBLE_EQ(*none.exposure, 0);
  EXPECT_DOUBLE_EQ(*none.maxDrawdownShare, 0);
  EXPECT_EQ(statisticsRows(none)[7], (std::pair<std::string, std::string>{"Profit factor", "-"}));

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
