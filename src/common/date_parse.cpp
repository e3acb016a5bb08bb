#include <cctype>

#include "common/date.h"
#include "common/text.h"

namespace zv {

int fullYear(int twoDigits) { return twoDigits + (twoDigits < 30 ? 2000 : 1900); }

namespace {

inline bool isDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// One to maxDigits digits at p; advances p.
bool readNumber(std::string_view s, size_t& p, size_t minDigits, size_t maxDigits, int& value) {
  size_t start = p;
  int v = 0;
  while (p < s.size() && isDigit(s[p]) && p - start < maxDigits) v = v * 10 + (s[p++] - '0');
  if (p - start < minDigits || (p < s.size() && isDigit(s[p]))) return false;
  value = v;
  return true;
}

bool expect(std::string_view s, size_t& p, char c) {
  if (p >= s.size() || s[p] != c) return false;
  ++p;
  return true;
}

// A year of two or four digits at p, running to the end of the text.
bool readYear(std::string_view s, size_t& p, int& year) {
  size_t start = p;
  if (!readNumber(s, p, 2, 4, year) || p != s.size()) return false;
  size_t digits = p - start;
  if (digits == 2) {
    year = fullYear(year);
  } else if (digits != 4) {
    return false;
  }
  return true;
}

constexpr std::string_view kMonthNames[] = {"january", "february", "march",     "april",   "may",      "june",
                                            "july",    "august",   "september", "october", "november", "december"};

// The first length letters at p name a month (any case): its number, else 0.
int monthNamed(std::string_view s, size_t p, size_t length) {
  for (int m = 0; m < 12; ++m) {
    const std::string_view name = kMonthNames[m];
    if (length > name.size()) continue;
    bool same = true;
    for (size_t k = 0; k < length && same; ++k) same = lowerChar(s[p + k]) == name[k];
    if (same) return m + 1;
  }
  return 0;
}

std::optional<Date> make(int year, int month, int day) {
  if (!isValidYmd(year, month, day)) return std::nullopt;
  return dateFromYmd(year, month, day);
}

// A whole month name or its first three letters or more, in any case, at p; advances p.
int monthFromWord(std::string_view s, size_t& p) {
  size_t end = p;
  while (end < s.size() && std::isalpha(static_cast<unsigned char>(s[end]))) ++end;
  if (end - p < 3) return 0;
  const int month = monthNamed(s, p, end - p);
  if (month != 0) p = end;
  return month;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

void skipBlanks(std::string_view s, size_t& p) {
  while (p < s.size() && isBlank(s[p])) ++p;
}

// A time of day from p to the end: h:mm, h:mm:ss or h:mm:ss.fff, then an optional AM/PM, "Z"
// or offset from UTC ("+02:00", "-0400").
bool isTimeOfDay(std::string_view s, size_t p) {
  int hour = 0, minute = 0, second = 0;
  if (!readNumber(s, p, 1, 2, hour) || !expect(s, p, ':') || !readNumber(s, p, 2, 2, minute) || hour > 23 ||
      minute > 59)
    return false;
  if (p < s.size() && s[p] == ':') {
    ++p;
    if (!readNumber(s, p, 2, 2, second) || second > 60) return false;
    if (p < s.size() && s[p] == '.') {
      ++p;
      const size_t digits = p;
      while (p < s.size() && isDigit(s[p])) ++p;
      if (p == digits) return false;
    }
  }
  skipBlanks(s, p);
  if (p + 2 <= s.size() && (lowerChar(s[p]) == 'a' || lowerChar(s[p]) == 'p') && lowerChar(s[p + 1]) == 'm') {
    if (hour > 12) return false;
    p += 2;
  } else if (p < s.size() && (s[p] == 'Z' || s[p] == 'z')) {
    ++p;
  } else if (p < s.size() && (s[p] == '+' || s[p] == '-')) {
    int offset = 0;
    ++p;
    if (!readNumber(s, p, 2, 2, offset)) return false;
    if (p < s.size() && s[p] == ':') ++p;
    if (p < s.size() && !readNumber(s, p, 2, 2, offset)) return false;
  }
  return p == s.size();
}

// A date of numbers at the start of s: year first ("2018-05-11", and when wide "2018/5/11",
// "2018.05.11" and "20180511") or the year last ("5/11/2018", and when wide "5.11.2018" and "5-11-2018"). end
// receives where the date ends.
std::optional<Date> numericDate(std::string_view s, DayMonthOrder order, bool wide, size_t& end) {
  size_t p = 0;
  int first = 0;
  if (!readNumber(s, p, 1, 8, first)) return std::nullopt;
  if (p == 8) {
    if (!wide) return std::nullopt;
    end = p;
    return make(first / 10000, first / 100 % 100, first % 100);
  }
  if (p == 4) {
    if (p >= s.size() || (s[p] != '-' && (!wide || (s[p] != '/' && s[p] != '.')))) return std::nullopt;
    const char sep = s[p++];
    int month = 0, day = 0;
    if (!readNumber(s, p, 1, 2, month) || !expect(s, p, sep) || !readNumber(s, p, 1, 2, day)) return std::nullopt;
    end = p;
    return make(first, month, day);
  }
  if (p > 2 || p >= s.size() || (s[p] != '/' && (!wide || (s[p] != '.' && s[p] != '-')))) return std::nullopt;
  const char sep = s[p++];
  int second = 0, year = 0;
  if (!readNumber(s, p, 1, 2, second) || !expect(s, p, sep)) return std::nullopt;
  const size_t yearStart = p;
  if (!readNumber(s, p, 2, 4, year) || (p - yearStart != 2 && p - yearStart != 4)) return std::nullopt;
  if (p - yearStart == 2) year = fullYear(year);
  end = p;
  return order == DayMonthOrder::MonthFirst ? make(year, first, second) : make(year, second, first);
}

// "11-May-18" and "11-May-2018", filling s (not empty); when wide also "11 May 2018",
// "May 11, 2018", "May 11 2018" and month names of three letters or more.
std::optional<Date> namedMonthDate(std::string_view s, bool wide) {
  size_t p = 0;
  int day = 0, month = 0, year = 0;
  if (isDigit(s[0])) {
    if (!readNumber(s, p, 1, 2, day) || p >= s.size()) return std::nullopt;
    const char sep = s[p];
    if (sep != '-' && (!wide || !isBlank(sep))) return std::nullopt;
    const size_t name = ++p;
    if ((month = monthFromWord(s, p)) == 0 || (!wide && p - name != 3) || p >= s.size() || s[p] != sep)
      return std::nullopt;
    ++p;
  } else {
    if (!wide || (month = monthFromWord(s, p)) == 0) return std::nullopt;
    if (p < s.size() && s[p] == '.') ++p;
    skipBlanks(s, p);
    if (!readNumber(s, p, 1, 2, day)) return std::nullopt;
    if (p < s.size() && s[p] == ',') ++p;
    skipBlanks(s, p);
  }
  if (!readYear(s, p, year)) return std::nullopt;
  return make(year, month, day);
}

// The one reading of date text. Narrow: the forms of the price files (yyyy-m-d, M/d/yy(yy),
// d-Mon-yy(yy)) and nothing around them. Wide: the forms users bring (date.h), blanks around
// and a time of day after.
std::optional<Date> dateOf(std::string_view s, DayMonthOrder order, bool wide) {
  if (wide) s = trimmed(s);
  if (s.empty()) return std::nullopt;
  // A month name first, or after the day ("11-May-2018", "11 May 2018").
  size_t q = 0;
  while (q < s.size() && isDigit(s[q])) ++q;
  if (q == 0 || (q + 1 < s.size() && (s[q] == '-' || (wide && isBlank(s[q]))) &&
                 std::isalpha(static_cast<unsigned char>(s[q + 1]))))
    return namedMonthDate(s, wide);
  size_t end = 0;
  const auto date = numericDate(s, order, wide, end);
  if (!date || end == s.size()) return date;
  // A time of day after the date.
  if (!wide || (s[end] != 'T' && s[end] != 't' && !isBlank(s[end]))) return std::nullopt;
  size_t p = end + 1;
  skipBlanks(s, p);
  return isTimeOfDay(s, p) ? date : std::nullopt;
}

}  // namespace

std::optional<LeadingDateNumbers> leadingDateNumbers(std::string_view s) {
  s = trimmed(s);
  size_t p = 0, end = 0;
  LeadingDateNumbers n;
  if (!readNumber(s, p, 1, 2, n.first) || p >= s.size() || (s[p] != '/' && s[p] != '.' && s[p] != '-'))
    return std::nullopt;
  ++p;
  if (!readNumber(s, p, 1, 2, n.second)) return std::nullopt;
  if (!numericDate(s, DayMonthOrder::MonthFirst, true, end) && !numericDate(s, DayMonthOrder::DayFirst, true, end))
    return std::nullopt;
  return n;
}

std::optional<Date> parseImportedDate(std::string_view s, DayMonthOrder order) { return dateOf(s, order, true); }

std::optional<Date> parseIsoDate(std::string_view s) {
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
  for (size_t k : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
    if (!isDigit(s[k])) return std::nullopt;
  const int year = (s[0] - '0') * 1000 + (s[1] - '0') * 100 + (s[2] - '0') * 10 + (s[3] - '0');
  const int month = (s[5] - '0') * 10 + (s[6] - '0');
  const int day = (s[8] - '0') * 10 + (s[9] - '0');
  return make(year, month, day);
}

std::optional<Date> parseDate(std::string_view s) {
  // yyyy-mm-dd, the form every writer of price files uses: checked first and directly.
  if (s.size() == 10 && s[4] == '-' && s[7] == '-')
    if (auto date = parseIsoDate(s)) return date;
  return dateOf(s, DayMonthOrder::MonthFirst, false);
}

}  // namespace zv
