#include "analysis/relative_strength.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "analysis/price_file.h"
#include "support/test_support.h"

namespace zv {
namespace {

// A series of n days whose closes are closes(i), against an index of the given closes.
struct Fixture {
  PriceSeries series;
  IndexSeries index;
  RSSeries rs;
  Fixture(int days, double indexClose = 100) {
    series.resize(days);
    for (int i = 0; i < days; ++i) series.closes[i] = 100 + i;
    for (int i = 0; i < kMaxDays; ++i) index.indexCloses[i] = indexClose;
    index.indexAvailable = true;
  }
};

TEST(ComputeRelativeStrength, DividesCloseByIndexAndBoundsTheChart) {
  Fixture f(3);
  f.series.closes[0] = 20, f.series.closes[1] = 25, f.series.closes[2] = 30;
  f.index.indexCloses[0] = 10, f.index.indexCloses[1] = 10, f.index.indexCloses[2] = 10;
  computeRelativeStrength(f.rs, f.series, f.index);
  EXPECT_DOUBLE_EQ(f.rs.rsValues[0], 2.0);
  EXPECT_DOUBLE_EQ(f.rs.rsValues[2], 3.0);
  EXPECT_DOUBLE_EQ(f.rs.rsMin, 1.8);
  EXPECT_DOUBLE_EQ(f.rs.rsMax, 3.3);
  EXPECT_DOUBLE_EQ(f.rs.rsAverage, 2.5);
  EXPECT_EQ(f.rs.rsAveragePartial, 0);
}

TEST(ComputeRelativeStrength, PartialAverageLeavesOutTheOldest69Days) {
  for (int days : {0, 1, 69, 70, 253, 1001}) {
    Fixture f(days);
    computeRelativeStrength(f.rs, f.series, f.index);
    // rsValues[i] = (100 + i) / 100: the mean over days 0..n-1 is 1 + (n - 1) / 200.
    const int partialDays = days - 69;
    EXPECT_DOUBLE_EQ(f.rs.rsAveragePartial, partialDays >= 1 ? 1 + (partialDays - 1) / 200.0 : 0) << days;
    EXPECT_DOUBLE_EQ(f.rs.rsAverage, days > 0 ? 1 + (days - 1) / 200.0 : 0) << days;
    EXPECT_EQ(f.rs.rsValues.size(), static_cast<size_t>(days));  // exactly the days read
    if (days > 0) {
      EXPECT_DOUBLE_EQ(f.rs.rsValues[days - 1], (100.0 + days - 1) / 100) << days;
    }
  }
}

TEST(ComputeRelativeStrength, AMissingIndexRowCarriesTheNewerValue) {
  Fixture f(5);
  f.index.indexCloses[2] = 0;
  f.index.indexCloses[3] = -1;
  computeRelativeStrength(f.rs, f.series, f.index);
  EXPECT_DOUBLE_EQ(f.rs.rsValues[2], f.rs.rsValues[1]);
  EXPECT_DOUBLE_EQ(f.rs.rsValues[3], f.rs.rsValues[1]);
  EXPECT_DOUBLE_EQ(f.rs.rsValues[4], 1.04);

  f.index.indexCloses[0] = 0;  // no newer day to carry from
  computeRelativeStrength(f.rs, f.series, f.index);
  EXPECT_EQ(f.rs.rsValues[0], 0);
  EXPECT_EQ(f.rs.rsMin, 0);
}

TEST(ComputeRelativeStrength, WithoutTheIndexStaysCleared) {
  Fixture f(10);
  computeRelativeStrength(f.rs, f.series, f.index);
  f.index.indexAvailable = false;
  computeRelativeStrength(f.rs, f.series, f.index);
  EXPECT_EQ(f.rs.rsAverage, 0);
  EXPECT_EQ(f.rs.rsAveragePartial, 0);
  EXPECT_EQ(f.rs.rsMin, 10000);
  EXPECT_EQ(f.rs.rsMax, 0);
}

// A mark in the values shows whether ensureRelativeStrength computed them again.
TEST(EnsureRelativeStrength, ComputesOncePerReadOfTheSeriesAndOfTheIndex) {
  test::TempDir dir;
  const std::string stock = (dir / "ABC.txt").string();
  const std::string indexFile = (dir / "index.txt").string();
  test::writeFile(stock, "Date,Open,High,Low,Close,Volume\n2024-06-28,1,1,1,20,1\n2024-06-27,1,1,1,30,1\n");
  test::writeFile(indexFile, "Date,Open,High,Low,Close,Volume\n2024-06-28,1,1,1,10,1\n2024-06-27,1,1,1,10,1\n");
  PriceSeries series;
  IndexSeries index;
  RSSeries rs;
  ASSERT_TRUE(parseStockFile(series, stock));
  ASSERT_TRUE(readIndexFile(index, indexFile));
  const double mark = -7;
  auto computedAgain = [&](const auto& change) {
    rs.rsValues[0] = mark;
    change();
    ensureRelativeStrength(rs, series, index);
    return rs.rsValues.empty() || rs.rsValues[0] != mark;
  };
  ensureRelativeStrength(rs, series, index);
  EXPECT_DOUBLE_EQ(rs.rsValues[0], 2.0);
  EXPECT_FALSE(computedAgain([] {}));
  EXPECT_TRUE(computedAgain([&] { ASSERT_TRUE(parseStockFile(series, stock)); }));
  EXPECT_DOUBLE_EQ(rs.rsValues[0], 2.0);
  EXPECT_TRUE(computedAgain([&] { ASSERT_TRUE(parseStockText(series, "h\n2024-06-28,1,1,1,40,1\n")); }));
  EXPECT_DOUBLE_EQ(rs.rsValues[0], 4.0);
  EXPECT_TRUE(computedAgain([&] { ASSERT_TRUE(readIndexFile(index, indexFile)); }));
  EXPECT_TRUE(computedAgain([&] { series.closes[0] = 50, series.markChanged(); }));
  EXPECT_DOUBLE_EQ(rs.rsValues[0], 5.0);
  EXPECT_TRUE(computedAgain([&] { index.indexAvailable = false; }));
  EXPECT_TRUE(rs.rsValues.empty());
  index.indexAvailable = true;
  ensureRelativeStrength(rs, series, index);
  EXPECT_DOUBLE_EQ(rs.rsValues[0], 5.0);

  // Another series with the same days is another read.
  PriceSeries other = series;
  other.markChanged();
  EXPECT_FALSE(computedAgain([] {}));
  rs.rsValues[0] = mark;
  ensureRelativeStrength(rs, other, index);
  EXPECT_DOUBLE_EQ(rs.rsValues[0], 5.0);

  // Another pairing is another computation.
  rs.rsValues[0] = mark;
  ensureRelativeStrength(rs, other, index, RSPairing::Date);
  EXPECT_DOUBLE_EQ(rs.rsValues[0], 5.0);
  EXPECT_EQ(rs.pairing, RSPairing::Date);
}

// Stock and index files over days counted back from 2024-06-28 (day 0): a stock of `days`
// days, and index files whose rows are the given days, in file order.
class Pairing : public ::testing::Test {
 protected:
  static constexpr int kZeroClose = 100000;
  static Date dayAt(int back) { return Date{dateFromYmd(2024, 6, 28).serial - back}; }
  static std::string line(int back, double close) {
    const YearMonthDay d = ymdFromDate(dayAt(back));
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d,1,1,1,%.17g,1\n", d.year, d.month, d.day, close);
    return text;
  }
  // The index close of day back: a different one for every day.
  static double indexClose(int back) { return 1000 + 7 * back; }

