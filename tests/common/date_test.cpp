#include <gtest/gtest.h>

#include "common/date.h"

namespace zv {
namespace {

struct DateCase {
  const char* text;
  int year, month, day;  // year 0: refused
};

TEST(ParseDate, AcceptsThePriceServiceForms) {
  const DateCase cases[] = {
      {"2026-12-17", 2026, 12, 17}, {"1999-01-01", 1999, 1, 1},   {"2024-2-9", 2024, 2, 9},
      {"2024-02-29", 2024, 2, 29},  {"12/17/2026", 2026, 12, 17}, {"3/5/2021", 2021, 3, 5},
      {"3/5/21", 2021, 3, 5},       {"3/5/29", 2029, 3, 5},       {"3/5/30", 1930, 3, 5},
      {"1/2/99", 1999, 1, 2},       {"1/2/00", 2000, 1, 2},       {"17-Dec-26", 2026, 12, 17},
      {"5-jan-98", 1998, 1, 5},     {"05-JAN-2004", 2004, 1, 5},  {"31-Aug-2025", 2025, 8, 31},
  };
  for (const DateCase& c : cases) {
    auto d = parseDate(c.text);
    ASSERT_TRUE(d.has_value()) << c.text;
    EXPECT_EQ(*d, dateFromYmd(c.year, c.month, c.day)) << c.text;
  }
}

TEST(ParseDate, RefusesAnythingElse) {
  const char* bad[] = {"",           "2026-13-01",  "2026-02-30",  "2023-02-29", "2026-00-10",
                       "2026-12-00", "2026-12-17 ", " 2026-12-17", "2026/12/17", "13/1/2026",
                       "2/30/2026",  "1/2/026",     "1/2/20266",   "1/2",        "32-Jan-20",
                       "5-Jax-20",   "5-Janu-20",   "5-Jan-",      "Date",       "2026-12-1x",
                       "20261217",   "1/2/2026x",   "0099-01-01",  "12-17-2026", "+1/2/2026"};
  for (const char* text : bad) EXPECT_FALSE(parseDate(text).has_value()) << text;
}

TEST(DateSerial, RoundTripsAndKnowsItsEpoch) {
  EXPECT_EQ(dateFromYmd(1899, 12, 30).serial, 0);
  EXPECT_EQ(dateFromYmd(2000, 1, 1).serial, 36526);
  EXPECT_EQ(weekday(dateFromYmd(2026, 12, 17)), 4);  // a Thursday
  for (int serial : {1, 59, 60, 61, 36526, 46000, 2958465}) {
    YearMonthDay ymd = ymdFromDate(Date{serial});
    EXPECT_EQ(dateFromYmd(ymd.year, ymd.month, ymd.day).serial, serial);
  }
}

}  // namespace
}  // namespace zv
