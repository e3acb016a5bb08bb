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
  char groupSeparator = ',';  // '\0': no digit grouping
  // Short date pattern with d, dd, M, MM, yy, yyyy and literal separators, e.g. "M/d/yyyy".
  std::string shortDatePattern = "M/d/yyyy";
  bool twelveHourClock = true;  // h:mm:ss AM/PM, else HH:mm:ss
};

// The process-wide text locale, set once at start-up before any work begins.
const TextLocale& textLocale();
void setTextLocale(const TextLocale& locale);

// General number: up to 15 significant digits, no grouping, no trailing zeros ("0.125", "25", "-3.5").
// Positional for magnitudes from 1E-10 up to below 1E+15 ("0.00001", "123456789012345"); beyond
// that the exponent form "1.5E+20", "2E-11". NaN and infinities as "NaN", "Infinity", "-Infinity".
std::string formatGeneral(double v);
std::string formatGeneral(long long v);

// Fixed decimals, rounded half away from zero on the exact value of the double.
// grouping: digit groups of three; parentheses: negatives as "(1.00)" instead of "-1.00".
// A negative value that rounds to zero is written without sign or parentheses.
std::string formatFixed(double v, int decimals, bool grouping, bool parentheses);
namespace text_forms_detail {
// formatFixed by the exact decimal digits of v, the way every value was formatted before the
// quick way for few decimals (tests compare the two).
std::string formatFixedExact(double v, int decimals, bool grouping, bool parentheses);
}  // namespace text_forms_detail

// digits significant digits, positional ("0.007321", "1.235", "123.5"); whole numbers keep
// all their digits ("12346"). Zero, NaN and infinities as formatGeneral.
std::string formatSignificant(double v, int digits);

// Money: two decimals, leading zero, grouping, negatives in parentheses, then "$": "(44.13)$".
std::string formatMoney(double v);
// Money to the cent in the invariant form of files and programs ("-48.13", "0.00"; never
// "-0.00"), rounded as formatMoney rounds (half away from zero, -48.125 is -48.13) so that a
// report and its CSV and JSON agree; empty for NaN and infinities.
std::string moneyCents(double v);

// A date-time is a serial number: the whole part (towards zero) is the day, the magnitude of the
// fraction the time of day, rounded to the second.

// Short date of the locale ("1/5/2024" in en-US).
std::string formatShortDate(Date d);
// Time of day of a date-time ("4:00:00 PM" in en-US).
std::string formatTime(DateTime t);
// General date-time: date only when the time is zero, time only when the date is zero, else both.
std::string formatDateTime(DateTime t);

// Lenient parses used by the settings store and the input boxes (blanks around the text ignored).
// Decimal text with the locale's separator and an optional exponent; no grouping, no "inf"/"nan".
std::optional<double> parseDouble(std::string_view text);
std::optional<int> parseInt16(std::string_view text);  // whole number in -32768..32767
std::optional<int> parseInt32(std::string_view text);  // whole number in -2147483648..2147483647
// Whether text has the form of a whole number (blanks around it, a sign, digits), whatever its size.
bool looksWhole(std::string_view text);
std::optional<bool> parseBool(std::string_view text);  // True/False any case, or a number (0 false)
// A date, a time or both: "1/1/00", "1/1/2000", "2000-01-01", "4:00 PM", "16:00", "1/1/2000 4:00:00 PM".
// Day and month in the order of the locale's short date (a four-digit first field means y-m-d);
// two-digit years 00..29 are 2000..2029, 30..99 are 1930..1999. A time alone has date part 0.
std::optional<DateTime> parseDateTime(std::string_view text);

}  // namespace zv