  void readStock(const std::vector<int>& days) {
    std::string text = "Date,Open,High,Low,Close,Volume\n";
    for (int back : days) text += line(back, 50 + back % 13);
    ASSERT_TRUE(parseStockText(series, text));
  }
  // A row of day back whose close is 0 (as a close that does not convert).
  static int zeroClose(int back) { return back + kZeroClose; }
  // rows: days back (or zeroClose(back)).
  IndexSeries readIndex(const std::vector<int>& rows) {
    std::string text = "Date,Open,High,Low,Close,Volume\n";
    for (int back : rows) text += back < kZeroClose / 2 ? line(back, indexClose(back)) : line(back - kZeroClose, 0);
    test::writeFile(dir / "^ixic.txt", text);
    IndexSeries index;
    EXPECT_TRUE(readIndexFile(index, (dir / "^ixic.txt").string()));
    return index;
  }
  static std::vector<int> range(int newest, int oldest) {
    std::vector<int> days;
    for (int back = newest; back <= oldest; ++back) days.push_back(back);
    return days;
  }

  test::TempDir dir;
  PriceSeries series;
};

// By date each day takes the close of its date: the same RS as by position against the index
// the days line up with (a day the index lacks as a row of close 0 there).
TEST_F(Pairing, ByDateIsByPositionAgainstTheIndexCutToTheStocksDays) {
  const int oldest = 99;  // 100 days: the partial average counts too
  std::vector<int> withoutDay40 = range(0, 120);
  withoutDay40.erase(withoutDay40.begin() + 40);
  std::vector<int> zeroAtDay40 = range(0, oldest);
  zeroAtDay40[40] = zeroClose(40);
  std::vector<int> twiceDay3 = range(0, oldest);
  twiceDay3.insert(twiceDay3.begin() + 4, zeroClose(3));  // the first row of a date counts
  const struct {
    const char* name;
    std::vector<int> byDate;   // the index file paired by date
    std::vector<int> aligned;  // the index file whose rows are the stock's days
  } cases[] = {
      {"the same days", range(0, oldest), range(0, oldest)},
      {"an index that ends later", range(-30, oldest), range(0, oldest)},
      {"an index oldest first",
       [] {
         std::vector<int> rows = range(-5, 130);
         std::reverse(rows.begin(), rows.end());
         return rows;
       }(),
       range(0, oldest)},
      {"a day the index lacks", withoutDay40, zeroAtDay40},
      {"a date twice in the index", twiceDay3, range(0, oldest)},
  };
  readStock(range(0, oldest));
  for (const auto& c : cases) {
    RSSeries byDate, expected;
    computeRelativeStrength(byDate, series, readIndex(c.byDate), RSPairing::Date);
    computeRelativeStrength(expected, series, readIndex(c.aligned), RSPairing::Position);
    EXPECT_EQ(byDate.rsValues, expected.rsValues) << c.name;
    EXPECT_EQ(byDate.rsAverage, expected.rsAverage) << c.name;
    EXPECT_EQ(byDate.rsAveragePartial, expected.rsAveragePartial) << c.name;
    EXPECT_EQ(byDate.rsMin, expected.rsMin) << c.name;
    EXPECT_EQ(byDate.rsMax, expected.rsMax) << c.name;
    EXPECT_FALSE(byDate.misalignment) << c.name;
    EXPECT_FALSE(byDate.uncovered) << c.name;
  }
  // A day the index lacks carries the newer day's value, as a row of 0 does.
  RSSeries rs;
  computeRelativeStrength(rs, series, readIndex(withoutDay40), RSPairing::Date);
  EXPECT_EQ(rs.rsValues[40], rs.rsValues[39]);
  EXPECT_NE(rs.rsValues[41], rs.rsValues[40]);

  // A stock file whose days are out of order still meets each day's own date.
  const std::vector<int> shuffled = {0, 1, 5, 3, 4, 2, 9};
  readStock(shuffled);
  RSSeries byDate, expected;
  computeRelativeStrength(byDate, series, readIndex(range(-2, 12)), RSPairing::Date);
  computeRelativeStrength(expected, series, readIndex(shuffled), RSPairing::Position);
  EXPECT_EQ(byDate.rsValues, expected.rsValues);
}

// By date, a day after the index's last date or before its first has no RS: it is left out of
// the averages and the bounds (not a value of 0, nor the newer day's carried), and counted.
TEST_F(Pairing, ByDateDaysOutsideTheIndexHaveNoRS) {
  const int oldest = 99;
  readStock(range(0, oldest));
  const struct {
    const char* name;
    std::vector<int> index;
    int newer, older;  // days without RS
  } cases[] = {
      {"an index that ends 30 days earlier", range(30, 130), 30, 0},
      {"an index that begins later", range(0, 60), 0, 39},
      {"both", range(10, 80), 10, 19},
  };
  for (const auto& c : cases) {
    RSSeries rs;
    const IndexSeries index = readIndex(c.index);
    computeRelativeStrength(rs, series, index, RSPairing::Date);
    ASSERT_TRUE(rs.uncovered) << c.name;
    EXPECT_EQ(rs.uncovered->newer, c.newer) << c.name;
    EXPECT_EQ(rs.uncovered->older, c.older) << c.name;
    double sum = 0, partialSum = 0, low = 1e300, high = 0;
    int counted = 0, partialCounted = 0;
    for (int i = 0; i <= oldest; ++i) {
      const bool covered = i >= c.newer && i <= oldest - c.older;
      EXPECT_EQ(hasRS(rs.rsValues[i]), covered) << c.name << " day " << i;
      if (!covered) continue;
      const double v = series.closes[i] / indexClose(i);
      EXPECT_EQ(rs.rsValues[i], v) << c.name << " day " << i;
      sum += v, counted += 1, low = std::min(low, v), high = std::max(high, v);
      if (i <= oldest + 1 - 70) partialSum += v, partialCounted += 1;
    }
    EXPECT_DOUBLE_EQ(rs.rsAverage, sum / counted) << c.name;
    EXPECT_DOUBLE_EQ(rs.rsAveragePartial, partialSum / partialCounted) << c.name;
    EXPECT_EQ(rs.rsMin, low - low / 10) << c.name;
    EXPECT_EQ(rs.rsMax, high + high / 10) << c.name;
  }
  RSSeries rs;
  computeRelativeStrength(rs, series, readIndex(range(10, 80)), RSPairing::Date);
  EXPECT_EQ(uncoveredText(*rs.uncovered),
            "10 days after the index's last day 6/18/2024 and 19 days before its first 4/9/2024");
  // Every day beyond the index: no RS at all, and no line to draw (the bounds cross).
  computeRelativeStrength(rs, series, readIndex(range(200, 300)), RSPairing::Date);
  EXPECT_EQ(rs.uncovered->newer, oldest + 1);
  EXPECT_EQ(rs.rsAverage, 0);
  EXPECT_LT(rs.rsMax, rs.rsMin);
}

// By position every paired day's dates are compared: the newest of another date, and how many.
TEST_F(Pairing, ByPositionReportsTheDaysOfAnotherDate) {
  std::vector<int> stockGap = range(0, 20);
  stockGap.erase(stockGap.begin() + 10);
  // A day missing and another extra: the ends agree, ten days between do not.
  std::vector<int> stockLacks5 = range(0, 20), indexLacks15 = range(0, 20);
  stockLacks5.erase(stockLacks5.begin() + 5);
  indexLacks15.erase(indexLacks15.begin() + 15);
  const struct {
    const char* name;
    std::vector<int> stock, index;
    int day;  // -1: lined up
    int stockBack, indexBack, days;
  } cases[] = {
      {"the same days", range(0, 20), range(0, 20), -1, 0, 0, 0},
      {"an index that ends later", range(0, 20), range(-3, 20), 0, 0, -3, 21},
      {"an index that ends earlier", range(0, 20), range(2, 20), 0, 0, 2, 19},
      {"a day the stock lacks", stockGap, range(0, 20), 10, 11, 10, 10},
      {"a day missing, a day extra", stockLacks5, indexLacks15, 5, 6, 5, 10},
      {"a shorter index, lined up", range(0, 20), range(0, 5), -1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    readStock(c.stock);
    RSSeries rs;
    computeRelativeStrength(rs, series, readIndex(c.index));
    if (c.day < 0) {
      EXPECT_FALSE(rs.misalignment) << c.name;
      continue;
    }
    ASSERT_TRUE(rs.misalignment) << c.name;
    EXPECT_EQ(rs.misalignment->day, c.day) << c.name;
    EXPECT_EQ(rs.misalignment->stockDate, dayAt(c.stockBack)) << c.name;
    EXPECT_EQ(rs.misalignment->indexDate, dayAt(c.indexBack)) << c.name;
    EXPECT_EQ(rs.misalignment->days, c.days) << c.name;
    RSSeries byDate;
    computeRelativeStrength(byDate, series, readIndex(c.index), RSPairing::Date);
    EXPECT_FALSE(byDate.misalignment) << c.name;
  }
  // Rows of unknown date tell nothing.
  IndexSeries undated = readIndex(range(-3, 20));
  for (size_t r = 0; r < undated.indexDates.size(); r += 2) undated.indexDates[r] = Date{};
  RSSeries rs;
  computeRelativeStrength(rs, series, undated);
  ASSERT_TRUE(rs.misalignment);
  EXPECT_EQ(rs.misalignment->day, 1);
  EXPECT_EQ(rs.misalignment->days, 10);  // the odd rows of 21 paired
  std::fill(undated.indexDates.begin(), undated.indexDates.end(), Date{});
  computeRelativeStrength(rs, series, undated);
  EXPECT_FALSE(rs.misalignment);
}

// A run's tally: how many stocks of how many, and the first in list order whatever the order
// they are recorded in; values computed for an earlier read are not this stock's.
TEST_F(Pairing, TheTallyNamesTheFirstMisalignedStockInListOrder) {
  const IndexSeries later = readIndex(range(-2, 30));
  const IndexSeries same = readIndex(range(0, 30));
  RSMisalignmentTally tally;
  const struct {
    int position;
    const char* symbol;
    const IndexSeries* index;
  } stocks[] = {{5, "FIVE", &later}, {1, "ONE", &same}, {3, "THREE", &later}, {4, "FOUR", &later}};
  for (const auto& s : stocks) {
    readStock(range(0, 30));
    series.stockSymbol = s.symbol;
    RSSeries rs;
    computeRelativeStrength(rs, series, *s.index);
    tally.record(s.position, series, rs);
  }
  readStock(range(0, 30));
  RSSeries stale;
  computeRelativeStrength(stale, series, later);
  series.markChanged();
  tally.record(0, series, stale);
  EXPECT_EQ(tally.checked(), 4);
  EXPECT_EQ(tally.misaligned(), 3);
  ASSERT_TRUE(tally.first());
  EXPECT_EQ(tally.first()->first, "THREE");
  EXPECT_EQ(tally.first()->second.indexDate, dayAt(-2));
  EXPECT_EQ(misalignmentText(tally.first()->second),
            "31 days paired with another date, the newest 6/28/2024 against the index's 6/30/2024");
  EXPECT_EQ(tally.uncovered(), 0);

  // By date: the stocks with days beyond the index, the first in list order.
  const IndexSeries earlier = readIndex(range(3, 30));
  for (const auto& [position, symbol] : {std::pair{7, "SEVEN"}, std::pair{2, "TWO"}}) {
    readStock(range(0, 30));
    series.stockSymbol = symbol;
    RSSeries rs;
    computeRelativeStrength(rs, series, earlier, RSPairing::Date);
    tally.record(position, series, rs);
  }
  EXPECT_EQ(tally.uncovered(), 2);
  ASSERT_TRUE(tally.firstUncovered());
  EXPECT_EQ(tally.firstUncovered()->first, "TWO");
  EXPECT_EQ(uncoveredText(tally.firstUncovered()->second), "3 days after the index's last day 6/25/2024");
}

TEST(ReadIndexFile, PairsEveryLineWithADayAndKeepsRowsItCannotRead) {
  test::TempDir dir;
  const std::string file = (dir / "^ixic.txt").string();
  test::writeFile(file,
                  "Date,Open,High,Low,Close,Volume,Adj Close\r\n"
                  "2026-12-17,1,2,3,2650.5,7,8\r\n"
                  "2026-12-16,1,2,3\r\n"
                  "2026-12-15,1,2,3,null,7\r\n"
                  "\r\n"
                  "whatever,,,,2600.25\r\n"
                  "2026-12-11,1,2,3,2590\n");
  IndexSeries index;
  index.indexCloses[6] = 99;  // rows the file does not reach end up 0
  ASSERT_TRUE(readIndexFile(index, file));
  EXPECT_TRUE(index.indexAvailable);
  const double expected[] = {2650.5, 0, 0, 0, 2600.25, 2590, 0};
  for (int r = 0; r < 7; ++r) EXPECT_EQ(index.indexCloses[r], expected[r]) << r;
  // A row's date is read whether or not its close is; by date only the dated rows count.
  const Date dates[] = {dateFromYmd(2026, 12, 17), dateFromYmd(2026, 12, 16), dateFromYmd(2026, 12, 15), Date{}, Date{},
                        dateFromYmd(2026, 12, 11)};
  EXPECT_EQ(index.indexDates, std::vector<Date>(std::begin(dates), std::end(dates)));
  ASSERT_EQ(index.datedCloses.size(), 4u);
  EXPECT_EQ(index.datedCloses[3].date, dateFromYmd(2026, 12, 11));
  EXPECT_EQ(index.datedCloses[3].close, 2590);
}

TEST(ReadIndexFile, IgnoresRowsBeyondCapacity) {
  test::TempDir dir;
  std::string text = "Date,Open,High,Low,Close\n";
  for (int r = 0; r < kMaxIndexRows + 5; ++r) text += "d,1,1,1," + std::to_string(r + 1) + "\n";
  test::writeFile(dir / "^ixic.txt", text);
  IndexSeries index;
  ASSERT_TRUE(readIndexFile(index, (dir / "^ixic.txt").string()));
  ASSERT_EQ(index.indexCloses.size(), static_cast<size_t>(kMaxIndexRows));
  EXPECT_EQ(index.indexCloses[kMaxIndexRows - 1], kMaxIndexRows);
}

TEST(ReadIndexFile, MissingFileLeavesTheSeriesAlone) {
  test::TempDir dir;
  IndexSeries index;
  index.indexCloses[0] = 5;
  EXPECT_FALSE(readIndexFile(index, (dir / "^ixic.txt").string()));
  EXPECT_FALSE(index.indexAvailable);
  EXPECT_EQ(index.indexCloses[0], 5);
  index.indexAvailable = true;
  EXPECT_FALSE(readIndexFile(index, (dir / "none.txt").string()));
  EXPECT_TRUE(index.indexAvailable);
}

}  // namespace
}  // namespace zv
