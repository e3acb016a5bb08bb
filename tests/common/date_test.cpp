/*
 * Checks the date readers and the day-number arithmetic beneath them. A reader returns an optional
 * that is empty when it refuses a text. Accepted dates are compared with what dateFromYmd makes of
 * plain year, month and day numbers, so those tests lean on dateFromYmd, and the DateSerial tests
 * tie it to known day numbers. The strict readers are also set against parseImportedDate, to show
 * where they agree with it and where they take less.
 */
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
    // ASSERT leaves the test here, because the next line dereferences d and an empty optional must
    // not be dereferenced.
    ASSERT_TRUE(d.has_value()) << c.text;
    EXPECT_EQ(*d, dateFromYmd(c.year, c.month, c.day)) << c.text;
  }
}

TEST(ParseDate, RefusesAnythingElse) {
  // Shape and calendar both count: 2023-02-29 has the right form but 2023 is no leap year, and
  // 13/1/2026 is not turned round into 13 January. A year in the slash form has two or four
  // digits, so 026 and 20266 both fail.
  const char* bad[] = {"",           "2026-13-01",  "2026-02-30",  "2023-02-29", "2026-00-10",
                       "2026-12-00", "2026-12-17 ", " 2026-12-17", "2026/12/17", "13/1/2026",
                       "2/30/2026",  "1/2/026",     "1/2/20266",   "1/2",        "32-Jan-20",
                       "5-Jax-20",   "5-Janu-20",   "5-Jan-",      "Date",       "2026-12-1x",
                       "20261217",   "1/2/2026x",   "0099-01-01",  "12-17-2026", "+1/2/2026"};
  for (const char* text : bad) EXPECT_FALSE(parseDate(text).has_value()) << text;
}

TEST(ParseDate, IsTheImportsParserReadNarrowly) {
  // Every price-file form reads as the import reads it month first; the wider forms of the
  // import are no price-file dates.
  for (const char* text : {"2026-12-17", "2024-2-9", "12/17/2026", "3/5/21", "17-Dec-26", "05-JAN-2004"}) {
    // Needed before the comparison: two empty optionals compare equal, so without it a form that
    // both readers refuse would pass.
    ASSERT_TRUE(parseDate(text)) << text;
    EXPECT_EQ(parseDate(text), parseImportedDate(text, DayMonthOrder::MonthFirst)) << text;
  }
  for (const char* text : {" 2026-12-17", "2026/12/17", "20261217", "12-17-2026", "12.17.2026", "17 Dec 2026",
                           "Dec 17, 2026", "17-Sept-2026", "2026-12-17 10:00"}) {
    EXPECT_FALSE(parseDate(text)) << text;
    // The wide reader must take the same text, which shows that parseDate refused it for its form
    // and not for an impossible date.
    EXPECT_TRUE(parseImportedDate(text, DayMonthOrder::MonthFirst)) << text;
  }
  // The command line's day: yyyy-mm-dd and nothing else.
  EXPECT_EQ(parseIsoDate("2024-02-29"), dateFromYmd(2024, 2, 29));
  // "2024- 2-09" and "+024-02-09" have the right ten characters in length and the dashes in place,
  // so a reader has to check each digit position too.
  for (const char* text : {"2023-02-29", "2024-2-29", "2024- 2-09", "+024-02-09", "2024-02-09 ", "2/9/2024"})
    EXPECT_FALSE(parseIsoDate(text)) << text;
}

