// The text forms of numbers, money and dates that logs, reports, labels and the
// settings store use, in the user's locale (en-US forms under C/POSIX).
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "common/date.h"
#include "common/number_forms.h"
#include "common/number_parse.h"

namespace zv {

// A date-time is a serial number: the whole part (towards zero) is the day, the magnitude of the
// fraction the time of day, rounded to the second.

// Short date of the locale ("1/5/2024" in en-US).
std::string formatShortDate(Date d);
// Time of day of a date-time ("4:00:00 PM" in en-US).
std::string formatTime(DateTime t);
// General date-time: date only when the time is zero, time only when the date is zero, else both.
std::string formatDateTime(DateTime t);

// Lenient parses used by the settings store and the input boxes (blanks around the text ignored);
// those of numbers are in common/number_parse.h.
std::optional<bool> parseBool(std::string_view text);  // True/False any case, or a number (0 false)
// A date, a time or both: "1/1/00", "1/1/2000", "2000-01-01", "4:00 PM", "16:00", "1/1/2000 4:00:00 PM".
// Day and month in the order of the locale's short date (a four-digit first field means y-m-d);
// two-digit years 00..29 are 2000..2029, 30..99 are 1930..1999. A time alone has date part 0.
std::optional<DateTime> parseDateTime(std::string_view text);

}  // namespace zv
