#include "analysis/relative_strength.h"

#include <gtest/gtest.h>

#include <string>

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
