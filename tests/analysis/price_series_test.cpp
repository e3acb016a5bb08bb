/*
 * Checks how daily price text becomes a PriceSeries and how the values derived from it are
 * computed. priceFile and dayLines build the input in memory, parseStockText reads it, and
 * parseStockFile adds the path, the symbol and the failures of a real file. Day 0 is the newest
 * day, so the last day read sits at rowCount - 1. A failed read sets rowCount to 0 but leaves the
 * arrays and extremes of the stock before it, so rowCount has to be looked at before the other
 * values are used.
 */
#include "analysis/price_series.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace zv {
namespace {

const char* kHeader = "Date,Open,High,Low,Close,Volume,Adj Close";

// A price file of the given day lines (newest first) with the given line end.
std::string priceFile(const std::vector<std::string>& lines, const char* eol = "\r\n") {
  std::string text = std::string(kHeader) + eol;
  for (const std::string& line : lines) text += line + eol;
  return text;
}

// Day lines i = 0..n-1, newest first, on consecutive calendar days back from 2026-12-17.
std::vector<std::string> dayLines(int n) {
  std::vector<std::string> lines;
  Date latest = dateFromYmd(2026, 12, 17);
  for (int i = 0; i < n; ++i) {
    // Stepping back by serial number carries the dates across month and year ends; 1005 lines
    // reach back into 2024.
    YearMonthDay d = ymdFromDate(Date{latest.serial - i});
    char buf[128];
    // Prices and volume grow by 1 per day back, so an expected value follows from the day alone:
    // the high of day i is 11.5 + i, 20.5 on day 9 and 1011.5 on day 1000.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d,%d.25,%d.5,%d.75,%d,%d,%d", d.year, d.month,
                  d.day, 10 + i, 11 + i, 9 + i, 10 + i, 1000 + i, 10 + i);
    lines.push_back(buf);
  }
  return lines;
}

TEST(ParseStockText, ReadsDaysNewestFirstWithTheirDerivedValues) {
  PriceSeries s;
  ASSERT_TRUE(parseStockText(s, priceFile({"2026-12-17,10.5,12.25,9.75,11,1500,11",
                                           "2026-12-16,9,13,8.5,10,2500,10",
                                           "2026-12-15,9.5,10,7.125,9.75,500"})));
  ASSERT_EQ(s.rowCount, 3);
  EXPECT_EQ(s.latestDate, dateFromYmd(2026, 12, 17));
  EXPECT_EQ(s.oldestDate, dateFromYmd(2026, 12, 15));
  EXPECT_EQ(s.dates[1], dateFromYmd(2026, 12, 16));
  EXPECT_EQ(s.opens[0], 10.5);
  EXPECT_EQ(s.highs[0], 12.25);
  EXPECT_EQ(s.lows[0], 9.75);
  EXPECT_EQ(s.closes[0], 11);
  EXPECT_EQ(s.volumes[0], 1500);
  // The extremes stand on different days, the high on day 1 and the low on day 2, so the newest
  // day alone cannot supply them.
  EXPECT_EQ(s.highestHigh, 13);
  EXPECT_EQ(s.lowestLow, 7.125);
  EXPECT_EQ(s.highestVolume, 2500);
  // The volumes add up to 1500 + 2500 + 500 = 4500; the divisor stays 138 although only three days
  // were read.
  EXPECT_DOUBLE_EQ(s.averageVolume, 4500.0 / 138);
}

TEST(ParseStockText, SkipsLinesThatDoNotConvert) {
  const std::vector<std::string> bad = {
      "",
      "2026-13-16,1,2,3,4,5",             // no such month
      "16.12.2026,1,2,3,4,5",             // unknown date form
      "2026-12-16,1,2,3,4",               // five fields
      "2026-12-16,1,2,x,4,5",             // a price that is not a number
      "2026-12-16,1,2,3,4,2147483648",    // volume beyond 32 bits
      "2026-12-16,1,2,3,4,12.5",          // volume not whole
      "2026-12-16,null,null,null,null,null",
      "2026-12-16,1,2,3,4,",
      "2026-12-16, 1,2,3,4,5",
      "2026-12-16,1,2,3,nan,5",
      "2026-12-16,1,2,3,4,5 ",
      "2026-12-1x,1,2,3,4,5",
      "2026/12/16,1,2,3,4,5",
      "2026-12-32,1,2,3,4,5",
      "2025-02-29,1,2,3,4,5",
      "2026-12-16,1,2,3,4,5\r\r",
      "2026-12-16,1,2,3,4\r,5",
      "2026-12-16,1.5.5,2,3,4,5",
      "2026-12-16,1,2,3,4.,-",
  };
  for (const std::string& line : bad) {
    PriceSeries s;
    // The line under test stands between two good ones: it has to drop out without ending the
    // read, so that 2026-12-15 moves up to index 1. The older good line also shows that fields
    // after the sixth are ignored.
    ASSERT_TRUE(parseStockText(s, priceFile({"2026-12-17,1,2,1,2,100", line,
                                             "2026-12-15,1,4,0.5,3,300,extra,fields"})))
        << line;
    EXPECT_EQ(s.rowCount, 2) << line;
    EXPECT_EQ(s.dates[1], dateFromYmd(2026, 12, 15)) << line;
    EXPECT_EQ(s.highs[1], 4) << line;
    EXPECT_EQ(s.oldestDate, dateFromYmd(2026, 12, 15)) << line;
  }
}

