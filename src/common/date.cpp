/*
 * Converts between calendar dates and day serials in integer arithmetic, and derives month steps,
 * ISO text, weekdays and Unix seconds from them. Both conversions count years from 1 March, which
 * puts the leap day last, and work in 400-year eras of 146097 days. Neither checks its input, so
 * isValidYmd has to come before dateFromYmd where a date may be wrong.
 */
#include "common/date.h"

#include <cstdio>
#include <ctime>

namespace zv {

namespace {
// Days from 1 March of year 0 (proleptic Gregorian) to the given date; the civil-date algorithm.
long long daysFromCivil(long long y, unsigned m, unsigned d) {
  y -= m <= 2;
  // Division truncates towards zero, so negative years are shifted first to round down; yoe then
  // stays within 0 to 399.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Days before the month, counted from March as 0: May is 2, and (153 * 2 + 2) / 5 = 61, the days
  // of March and April.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01 the era is 4 and doe 135080, and 584388 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<long long>(doe) - 719468;  // days since 1970-01-01
}
constexpr long long kSerialEpoch = -kUnixEpochSerial;  // 1899-12-30 in days since 1970-01-01
}  // namespace

bool isValidYmd(int year, int month, int day) {
  // The month must pass here before it indexes kDays.
  if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int max = kDays[month - 1];
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) max = 29;
  return day <= max;
}

Date dateFromYmd(int year, int month, int day) {
  return Date{static_cast<int32_t>(daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
                                   kSerialEpoch)};
}

YearMonthDay ymdFromDate(Date d) {
  long long z = static_cast<long long>(d.serial) + kSerialEpoch + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days before dividing by 365. The last term matters on the final day of an
  // era: 146096 - 100 + 4 - 1 = 145999 gives year 399, not 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long y = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned day = doy - (153 * mp + 2) / 5 + 1;
  const unsigned month = mp < 10 ? mp + 3 : mp - 9;
  return YearMonthDay{static_cast<int>(y + (month <= 2)), static_cast<int>(month), static_cast<int>(day)};
}

// Widened before multiplying, as the seconds can exceed 32 bits.
long long unixSeconds(Date d) { return (static_cast<long long>(d.serial) - kUnixEpochSerial) * kSecondsPerDay; }

Date monthsBefore(Date date, int months) {
  const YearMonthDay ymd = ymdFromDate(date);
  // Counting in months carries the year: January 2024 less 2 is 24286, which splits into 2023 and
  // month 11.
  const int total = ymd.year * 12 + (ymd.month - 1) - months;
  const int year = total >= 0 ? total / 12 : -((-total + 11) / 12);
  const int month = total - year * 12 + 1;
  // 31 becomes 30 for that November; 28 exists in every month, so the search stops there.
  int day = ymd.day;
  while (day > 28 && !isValidYmd(year, month, day)) --day;
  return dateFromYmd(year, month, day);
}

long long secondOfDay(DateTime t) { return std::llround(std::fabs(t - std::trunc(t)) * kSecondsPerDay); }

// Gives 1.0 rather than 0 when the time rounds up to midnight.
double timeOfDay(DateTime t) { return static_cast<double>(secondOfDay(t)) / kSecondsPerDay; }

DateTime currentDateTime() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  const Date d = dateFromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  // The divisor is a double because integer division would drop the time of day.
  return toDateTime(d) + (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) / double{kSecondsPerDay};
}

std::string isoDate(Date d) {
  std::string text;
  appendIsoDate(text, d);
  return text;
}

void appendIsoDate(std::string& out, Date d) {
  const YearMonthDay ymd = ymdFromDate(d);
  // The digit arithmetic below holds only for years of up to four digits without a sign.
  if (ymd.year < 0 || ymd.year > 9999) {
    char buf[32];
    const int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", ymd.year, ymd.month, ymd.day);
    out.append(buf, static_cast<size_t>(n));
    return;
  }
  // The usual year, digit by digit: the writers of long price files call this for every day.
  const char text[10] = {static_cast<char>('0' + ymd.year / 1000),
                         static_cast<char>('0' + ymd.year / 100 % 10),
                         static_cast<char>('0' + ymd.year / 10 % 10),
                         static_cast<char>('0' + ymd.year % 10),
                         '-',
                         static_cast<char>('0' + ymd.month / 10),
                         static_cast<char>('0' + ymd.month % 10),
                         '-',
                         static_cast<char>('0' + ymd.day / 10),
                         static_cast<char>('0' + ymd.day % 10)};
  out.append(text, sizeof text);
}

int weekday(Date d) {
  // 30 December 1899 was a Saturday.
  int w = (d.serial + 6) % 7;
  // The remainder takes the sign of the dividend: serial -7 gives -1, which becomes 6, Saturday.
  return w < 0 ? w + 7 : w;
}

}  // namespace zv
