// The text forms of numbers, money and dates that logs, reports, labels and the
// settings store use, in the user's locale (en-US forms under C/POSIX).
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "common/date.h"

namespace zv {

// The locale pieces the texts depend on. Default: the en-US forms.
struct TextLocale {
  char decimalSeparator = '.';
  char groupSeparator = ',';
  // Short date pattern with d, dd, M, MM, yy, yyyy and literal separators, e.g. "M/d/yyyy".
  std::string shortDatePattern = "M/d/yyyy";
  bool twelveHourClock = true;  // h:mm:ss AM/PM, else HH:mm:ss
};

// The process-wide text locale, set once at start-up before any work begins.
const TextLocale& textLocale();
void setTextLocale(const TextLocale& locale);

// General number: up to 15 significant digits, no grouping, no trailing zeros ("0.125", "25", "-3.5").
std::string formatGeneral(double v);
std::string formatGeneral(long long v);

// Fixed decimals, rounded half away from zero on the exact value of the double.
// grouping: digit groups of three; parentheses: negatives as "(1.00)" instead of "-1.00".
// A negative value that rounds to zero is written without sign or parentheses.
std::string formatFixed(double v, int decimals, bool grouping, bool parentheses);

// Money: two decimals, leading zero, grouping, negatives in parentheses, then "$": "(44.13)$".
std::string formatMoney(double v);

// Short date of the locale ("1/5/2024" in en-US).
std::string formatShortDate(Date d);
// Time of day of a date-time ("4:00:00 PM" in en-US).
std::string formatTime(DateTime t);
// General date-time: date only when the time is zero, time only when the date is zero, else both.
std::string formatDateTime(DateTime t);

// Lenient parses used by the settings store and the input boxes.
std::optional<double> parseDouble(std::string_view text);      // locale decimal separator, blanks trimmed
std::optional<int> parseInt16(std::string_view text);          // whole number in -32768..32767
std::optional<bool> parseBool(std::string_view text);          // True/False any case, or a number
std::optional<DateTime> parseDateTime(std::string_view text);  // "1/1/00", "4:00 PM", "1/1/2000 4:00:00 PM"

}  // namespace zv
