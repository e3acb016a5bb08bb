// batch --trades-csv, --grid-csv, --heatmap and --equity and live --trades-csv over the sample
// library: every figure in the files is the report's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_library.h"
#include "support/test_support.h"
#include "tools/sample_library.h"

namespace zv::test {
namespace {

// Splits one line at the commas outside quotes. A quote character only flips the quoted state and
// is never kept, so a,"b,c", gives a, then b,c, then an empty field, and a doubled quote flips
// twice and leaves nothing. The vector starts with one field, so an empty line yields one empty
// field, not none.
std::vector<std::string> splitCsvRow(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (char c : line) {
    if (c == '"')
      quoted = !quoted;
    else if (c == ',' && !quoted)
      fields.emplace_back();
    else
      fields.back() += c;
  }
  return fields;
}

// Rows of a CSV whose lines end in CR LF, the header first.
std::vector<std::vector<std::string>> csvRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  for (size_t at = 0; at < text.size();) {
    // Lines are cut before quotes are looked at, so a CR LF inside a quoted field would end the
    // row here.
    const size_t end = text.find("\r\n", at);
    // The function returns a value, so a fatal ASSERT cannot be used. The break below ends the
    // loop instead: npos + 2 would wrap to 1 and start the text over.
    EXPECT_NE(end, std::string::npos) << "a line without CR LF";
    if (end == std::string::npos) break;
    rows.push_back(splitCsvRow(text.substr(at, end - at)));
    at = end + 2;
  }
  return rows;
}

// "1,009.47" or "(1,101.13)" as a number.
double reportMoney(std::string s) {
  const bool negative = !s.empty() && s[0] == '(';
  std::string digits;
  // Drops the thousands commas, the parentheses and a currency sign: "(1,101.13)" becomes 1101.13,
  // and the parenthesis seen above makes it -1101.13. Text without a digit makes stod throw, which
  // fails the test.
  for (char c : s)
    if ((c >= '0' && c <= '9') || c == '.') digits += c;
  return (negative ? -1 : 1) * std::stod(digits);
}

// The value after each "label = " of the report, in order.
std::vector<std::string> reportValues(const std::string& report, const std::string& label) {
  std::vector<std::string> values;
  for (size_t at = report.find(label + " = "); at != std::string::npos; at = report.find(label + " = ", at + 1)) {
    // The 3 is the length of " = ".
    const size_t from = at + label.size() + 3;
    // On a last line without a line end, find gives npos and the huge count is cut to the rest of
    // the report.
    values.push_back(report.substr(from, report.find('\n', from) - from));
  }
  return values;
}

class ResultsFiles : public SampleLibraryTest {
 protected:
  std::string file(const char* name) { return shellQuote((dir / name).string()); }
};

// Runs one sweep of a single step and one of nine (stop losses 0.25, 0.75, 1.25 with 5, 15, 25
// days), since the trades file has a different layout for each. The report's totals are the
// reference: the trade rows are summed by step and compared with them, then the grid row of that
// step is.
TEST_F(ResultsFiles, TradesAndGridAddUpToEachStepOfTheReport) {
  for (const char* sweep : {"--stoploss 0.5,0.5,1 --rsdays 10,10,1", "--stoploss 0.25,1.25,0.5 --rsdays 5,25,10"}) {
    SCOPED_TRACE(sweep);
    CliRun r = cli(std::string("batch --list all --rs on ") + sweep + " --trades-csv " + file("t.csv") +
                   " --grid-csv " + file("g.csv"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto profits = reportValues(r.out, "Total Profit/Loss");
    const auto trades = reportValues(r.out, "Total Trades");
    const auto tradeRows = csvRows(readFile(dir / "t.csv"));
    const auto grid = csvRows(readFile(dir / "g.csv"));
    ASSERT_EQ(grid.size(), profits.size() + 1);
    // A sweep of several steps puts step, stop loss distance and RS days before each trade; a
    // single step leaves these three columns out.
    const bool stepped = profits.size() > 1;
    ASSERT_FALSE(tradeRows.empty());
    EXPECT_EQ(tradeRows[0][0], stepped ? "step" : "symbol");
    const size_t first = stepped ? 3 : 0;  // where the trade's own fields begin

    // Keyed by step counted from 0. A step without trades has no rows, and operator[] then
    // supplies zero or an empty set.
    std::map<int, double> profitOf;
    std::map<int, int> rowsOf;
    std::map<int, std::set<std::string>> salesOf;  // a holding sold counts as one more trade
    for (size_t i = 1; i < tradeRows.size(); ++i) {
      const auto& row = tradeRows[i];
      // After the step columns come symbol, catalyst, buy date, buy price, shares, sell date, sell
      // price, profit or loss, and end. Offsets 5, 7 and 8 below rest on this order.
      ASSERT_EQ(row.size(), first + 9);
      const int step = stepped ? std::stoi(row[0]) - 1 : 0;
      profitOf[step] += std::stod(row[first + 7]);
      rowsOf[step] += 1;
      // Tranches of one stock sold on the same day are one sale, hence the set of symbol and sell
      // date. Two such rows give 2 + 1 = 3 trades in the report; an open row adds only itself.
      if (row[first + 8] != "Open") salesOf[step].insert(row[first] + " " + row[first + 5]);
    }
    for (size_t s = 0; s < profits.size(); ++s) {
      const int step = static_cast<int>(s);
      // Each row is rounded to the cent: half a cent each, and the report's own rounding.
      EXPECT_NEAR(profitOf[step], reportMoney(profits[s]), 0.005 * (rowsOf[step] + 1)) << "step " << s + 1;
      EXPECT_EQ(std::to_string(rowsOf[step] + static_cast<int>(salesOf[step].size())), trades[s]) << "step " << s + 1;
      // Row 0 is the header, so step s stands at s + 1. Columns 3 to 6 are total trades, gains,
      // losses and total.
      const auto& g = grid[s + 1];
      EXPECT_EQ(g[0], std::to_string(s + 1));
      EXPECT_EQ(g[3], trades[s]);
      // Both figures are whole cents, so this tolerance absorbs binary noise only; a difference of
      // one cent fails.
      EXPECT_NEAR(std::stod(g[6]), reportMoney(profits[s]), 0.005);
      // Gains, losses (negative here) and total may each be off by half a cent from rounding.
      // Whole cents within 0.015 of each other differ by one cent at most, and the last 0.0001
      // covers binary noise.
      EXPECT_NEAR(std::stod(g[4]) + std::stod(g[5]), std::stod(g[6]), 0.0101);
    }
    if (stepped) {
      // The best row of the grid is the combination "Maximum profit" names.
      size_t best = 1;
      // The strict comparison keeps the earliest of several equal totals.
      for (size_t i = 2; i < grid.size(); ++i)
        if (std::stod(grid[i][6]) > std::stod(grid[best][6])) best = i;
      const std::string named = reportValues(r.out, "Maximum profit").at(0);
      // The text around the numbers keeps one setting from matching part of another: 0.25 must be
      // followed by the dollar sign, and "at 5 days" is not found in "at 25 days".
      EXPECT_NE(named.find("stoploss setting " + grid[best][1] + "$"), std::string::npos) << named;
      EXPECT_NE(named.find("at " + grid[best][2] + " days"), std::string::npos) << named;
    }
  }
}

TEST_F(ResultsFiles, PicturesAreWrittenAtTheSizeAsked) {
  CliRun r = cli("batch --list all --stoploss 0.25,1.25,0.5 --size 640x400 --heatmap " + file("h.png") + " --equity " +
                 file("e.png"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const char* name : {"h.png", "e.png"}) {
    int w = 0, h = 0;
    // Fatal, because w and h mean nothing unless the size could be read from the file.
    ASSERT_TRUE(pngSize(readFile(dir / name), w, h)) << name;
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 400);
  }
  // A size this small is refused as a wrong argument, with exit code 2.
  EXPECT_EQ(cli("batch --list all --heatmap " + file("x.png") + " --size 10x10").exitCode, 2);
}

// Counts the report's lines with a Buy column and expects one CSV row for each, plus the header.
// Then it looks up each row's symbol in such a line.
TEST_F(ResultsFiles, LiveSignalsCsvHoldsTheReportsBuyLines) {
  CliRun r = cli("live --list all --trades-csv " + file("s.csv"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto rows = csvRows(readFile(dir / "s.csv"));
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0], (std::vector<std::string>{"symbol", "signal_date", "stop_buy", "stop_loss_level"}));
  size_t buys = 0;
  for (size_t at = r.out.find("\tBuy\t"); at != std::string::npos; at = r.out.find("\tBuy\t", at + 1)) ++buys;
  ASSERT_GT(buys, 0u);  // the sample library must signal
  EXPECT_EQ(rows.size(), buys + 1);
  for (size_t i = 1; i < rows.size(); ++i) {
    ASSERT_EQ(rows[i].size(), 4u);
    EXPECT_NE(r.out.find(rows[i][0] + "\tBuy\t"), std::string::npos) << rows[i][0];
  }
  // A folder that cannot be written fails the command and names the file.
  CliRun bad = cli("live --list all --trades-csv " + file("no-such-folder/s.csv"));
  EXPECT_NE(bad.exitCode, 0);
  EXPECT_NE(bad.err.find("s.csv"), std::string::npos) << bad.err;
}

// Recomputes each step's statistics from the trades file and compares them with the statistics
// file. The sweep has nine steps, so the trades file carries its three step columns and a trade's
// own fields begin at index 3.
TEST_F(ResultsFiles, StatisticsOfEveryStepAgreeWithTheTradesFile) {
  CliRun r = cli("batch --list all --stoploss 0.25,1.25,0.5 --rsdays 5,25,10 --trades-csv " + file("t.csv") +
                 " --stats " + file("s.csv"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto tradeRows = csvRows(readFile(dir / "t.csv"));
  const auto statRows = csvRows(readFile(dir / "s.csv"));
  ASSERT_GT(statRows.size(), 2u);
  const auto& header = statRows[0];
  // Finds statistics by their header name, so their order in the file does not matter here.
  const auto column = [&](const std::string& name) {
    const auto at = std::find(header.begin(), header.end(), name);
    EXPECT_NE(at, header.end()) << name;
    return static_cast<size_t>(at - header.begin());
  };
  // The largest win and loss are kept twice: as numbers to compare rows by, and as the text of the
  // trades file, which the statistics must repeat exactly. The text stays empty when no trade won
  // or lost.
  struct Figures {
    int trades = 0, sales = 0, winners = 0, losers = 0;
    double net = 0;
    std::string largestWin, largestLoss;
    double win = 0, loss = 0;
  };
  std::map<std::string, Figures> byStep;
  for (size_t i = 1; i < tradeRows.size(); ++i) {
    const auto& row = tradeRows[i];
    const std::string& pl = row[3 + 7];
    ASSERT_EQ(pl.size() - pl.find('.'), 3u) << "money to the cent: " << pl;
    Figures& f = byStep[row[0]];
    const double v = std::stod(pl);
    f.trades += 1;
    // Each closed row counts here, even when several tranches were sold together; the report's
    // total trades count those as one sale.
    f.sales += row[3 + 8] != "Open";
    f.net += v;
    // The increment sits in the condition, so each profit is counted whether or not it is the
    // largest so far. The first one is taken without comparison. A row of 0.00 is neither winner
    // nor loser.
    if (v > 0 && (f.winners++ == 0 || v > f.win)) f.win = v, f.largestWin = pl;
    if (v < 0 && (f.losers++ == 0 || v < f.loss)) f.loss = v, f.largestLoss = pl;
  }
  bool traded = false;
  for (size_t i = 1; i < statRows.size(); ++i) {
    const auto& row = statRows[i];
    ASSERT_EQ(row.size(), header.size());
    // A step without trades gets fresh Figures, so its row must show zeros and empty largest win
    // and loss.
    const Figures& f = byStep[row[0]];
    SCOPED_TRACE("step " + row[0]);
    traded = traded || f.trades > 0;
    EXPECT_EQ(row[column("tranches_bought")], std::to_string(f.trades));
    EXPECT_EQ(row[column("sales")], std::to_string(f.sales));
    EXPECT_EQ(row[column("winners")], std::to_string(f.winners));
    EXPECT_EQ(row[column("losers")], std::to_string(f.losers));
    // Each trade row may be off by half a cent, and the statistic itself by another half.
    EXPECT_NEAR(std::stod(row[column("net_profit")]), f.net, 0.005 * (f.trades + 1));
    EXPECT_EQ(row[column("largest_win")], f.largestWin);
    EXPECT_EQ(row[column("largest_loss")], f.largestLoss);
    EXPECT_EQ(row[column("stocks")], statRows[1][column("stocks")]);  // the same stocks at every step
  }
  EXPECT_TRUE(traded);  // the sample library must trade
}

TEST_F(ResultsFiles, BacktestStatsFollowTheUnchangedLog) {
  std::string symbol;
  // Directory order is unspecified; taking the smallest name tests the same stock on each run.
  for (const auto& entry : std::filesystem::directory_iterator(dir / "data"))
    if (symbol.empty() || entry.path().stem().string() < symbol) symbol = entry.path().stem().string();
  CliRun plain = cli("backtest " + symbol);
  CliRun stats = cli("backtest " + symbol + " --stats");
  ASSERT_EQ(stats.exitCode, 0) << stats.err;
  // Fatal, since the next line cuts at the plain log's length and needs the longer output to begin
  // with it.
  ASSERT_EQ(stats.out.compare(0, plain.out.size(), plain.out), 0);
  EXPECT_EQ(stats.out.substr(plain.out.size(), 12), "\nStatistics\n");
  EXPECT_NE(stats.out.find("\nPeriod tested: "), std::string::npos);
  EXPECT_EQ(cli("backtest " + symbol + " --stats --live").exitCode, 2);
}

// A holding worth a third of a cent less than it cost, swept at a stop loss typed as "-0": the
// files say 0.00 and 0, never a negative zero.
class ResultsFilesOfOneTrade : public LibraryTest {
 protected:
  void SetUp() override {
    // Two boxes (tops on 11-03 and 11-13), the second left upwards on 11-24: 353 shares bought
    // at 14.125 and still held at a close of 14.12499.
    writePrices("ABCD",
                "2026-11-25,14.1,14.3,14,14.12499,1000\r\n"
                "2026-11-24,11,14.5,11,12.75,1000\r\n"
                "2026-11-23,10.7,13,10.7,11.85,1000\r\n"
                "2026-11-20,10.6,13,10.6,11.8,1000\r\n"
                "2026-11-19,10.5,13,10.5,11.75,1000\r\n"
                "2026-11-18,10,13,10,11.5,1000\r\n"
                "2026-11-17,10.6,13,10.6,11.8,1000\r\n"
                "2026-11-16,10.8,13,10.8,11.9,1000\r\n"
                "2026-11-13,11,14,11,12.5,1000\r\n"
                "2026-11-12,10,12.5,10,11.25,1000\r\n"
                "2026-11-11,9.4,11,9.4,10.2,1000\r\n"
                "2026-11-10,9.6,11,9.6,10.3,1000\r\n"
                "2026-11-09,9.5,11,9.5,10.25,1000\r\n"
                "2026-11-06,9,11,9,10,1000\r\n"
                "2026-11-05,9.7,11,9.7,10.35,1000\r\n"
                "2026-11-04,9.8,11,9.8,10.4,1000\r\n"
                "2026-11-03,10,12,10,11,1000\r\n"
                "2026-11-02,9,10,9,9.5,1000\r\n");
    writePrices("^ixic", "2026-11-25,1,1,1,100,0\r\n");
    writeList("one", "ABCD\r\n");
    writeSettings();
  }
};

TEST_F(ResultsFilesOfOneTrade, ANegativeZeroIsWrittenAsZero) {
  const std::string trades = shellQuote((dir / "t.csv").string()), grid = shellQuote((dir / "g.csv").string());
  // One stop loss and two RS day settings make two steps, so both files list the same trade twice.
  CliRun r =
      cli("batch --list one --rs off --zorvane off --pyramiding on --stoploss -0,-0,1 --rsdays 10,11,1 "
          "--trades-csv " +
          trades + " --grid-csv " + grid);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The exact result is 353 x (14.12499 - 14.125) = -0.00353, which rounds to zero from below. The
  // sell date is empty because the holding is open, and the sell price is the last close.
  const std::string row = "ABCD,Pyramiding Boxes,2026-11-24,14.125,353,,14.12499,0.00,Open\r\n";
  EXPECT_EQ(readFile(dir / "t.csv"),
            "step,stop_loss_distance,rs_days,symbol,catalyst,buy_date,buy_price,shares,sell_date,sell_price,profit_"
            "loss,end\r\n"
            "1,0,10," +
                row + "2,0,11," + row);
  // The open holding counts as one trade, and its tiny loss must show no sign in the losses or the
  // total.
  EXPECT_EQ(readFile(dir / "g.csv"),
            "step,stop_loss_distance,rs_days,total_trades,total_gains,total_losses,total\r\n1,0,10,1,0.00,0.00,0.00\r\n"
            "2,0,11,1,0.00,0.00,0.00\r\n");
}

}  // namespace
}  // namespace zv::test
