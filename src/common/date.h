// Calendar dates as whole days since 30 December 1899, and date-times as the same with
// the time of day as a fraction (the serial form the stored settings use).
#pragma once
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zv {

struct Date {
  int32_t serial = 0;  // 0 is 30 December 1899, the "no date" of a fresh field
  friend bool operator==(Date, Date) = default;
  friend auto operator<=>(Date, Date) = default;
};

struct YearMonthDay {
  int year = 1899, month = 12, day = 30;
};

Date dateFromYmd(int year, int month, int day);  // no range check; callers validate
YearMonthDay ymdFromDate(Date d);
bool isValidYmd(int year, int month, int day);
int weekday(Date d);          // 0 = Sunday
std::string isoDate(Date d);  // YYYY-MM-DD
void appendIsoDate(std::string& out, Date d);

// Two-digit years: 00..29 are 2000..2029, 30..99 are 1930..1999.
int fullYear(int twoDigits);

// Date text of a price file: yyyy-mm-dd, M/d/yyyy (or M/d/yy) and d-Mon-yy (or d-Mon-yyyy),
// nothing around it. The forms of parseImportedDate read narrowly, by the same parser.
std::optional<Date> parseDate(std::string_view text);
// yyyy-mm-dd and nothing else, as the command line takes a day.
std::optional<Date> parseIsoDate(std::string_view text);

// Which of the first two numbers of a date such as "5/11/2018" is the month.
enum class DayMonthOrder { MonthFirst, DayFirst };

// Date text of the price files users bring: yyyy-mm-dd, yyyy/mm/dd or yyyy.mm.dd (a time of day after a
// blank or "T" is allowed and left out), yyyymmdd, numbers with the year last ("/", "." or "-"
// between) in the given order, "11-May-2018", "11 May 2018", "May 11, 2018" (month names of
// three letters or more of the name, any case). Two-digit years as parseDate reads them.
std::optional<Date> parseImportedDate(std::string_view text, DayMonthOrder order);

// The first two numbers of a date of numbers with the year last ("13/05/2013": 13 and 5);
// nothing for any other text.
struct LeadingDateNumbers {
  int first = 0, second = 0;
};
std::optional<LeadingDateNumbers> leadingDateNumbers(std::string_view text);

// The serial of 1 January 1970, where Unix time begins.
inline constexpr int32_t kUnixEpochSerial = 25569;
inline constexpr int kSecondsPerDay = 86400;
// Seconds from 1970-01-01 00:00 UTC to the start of the day.
long long unixSeconds(Date d);

// The date moved back by a number of calendar months, the day of the month clipped to the
// last day of the target month (31 March back one month: the last day of February).
Date monthsBefore(Date date, int months);

// A date-time serial (days since 30 December 1899, fraction = time of day).
using DateTime = double;
inline DateTime toDateTime(Date d) { return static_cast<double>(d.serial); }
// Now, in local time.
DateTime currentDateTime();
inline Date datePart(DateTime t) { return Date{static_cast<int32_t>(std::floor(t))}; }
// The second of the day of t, rounded to the nearest: 0 to kSecondsPerDay (a time within half a
// second of midnight rounds to the whole day; the caller carries it). The whole part, towards
// zero, is the day and the magnitude of the fraction the time, so -1.25 is 06:00.
long long secondOfDay(DateTime t);
// The time of day of t as a fraction of a day, to the second.
double timeOfDay(DateTime t);

}  // namespace zv
