/*
 * Checks how numbers, money, dates and times are written and read back. The forms depend on one
 * process-wide text locale, so a test that changes it does so through LocaleScope, and the other
 * tests count on the en-US default. Expected texts are spelled out where rounding or layout
 * matters. The quick number formatter is compared with the exact one over many generated values.
 */
#include "common/text_forms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace zv {
namespace {

// Sets the process-wide text locale for one test and puts the en-US forms back.
class LocaleScope {
 public:
  explicit LocaleScope(const TextLocale& l) { setTextLocale(l); }
  // Restores the default and not the locale found at the start, so two scopes must not be nested.
  // As a destructor it also runs when an ASSERT leaves the test early.
  ~LocaleScope() { setTextLocale(TextLocale{}); }
};

TextLocale germanForms() {
  // Starts from the en-US defaults; fields not set below keep them.
  TextLocale l;
  l.decimalSeparator = ',';
  l.groupSeparator = '.';
  l.shortDatePattern = "dd.MM.yyyy";
  l.twelveHourClock = false;
  return l;
}

// The report's money and the invariant cents of CSV and JSON are one rounding: -48.125 is
// (48.13)$ and -48.13, never -48.12 (half to even).
TEST(TextFormsTest, MoneyRoundsHalfAwayFromZeroOnTheExactValue) {
  struct Case {
    double value;
    const char* text;
    const char* cents;
  } cases[] = {
      {-44.125, "(44.13)$", "-44.13"},  // an exact tie: away from zero, not to even
      {-48.125, "(48.13)$", "-48.13"},
      {4999.625, "4,999.63$", "4999.63"},  // exact tie
      {0.125, "0.13$", "0.13"},
      {1.005, "1.00$", "1.00"},           // really 1.00499999999999989...
      {2.675, "2.67$", "2.67"},           // really 2.67499999999999982...
      {-0.005, "(0.01)$", "-0.01"},       // really -0.00500000000000000010...
      {999.995, "1,000.00$", "1000.00"},  // really 999.99500000000000454..., carries into a new group
      {-0.004, "0.00$", "0.00"},          // rounds to zero: no parentheses, no sign
      {-0.0, "0.00$", "0.00"},
      {0.5, "0.50$", "0.50"},
      {1234567.891, "1,234,567.89$", "1234567.89"},
      {-1234.5, "(1,234.50)$", "-1234.50"},
      {1e20, "100,000,000,000,000,000,000.00$", "100000000000000000000.00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatMoney(c.value), c.text) << c.value;
    EXPECT_EQ(csvMoney(c.value), c.cents) << c.value;
  }
  // Not a number becomes an empty cell.
  EXPECT_EQ(csvMoney(std::numeric_limits<double>::quiet_NaN()), "");
}

TEST(TextFormsTest, FixedHonoursDecimalsGroupingAndSign) {
  // Halves go away from zero: 2.5 gives 3, where rounding to even would give 2.
  EXPECT_EQ(formatFixed(2.5, 0, false, false), "3");
  EXPECT_EQ(formatFixed(-2.5, 0, false, false), "-3");
  EXPECT_EQ(formatFixed(0.125, 2, false, false), "0.13");
  EXPECT_EQ(formatFixed(-1234.5678, 3, false, false), "-1234.568");
  // The two flags are grouping and parentheses; the parentheses replace the minus sign.
  EXPECT_EQ(formatFixed(-1234.5678, 1, true, true), "(1,234.6)");
  // The carry runs through the point and adds a digit in front.
  EXPECT_EQ(formatFixed(9.9999, 2, false, false), "10.00");
  EXPECT_EQ(formatFixed(5e-324, 2, false, false), "0.00");
}

// The quick way for few decimals gives the digits of the exact way: ties of eighths, values just
// below and above a half cent, the largest values it takes, and a spread of money-like values.
TEST(TextFormsTest, FixedQuickWayEqualsTheExactDigits) {
  std::vector<double> values = {0,
                                -0.0,
                                0.005,
                                1.005,
                                2.675,
                                -0.004,
                                -0.005,
                                0.125,
                                -0.125,
                                0.375,
                                1e15,
                                -9.99e14,
                                999999999999999.9,
                                0.0049999999999999999,
                                5e-324,
                                1234.5,
                                -1234.5,
                                0.045,
                                1.115,
                                8.345};
  // A fixed start value for the xorshift steps below makes each run test the same numbers.
  unsigned long long x = 88172645463325252ull;
  for (int i = 0; i < 20000; ++i) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    // The remainder minus 2000000 lies in -2000000 to 1999999, so dividing by 8 gives -250000 to
    // 249999.875 in steps of 0.125. These are exact in binary, and those ending in .125, .375,
    // .625 or .875 are true ties at two decimals.
    const double eighths = static_cast<double>(static_cast<long long>(x % 4000000) - 2000000) / 8;
    values.push_back(eighths);
    values.push_back(eighths / 1000 * static_cast<double>(x % 997));
    // The closest doubles on either side of a possible tie: the quick way must not mistake them
    // for the tie itself.
    values.push_back(std::nextafter(eighths, 1e300));
    values.push_back(std::nextafter(eighths, -1e300));
  }
  for (double v : values)
    for (int decimals = 0; decimals <= 3; ++decimals)
      for (bool grouping : {false, true})
        for (bool parentheses : {false, true})
          ASSERT_EQ(formatFixed(v, decimals, grouping, parentheses),
                    text_forms_detail::formatFixedExact(v, decimals, grouping, parentheses))
              << v << " " << decimals;
}

TEST(TextFormsTest, SignificantDigits) {
  // Only decimals are cut to reach four digits: 12345.6 keeps its whole part as 12346 and does not
  // become 12350. The number of decimals has a limit, so 1e-20 shows nothing but zeros.
  const struct {
    double v;
    const char* text;
  } cases[] = {
      {0.00732051251524556, "0.007321"}, {1.23456, "1.235"}, {-123.456, "-123.5"}, {12345.6, "12346"}, {0, "0"},
      {1e-20, "0.000000000000000"}};
  for (const auto& c : cases) EXPECT_EQ(formatSignificant(c.v, 4), c.text) << c.v;
}

TEST(TextFormsTest, GeneralNumbers) {
  // At most 15 significant digits are written, which hides the error in 0.1 + 0.2. The plain form
  // ends below 1e15 on the large side and still holds at 1e-10 on the small side; 2e-11 takes an
  // exponent. Negative zero loses its sign.
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0.125, "0.125"},
      {25, "25"},
      {-3.5, "-3.5"},
      {0.1 + 0.2, "0.3"},
      {1e-5, "0.00001"},
      {1234.5, "1234.5"},
      {-0.0, "0"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {123456789012345.0, "123456789012345"},
      {1e15, "1E+15"},
      {1.5e20, "1.5E+20"},
      {2e-11, "2E-11"},
      {1e-10, "0.0000000001"},
      {100, "100"},
      {1230000000, "1230000000"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatGeneral(c.value), c.text) << c.value;
  EXPECT_EQ(formatGeneral(-42LL), "-42");
}

TEST(TextFormsTest, LocaleSeparatorsReachEveryForm) {
  LocaleScope scope(germanForms());
  EXPECT_EQ(formatGeneral(0.125), "0,125");
  EXPECT_EQ(formatMoney(-4999.625), "(4.999,63)$");
  EXPECT_EQ(parseDouble("0,125"), 0.125);
  EXPECT_EQ(parseDouble("0.125"), std::nullopt);  // "." is not this locale's separator
  EXPECT_EQ(formatShortDate(dateFromYmd(2024, 1, 5)), "05.01.2024");
  EXPECT_EQ(formatTime(16.0 / 24), "16:00:00");
  // Day first in this locale.
  EXPECT_EQ(parseDateTime("5.1.2024"), toDateTime(dateFromYmd(2024, 1, 5)));
  // The slash is read as well as the locale's own point, but the order stays day first, so this is
  // 5 January and not 1 May.
  EXPECT_EQ(parseDateTime("5/1/24"), toDateTime(dateFromYmd(2024, 1, 5)));
}

TEST(TextFormsTest, DatesAndTimesInEnUsForms) {
  const double y2k = toDateTime(dateFromYmd(2000, 1, 1));
  EXPECT_EQ(formatShortDate(dateFromYmd(2024, 1, 5)), "1/5/2024");
  EXPECT_EQ(formatTime(16.0 / 24), "4:00:00 PM");
  EXPECT_EQ(formatTime(0), "12:00:00 AM");
  EXPECT_EQ(formatTime(0.5), "12:00:00 PM");
  // Only the fraction of the value counts, so a full date and time can be passed.
  EXPECT_EQ(formatTime(y2k + (9 * 3600 + 5 * 60 + 7) / 86400.0), "9:05:07 AM");
  // Midnight is left out behind a date, and day 0 is left out before a time. When both are zero
  // the time is written, so the text is not empty.
  EXPECT_EQ(formatDateTime(y2k), "1/1/2000");
  EXPECT_EQ(formatDateTime(2.0 / 3), "4:00:00 PM");
  EXPECT_EQ(formatDateTime(y2k + 0.5), "1/1/2000 12:00:00 PM");
  EXPECT_EQ(formatDateTime(0), "12:00:00 AM");
  // A time that rounds up to midnight belongs to the next day.
  EXPECT_EQ(formatDateTime(y2k + 0.9999999), "1/2/2000");
  // Values no date can carry do not crash.
  EXPECT_EQ(formatDateTime(1e300), "1E+300");
  EXPECT_EQ(formatDateTime(std::nan("")), "NaN");
}

TEST(TextFormsTest, LenientDateTimeParse) {
  const double y2k = toDateTime(dateFromYmd(2000, 1, 1));
  // The values are compared exactly, so a time has to come out as the same double as its seconds
  // divided by 86400; 4:00 PM is 57600 / 86400. Two-digit years turn at 30: 29 is 2029 and 30 is
  // 1930.
  struct Case {
    const char* text;
    double value;
  } good[] = {
      {"1/1/00", y2k},
      {"1/1/2000", y2k},
      {"2000-01-01", y2k},
      {" 01/01/2000 ", y2k},
      {"4:00 PM", 57600 / 86400.0},
      {"4:00:00 PM", 57600 / 86400.0},
      {"4:00PM", 57600 / 86400.0},
      {"4 pm", 57600 / 86400.0},
      {"16:00", 57600 / 86400.0},
      {"12:00 AM", 0},
      {"12:30 PM", 45000 / 86400.0},
      {"1/1/2000 4:00:00 PM", y2k + 57600 / 86400.0},
      {"1/1/29", toDateTime(dateFromYmd(2029, 1, 1))},
      {"1/1/30", toDateTime(dateFromYmd(1930, 1, 1))},
      {"2/29/2024", toDateTime(dateFromYmd(2024, 2, 29))},
  };
  for (const Case& c : good) EXPECT_EQ(parseDateTime(c.text), c.value) << c.text;
  // The date must come before the time, and each may occur once. A bare "4" is no time, though "4
  // pm" is, and an hour of 13 cannot go with PM.
  for (const char* bad :
       {"", "  ", "abc", "13/1/2000", "2/30/2000", "2/29/2023", "25:00", "4:60", "13:00 PM", "1/1/2000 PM", "PM 4:00",
        "4:00 PM PM", "1/1/2000/1", "1/1", "4", "1/1/2000 1/1/2000", "4:00 1/1/2000", "1/1/99999"})
    EXPECT_EQ(parseDateTime(bad), std::nullopt) << bad;
}

TEST(TextFormsTest, DateTimeTextsReadBack) {
  // -36522.25 is 6 AM on 1 January 1800: below zero the time counts away from zero, so the reader
  // must subtract the quarter day. Adding it would give -36521.75.
  for (double t : {36526.0, 2.0 / 3, 45000.75, 45000 + 1.0 / 86400, -36522.25}) {
    auto back = parseDateTime(formatDateTime(t));
    ASSERT_TRUE(back) << formatDateTime(t);
    // The tolerance is under a tenth of a millisecond, while one second is about 1.2e-5 of a day,
    // so a result one second off fails.
    EXPECT_NEAR(*back, t, 1e-9) << formatDateTime(t);
  }
}

TEST(TextFormsTest, NumberParses) {
  EXPECT_EQ(parseDouble("0.125"), 0.125);
  EXPECT_EQ(parseDouble(" 1e3 "), 1000);
  EXPECT_EQ(parseDouble("-0.5"), -0.5);
  EXPECT_EQ(parseDouble("+.5"), 0.5);
  // These include forms that common library readers accept, such as "inf", "nan" and hexadecimal.
  // 1e999 is well formed but too large for a double.
  for (const char* bad : {"", "inf", "nan", "-inf", "1,5", "0x10", "1e999", "1.2.3", "--1", "abc", "1 2"})
    EXPECT_EQ(parseDouble(bad), std::nullopt) << bad;

  EXPECT_EQ(parseInt16("12"), 12);
  EXPECT_EQ(parseInt16(" -32768 "), -32768);
  EXPECT_EQ(parseInt16("32767"), 32767);
  EXPECT_EQ(parseInt16("+5"), 5);
  // Ten characters, yet in range: leading zeros must not count as overflow.
  EXPECT_EQ(parseInt16("0000000007"), 7);
  for (const char* bad : {"32768", "-32769", "12.5", "", "abc", "1e3", "99999999999999999999", "-", "1 2"})
    EXPECT_EQ(parseInt16(bad), std::nullopt) << bad;
  EXPECT_EQ(parseInt32("40000"), 40000);
  EXPECT_EQ(parseInt32(" -2147483648 "), -2147483648LL);
  EXPECT_EQ(parseInt32("+0002147483647"), 2147483647);
  for (const char* bad : {"2147483648", "-2147483649", "99999999999", "12.5", "", "-", "1 2"})
    EXPECT_EQ(parseInt32(bad), std::nullopt) << bad;
  // Judges the form alone, not the range, so a number too large for 64 bits still looks whole.
  // That lets a caller tell an overflow from a text that is no whole number.
  EXPECT_TRUE(looksWhole(" -99999999999999999999 "));
  EXPECT_FALSE(looksWhole("12.5"));

  // Words are matched in full and in any case, so "Truee" is refused. Numbers count as true unless
  // they are zero, which makes "0.0" false and "-1" true.
  struct {
    const char* text;
    std::optional<bool> value;
  } bools[] = {{"True", true}, {"false", false}, {"TRUE", true}, {"0", false}, {"10", true},
               {"-1", true},   {"0.0", false},   {"abc", {}},    {"", {}},     {"Truee", {}}};
  for (const auto& c : bools) EXPECT_EQ(parseBool(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace zv