TEST(ParseStockText, ReadsEveryDateAndNumberForm) {
  PriceSeries s;
  // Days keep the order of the file and are not sorted: the 2024 line stays at index 2, ahead of a
  // day in 2026. Slash dates put the month first, and month names match in either case.
  ASSERT_TRUE(parseStockText(s, priceFile({"17-Dec-26,1e1,12.5,9.0001,10,2147483647",
                                           "12/16/2026,-0,+3,.5,1.,0",
                                           "2024-02-29,12345678.25,0.30000000000000004,3,4,+12",
                                           "15-dec-2026,98.06,1234.5,1234567,0.0001,12345678"})));
  ASSERT_EQ(s.rowCount, 4);
  EXPECT_EQ(s.dates[0], dateFromYmd(2026, 12, 17));
  EXPECT_EQ(s.dates[1], dateFromYmd(2026, 12, 16));
  EXPECT_EQ(s.dates[2], dateFromYmd(2024, 2, 29));
  EXPECT_EQ(s.dates[3], dateFromYmd(2026, 12, 15));
  const double expected[4][4] = {{10, 12.5, 9.0001, 10},
                                 {-0.0, 3, 0.5, 1},
                                 {12345678.25, 0.30000000000000004, 3, 4},
                                 {98.06, 1234.5, 1234567, 0.0001}};
  const int32_t volumes[4] = {2147483647, 0, 12, 12345678};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(s.opens[i], expected[i][0]) << i;
    EXPECT_EQ(s.highs[i], expected[i][1]) << i;
    EXPECT_EQ(s.lows[i], expected[i][2]) << i;
    EXPECT_EQ(s.closes[i], expected[i][3]) << i;
    EXPECT_EQ(s.volumes[i], volumes[i]) << i;
  }
  // -0.0 == 0.0 holds, so the comparison above cannot tell whether the sign was kept; signbit can.
  EXPECT_TRUE(std::signbit(s.opens[1]));
}

TEST(ParseStockText, LineEndsDoNotMatter) {
  std::vector<std::string> lines = dayLines(5);
  PriceSeries crlf, lf, noFinalEnd;
  ASSERT_TRUE(parseStockText(crlf, priceFile(lines)));
  ASSERT_TRUE(parseStockText(lf, priceFile(lines, "\n")));
  std::string text = priceFile(lines);
  // Cuts the final "\r\n", which leaves the oldest day on an unterminated line that still has to
  // count.
  text.resize(text.size() - 2);
  ASSERT_TRUE(parseStockText(noFinalEnd, text));
  for (const PriceSeries* s : {&lf, &noFinalEnd}) {
    ASSERT_EQ(s->rowCount, 5);
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(s->dates[i], crlf.dates[i]);
      EXPECT_EQ(s->closes[i], crlf.closes[i]);
      EXPECT_EQ(s->volumes[i], crlf.volumes[i]);
    }
  }
}

TEST(ParseStockText, KeepsTheNewest1001Days) {
  PriceSeries s;
  ASSERT_TRUE(parseStockText(s, priceFile(dayLines(1005))));
  EXPECT_EQ(s.rowCount, kMaxDays);
  EXPECT_EQ(s.oldestDate, Date{dateFromYmd(2026, 12, 17).serial - 1000});
  EXPECT_EQ(s.highestHigh, 1011.5);  // day 1000's; the four older lines are not read
}

TEST(ParseStockText, NoDayLineIsAFailureThatKeepsThePreviousStock) {
  PriceSeries s;
  ASSERT_TRUE(parseStockText(s, priceFile(dayLines(3))));
  const double high = s.highestHigh;
  // The same series goes through all four failures, so the values of the first read must outlast
  // each of them in turn. The last text has lines, but none that converts.
  for (const std::string& text : {std::string(kHeader) + "\r\n", std::string(kHeader), std::string(),
                                 priceFile({"junk", "", "2026-12-16,1,2"})}) {
    EXPECT_FALSE(parseStockText(s, text));
    EXPECT_EQ(s.rowCount, 0);
    EXPECT_EQ(s.highestHigh, high);
    EXPECT_EQ(s.highs[0], 11.5);
  }
}