TEST(ParseImportedDate, ReadsTheFormsOfUsersFilesInTheOrderGiven) {
  // The order matters just for two numbers before a year: 5/11/2018 is 11 May month first and 5
  // November day first. It is binding, so 13/05/2018 read month first is refused and not swapped.
  // A time behind the date is dropped but must be valid, hence 25:00 fails, and an offset such as
  // -04:00 does not move the day.
  const struct {
    const char* text;
    DayMonthOrder order;
    int year, month, day;  // year 0: refused
  } cases[] = {
      {"2018-05-11", DayMonthOrder::DayFirst, 2018, 5, 11},
      {"2018-05-11 00:00:00", DayMonthOrder::MonthFirst, 2018, 5, 11},
      {"2018-05-11T16:00:00.000-04:00", DayMonthOrder::MonthFirst, 2018, 5, 11},
      {"2018-05-11T09:30Z", DayMonthOrder::MonthFirst, 2018, 5, 11},
      {"2018/5/11", DayMonthOrder::DayFirst, 2018, 5, 11},
      {"20180511", DayMonthOrder::DayFirst, 2018, 5, 11},
      {"5/11/2018", DayMonthOrder::MonthFirst, 2018, 5, 11},
      {"5/11/2018", DayMonthOrder::DayFirst, 2018, 11, 5},
      {"11.05.2018", DayMonthOrder::DayFirst, 2018, 5, 11},
      {"05-11-2018 4:00 PM", DayMonthOrder::MonthFirst, 2018, 5, 11},
      {" 13/05/18 ", DayMonthOrder::DayFirst, 2018, 5, 13},
      {"May 11, 2018", DayMonthOrder::DayFirst, 2018, 5, 11},
      {"sept. 5 2018", DayMonthOrder::MonthFirst, 2018, 9, 5},
      {"11-May-2018", DayMonthOrder::MonthFirst, 2018, 5, 11},
      {"11 MAY 18", DayMonthOrder::MonthFirst, 2018, 5, 11},
      {"13/05/2018", DayMonthOrder::MonthFirst, 0, 0, 0},
      {"2018-05-11 25:00", DayMonthOrder::MonthFirst, 0, 0, 0},
      {"2018-05-11x", DayMonthOrder::MonthFirst, 0, 0, 0},
      {"20181311", DayMonthOrder::MonthFirst, 0, 0, 0},
      {"1526000000", DayMonthOrder::MonthFirst, 0, 0, 0},
      {"5/11/2018/1", DayMonthOrder::MonthFirst, 0, 0, 0},
      {"Ma 11, 2018", DayMonthOrder::MonthFirst, 0, 0, 0},
      {"11-May", DayMonthOrder::MonthFirst, 0, 0, 0},
      {"null", DayMonthOrder::MonthFirst, 0, 0, 0},
      {"", DayMonthOrder::MonthFirst, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const auto d = parseImportedDate(c.text, c.order);
    if (c.year == 0) {
      EXPECT_FALSE(d) << c.text;
    } else {
      ASSERT_TRUE(d) << c.text;
      EXPECT_EQ(*d, dateFromYmd(c.year, c.month, c.day)) << c.text;
    }
  }
  // Gives the two leading numbers as written, without deciding which is the day. A 13 in either
  // place can then settle the order of a file. Year-first dates and dates with a month name yield
  // nothing, as they leave no order open.
  EXPECT_EQ(leadingDateNumbers("13/05/2013")->first, 13);
  EXPECT_EQ(leadingDateNumbers("5.13.2013 10:00")->second, 13);
  EXPECT_FALSE(leadingDateNumbers("2013-05-13"));
  EXPECT_FALSE(leadingDateNumbers("May 13, 2013"));
}

TEST(DateSerial, RoundTripsAndKnowsItsEpoch) {
  EXPECT_EQ(dateFromYmd(1899, 12, 30).serial, 0);
  EXPECT_EQ(dateFromYmd(2000, 1, 1).serial, 36526);
  EXPECT_EQ(weekday(dateFromYmd(2026, 12, 17)), 4);  // a Thursday
  // 60 and 61 are 28 February and 1 March 1900, since 1900 has no leap day, and 2958465 is 31
  // December 9999. A round trip alone would miss an offset shared by both directions; the fixed
  // values above catch that.
  for (int serial : {1, 59, 60, 61, 36526, 46000, 2958465}) {
    YearMonthDay ymd = ymdFromDate(Date{serial});
    EXPECT_EQ(dateFromYmd(ymd.year, ymd.month, ymd.day).serial, serial);
  }
  EXPECT_EQ(unixSeconds(dateFromYmd(1970, 1, 1)), 0);
  EXPECT_EQ(unixSeconds(dateFromYmd(2024, 1, 2)), 1704153600);
  EXPECT_EQ(unixSeconds(dateFromYmd(1969, 12, 31)), -86400);
}

TEST(DateSerial, TheTimeOfDayIsRoundedToTheSecond) {
  // The fraction is taken without its sign: -1.25 gives 0.25 of a day, 21600 seconds, where
  // rounding the day down would give 0.75. The last case yields 86400 and not 0, so a caller must
  // be ready for a full day.
  const struct {
    DateTime t;
    long long second;
  } cases[] = {
      {45000.5, 43200},
      {-1.25, 21600},  // the magnitude of the fraction, as the serial forms have it
      {45000 + 1.4 / 86400, 1},
      {45000 + 1.6 / 86400, 2},
      {45000 + 86399.6 / 86400, 86400},  // the caller carries it into the next day
  };
  for (const auto& c : cases) {
    EXPECT_EQ(secondOfDay(c.t), c.second) << c.t;
    EXPECT_DOUBLE_EQ(timeOfDay(c.t), c.second / 86400.0) << c.t;
  }
}

}  // namespace
}  // namespace zv
