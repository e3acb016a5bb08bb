/*
 * Turns serial date-times into text in the user's locale, and reads such text and True/False words
 * back. Formatting first splits the serial into a day and whole seconds, so the printed date and
 * time come from one rounding. Parsing cuts the text into words, reads the date word and the time
 * word apart and joins them into one serial. The locale's short date pattern rules both the
 * printed date and the order in which day and month are read. Text that does not fit gives an
 * empty optional.
 */
#include "common/text_forms.h"

#include "common/text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

namespace zv {

namespace {

// The day and the second of the day of a date-time (secondOfDay, the day carried), so -1.25 is
// 29 December 1899 06:00.
struct SplitDateTime {
  // Negative before day 0, while the seconds still count forward from midnight.
  long long days = 0;
  long long seconds = 0;
};

// Serials beyond this lie outside the years 100..9999 the date texts can carry.
constexpr double kMaxSerial = 2958465.0;  // 31 December 9999

// Returns false and leaves out untouched for a NaN, an infinity or a serial too far out; the
// formatters then print the plain number. The test has to come before the cast to long long, which
// is undefined for such values.
bool splitDateTime(DateTime t, SplitDateTime& out) {
  if (!std::isfinite(t) || std::fabs(t) > kMaxSerial + 1) return false;
  long long secs = secondOfDay(t);
  long long days = static_cast<long long>(std::trunc(t));
  // A time that rounds up to midnight belongs to the next day away from zero: 1.999999 becomes day
  // 2 with 0 seconds, and -1.999999 becomes day -2.
  if (secs >= kSecondsPerDay) {
    secs -= kSecondsPerDay;
    days += t < 0 ? -1 : 1;
  }
  out.days = days;
  out.seconds = secs;
  return true;
}

enum class DateOrder { MDY, DMY, YMD };

DateOrder localeDateOrder() {
  // Only the order of the first d, M and y counts: "dd.MM.yyyy" gives DMY, "yyyy-MM-dd" gives YMD,
  // and "M/d/yyyy" or a pattern without these letters gives MDY.
  const std::string& p = textLocale().shortDatePattern;
  size_t d = p.find('d'), m = p.find('M'), y = p.find('y');
  if (y != std::string::npos && (d == std::string::npos || y < d) && (m == std::string::npos || y < m))
    return DateOrder::YMD;
  if (d != std::string::npos && (m == std::string::npos || d < m)) return DateOrder::DMY;
  return DateOrder::MDY;
}

// One date word: three digit fields with one separator ("1/1/00", "2000-01-01", "1.1.2000").
std::optional<Date> parseDateWord(std::string_view w) {
  // The first separator found is the one that splits, so a mixed "1/1-00" yields two fields and is
  // refused.
  char sep = 0;
  for (char c : w)
    if (c == '/' || c == '-' || c == '.') {
      sep = c;
      break;
    }
  if (!sep) return std::nullopt;
  std::array<std::string_view, 3> f;
  size_t n = 0, start = 0;
  // Runs one step past the last character so that the end of the word closes the last field.
  for (size_t i = 0; i <= w.size(); ++i) {
    if (i == w.size() || w[i] == sep) {
      // A fourth field is refused before it could be written past the end of f.
      if (n == 3) return std::nullopt;
      f[n++] = w.substr(start, i - start);
      start = i + 1;
    }
  }
  if (n != 3) return std::nullopt;
  // Refuses empty fields, as in "1//2000", and keeps the numbers small enough for atoi.
  for (auto& s : f)
    if (!allDigits(s) || s.size() > 4) return std::nullopt;
  auto num = [](std::string_view s) { return std::atoi(std::string(s).c_str()); };
  int y, m, d;
  std::string_view ys;
  // A first field of three or four digits can only be a year, so the locale is not asked.
  if (f[0].size() > 2) {
    ys = f[0], m = num(f[1]), d = num(f[2]);
  } else {
    switch (localeDateOrder()) {
      case DateOrder::DMY:
        d = num(f[0]), m = num(f[1]), ys = f[2];
        break;
      case DateOrder::YMD:
        ys = f[0], m = num(f[1]), d = num(f[2]);
        break;
      default:
        m = num(f[0]), d = num(f[1]), ys = f[2];
        break;
    }
  }
  y = num(ys);
  // The number of digits decides, not the value: "00" becomes 2000, but "0099" stays the year 99.
  if (ys.size() <= 2) y = fullYear(y);
  if (!isValidYmd(y, m, d)) return std::nullopt;
  return dateFromYmd(y, m, d);
}

// One time word: h:mm or h:mm:ss, or a bare hour when an AM/PM follows. -1 when not a time.
long long parseTimeWord(std::string_view w, int ampm /* 0 none, 1 AM, 2 PM */) {
  std::array<std::string_view, 3> f;
  size_t n = 0, start = 0;
  for (size_t i = 0; i <= w.size(); ++i) {
    if (i == w.size() || w[i] == ':') {
      if (n == 3) return -1;
      f[n++] = w.substr(start, i - start);
      start = i + 1;
    }
  }
  // A lone number is an hour only with a marker: "4 PM" is a time, "16" is not.
  if (n == 1 && ampm == 0) return -1;
  for (size_t i = 0; i < n; ++i)
    if (!allDigits(f[i]) || f[i].size() > 2) return -1;
  auto num = [](std::string_view s) { return std::atoi(std::string(s).c_str()); };
  int h = num(f[0]);
  int m = n > 1 ? num(f[1]) : 0;
  int s = n > 2 ? num(f[2]) : 0;
  if (m > 59 || s > 59) return -1;
  // On the 12-hour clock 12 AM is hour 0 and 12 PM stays 12, so "4:00" with PM gives 16 * 3600 =
  // 57600 seconds.
  if (ampm != 0) {
    if (h > 12) return -1;
    if (ampm == 1 && h == 12) h = 0;
    if (ampm == 2 && h < 12) h += 12;
  } else if (h > 23) {
    return -1;
  }
  return h * 3600LL + m * 60LL + s;
}

// 0 none, 1 AM, 2 PM, -1 not a marker.
int ampmMarker(std::string_view w) {
  if (equalsIgnoringCase(w, "AM") || equalsIgnoringCase(w, "A")) return 1;
  if (equalsIgnoringCase(w, "PM") || equalsIgnoringCase(w, "P")) return 2;
  return -1;
}

}  // namespace

std::string formatShortDate(Date d) {
  YearMonthDay ymd = ymdFromDate(d);
  const std::string& p = textLocale().shortDatePattern;
  std::string out;
  for (size_t i = 0; i < p.size();) {
    char c = p[i];
    // Each run of one letter is a single field and its length sets the width; a run of three or
    // more d or M still gives the number, not a name.
    size_t run = 1;
    while (i + run < p.size() && p[i + run] == c) ++run;
    if (c == 'd') {
      appendNumber(out, ymd.day, run >= 2 ? 2 : 1);
    } else if (c == 'M') {
      appendNumber(out, ymd.month, run >= 2 ? 2 : 1);
    } else if (c == 'y') {
      if (run <= 2)
        appendNumber(out, ((ymd.year % 100) + 100) % 100, 2);
      else
        appendNumber(out, ymd.year, 4);
    } else {
      out.append(run, c);
    }
    i += run;
  }
  return out;
}

namespace {
std::string timeText(long long seconds) {
  int h = static_cast<int>(seconds / 3600), m = static_cast<int>(seconds / 60 % 60), s = static_cast<int>(seconds % 60);
  std::string out;
  if (textLocale().twelveHourClock) {
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    int h12 = h % 12 == 0 ? 12 : h % 12;
    appendNumber(out, h12, 1);
  } else {
    appendNumber(out, h, 2);
  }
  out += ':';
  appendNumber(out, m, 2);
  out += ':';
  appendNumber(out, s, 2);
  if (textLocale().twelveHourClock) out += h < 12 ? " AM" : " PM";
  return out;
}
}  // namespace

std::string formatTime(DateTime t) {
  SplitDateTime st;
  if (!splitDateTime(t, st)) return formatGeneral(t);
  return timeText(st.seconds);
}

std::string formatDateTime(DateTime t) {
  SplitDateTime st;
  if (!splitDateTime(t, st)) return formatGeneral(t);
  // Tested before the seconds, so the serial 0 prints as midnight and not as an empty text.
  if (st.days == 0) return timeText(st.seconds);
  std::string date = formatShortDate(Date{static_cast<int32_t>(st.days)});
  if (st.seconds == 0) return date;
  return date + " " + timeText(st.seconds);
}

std::optional<bool> parseBool(std::string_view text) {
  std::string_view t = trimmed(text);
  if (equalsIgnoringCase(t, "True")) return true;
  if (equalsIgnoringCase(t, "False")) return false;
  if (auto v = parseDouble(t)) return *v != 0;
  return std::nullopt;
}

std::optional<DateTime> parseDateTime(std::string_view text) {
  // Words: one date ("1/1/00"), one time ("4:00", "4:00:00", or a bare hour before its
  // marker) and an AM/PM marker right after the time (also glued: "4:00PM").
  std::optional<Date> date;
  std::string_view timeWord;
  int ampm = 0;
  bool afterTime = false;  // the previous word was the time
  std::string_view rest = trimmed(text);
  if (rest.empty()) return std::nullopt;
  while (!rest.empty()) {
    size_t end = rest.find_first_of(" \t");
    std::string_view w = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : trimmed(rest.substr(end));
    int marker = ampmMarker(w);
    if (marker > 0) {
      // A marker counts only right after an unmarked time, so "PM 4:00" and "4:00 PM PM" are
      // refused.
      if (!afterTime || ampm != 0) return std::nullopt;
      ampm = marker;
      afterTime = false;
      continue;
    }
    // The digit before the two letters tells a glued marker from a word that merely ends in them.
    if (w.size() > 2 && ampmMarker(w.substr(w.size() - 2)) > 0 &&
        std::isdigit(static_cast<unsigned char>(w[w.size() - 3]))) {
      if (!timeWord.empty()) return std::nullopt;
      ampm = ampmMarker(w.substr(w.size() - 2));
      timeWord = w.substr(0, w.size() - 2);
      afterTime = false;
      continue;
    }
    // Digits alone are taken as an hour for now; parseTimeWord refuses them if no marker followed.
    if (w.find(':') != std::string_view::npos || allDigits(w)) {
      if (!timeWord.empty()) return std::nullopt;
      timeWord = w;
      afterTime = true;
      continue;
    }
    if (date || !timeWord.empty()) return std::nullopt;  // the date comes first, once
    date = parseDateWord(w);
    if (!date) return std::nullopt;
    afterTime = false;
  }
  long long seconds = 0;
  if (!timeWord.empty()) {
    seconds = parseTimeWord(timeWord, ampm);
    if (seconds < 0) return std::nullopt;
  }
  double fraction = static_cast<double>(seconds) / double{kSecondsPerDay};
  if (!date) return fraction;
  double days = static_cast<double>(date->serial);
  // The time adds to the magnitude, as splitDateTime reads it: day -1 at 06:00 is -1 - 0.25 =
  // -1.25, not -0.75.
  return days < 0 ? days - fraction : days + fraction;
}

}  // namespace zv