TEST(ParseStockFile, MissingFileKeepsArraysAndSetsRowCountZero) {
  test::TempDir dir;
  const std::string file = (dir / "MSFT.txt").string();
  test::writeFile(file, priceFile(dayLines(10)));
  PriceSeries s;
  ASSERT_TRUE(parseStockFile(s, file));
  EXPECT_EQ(s.stockSymbol, "MSFT");
  EXPECT_EQ(s.loadedFilePath, file);
  EXPECT_EQ(s.rowCount, 10);

  const std::string missing = (dir / "ZZZZ.txt").string();
  EXPECT_FALSE(parseStockFile(s, missing));
  EXPECT_EQ(s.rowCount, 0);
  EXPECT_EQ(s.stockSymbol, "ZZZZ");
  EXPECT_EQ(s.loadedFilePath, missing);
  // The oldest of the ten days read before, 11.5 + 9; the failed read changed the symbol and path
  // but not this.
  EXPECT_EQ(s.highs[9], 20.5);
  EXPECT_EQ(s.highestHigh, 20.5);
  EXPECT_EQ(s.oldestDate, dateFromYmd(2026, 12, 8));

  EXPECT_FALSE(parseStockFile(s, dir.path().string()));  // a folder is no price file
  EXPECT_EQ(s.rowCount, 0);
  std::string buffer;
  EXPECT_TRUE(parseStockFile(s, file, buffer));  // the next read works
  EXPECT_EQ(s.rowCount, 10);
}

TEST(StockNameFromPath, IsTheFileNameWithoutExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Program Files\\Zorvanes 1.0\\data\\MSFT.txt", "MSFT"},
      {"/home/u/data/MSFT.txt", "MSFT"},
      {"MSFT.txt", "MSFT"},
      {"MSFT", "MSFT"},
      {"data/^ixic.txt", "^ixic"},
      {"data/BRK.B.txt", "BRK.B"},
      {"my.lib/MSFT", "MSFT"},  // a dot in a folder name is no extension
      {"", ""},
  };
  for (auto [path, name] : cases) EXPECT_EQ(stockNameFromPath(path), name) << path;
}

TEST(HighestValue, TiesKeepTheNewerDay) {
  const double values[] = {3, 7, 2, 7, 1};
  int day = -1;
  // The 7 stands on days 1 and 3, and the 9 below on days 0 and 2; the lower index is the newer
  // day.
  EXPECT_EQ(highestValue(values, 5, day), 7);
  EXPECT_EQ(day, 1);
  const int32_t volumes[] = {9, 7, 9};
  EXPECT_EQ(highestValue(volumes, 3, day), 9);
  EXPECT_EQ(day, 0);
  EXPECT_EQ(lowestValue(values, 5), 1);
  // A count of 4 leaves out the 1 at index 4, so the minimum becomes 2.
  EXPECT_EQ(lowestValue(values, 4), 2);
  EXPECT_EQ(lowestValue(volumes, 3), 7);
  EXPECT_EQ(highestValue(values, 0, day), 0);
  EXPECT_EQ(day, 0);
}

TEST(ComputeAverageVolume, SumsTheOldest139DaysOver138) {
  PriceSeries s;
  // Every slot is filled, also those past rowCount, so rowCount alone decides which volumes enter
  // the sum.
  for (int i = 0; i < kMaxDays; ++i) s.volumes[i] = 1000 + i;
  s.rowCount = 100;
  computeAverageVolume(s);
  EXPECT_DOUBLE_EQ(s.averageVolume, (100 * 1000 + 99 * 100 / 2) / 138.0);
  // That is 139 volumes, 1061 to 1199, adding up to 157070; divided by 138 they give about 1138.2.
  s.rowCount = 200;  // days 199 down to 61
  computeAverageVolume(s);
  double sum = 0;
  for (int i = 61; i <= 199; ++i) sum += 1000 + i;
  EXPECT_DOUBLE_EQ(s.averageVolume, sum / 138);
  s.rowCount = 0;
  computeAverageVolume(s);
  EXPECT_EQ(s.averageVolume, 0);
  // 139 * INT32_MAX is about 2.98e11, so the sum needs more than 32 bits, and the average itself
  // ends up slightly above INT32_MAX.
  for (int i = 0; i < kMaxDays; ++i) s.volumes[i] = INT32_MAX;  // no overflow of the sum
  s.rowCount = kMaxDays;
  computeAverageVolume(s);
  EXPECT_DOUBLE_EQ(s.averageVolume, 139.0 * INT32_MAX / 138);
}

}  // namespace
}  // namespace zv
