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

TextLocale gLocale;

bool allDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The day and the second of the day of a date-time (secondOfDay, the day carried), so -1.25 is
// 29 December 1899 06:00.
struct SplitDateTime {
  long long days = 0;
  long long seconds = 0;
};

// Serials beyond this lie outside the years 100..9999 the date texts can carry.
constexpr double kMaxSerial = 2958465.0;  // 31 December 9999

bool splitDateTime(DateTime t, SplitDateTime& out) {
  if (!std::isfinite(t) || std::fabs(t) > kMaxSerial + 1) return false;
  long long secs = secondOfDay(t);
  long long days = static_cast<long long>(std::trunc(t));
  if (secs >= kSecondsPerDay) {
    secs -= kSecondsPerDay;
    days += t < 0 ? -1 : 1;
  }
  out.days = days;
  out.seconds = secs;
  return true;
}

void appendNumber(std::string& out, long long v, int minDigits) {
  std::string digits = std::to_string(v);
  for (int i = static_cast<int>(digits.size()); i < minDigits; ++i) out += '0';
  out += digits;
}

// Exact decimal expansion of |v| with at least `decimals` fraction digits: integer digits,
// then fraction digits (no point).
void exactDigits(double v, int decimals, std::string& intPart, std::string& fracPart) {
  int exp = 0;
  std::frexp(v, &exp);
  // A double is m * 2^(exp-53); its expansion ends after at most 53 - exp fraction digits.
  int needed = std::min(1074, std::max(0, 53 - exp));
  int precision = std::max(needed, decimals);
  std::vector<char> buf(static_cast<size_t>(precision) + 330);
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(v), std::chars_format::fixed, precision);
  std::string_view text(buf.data(), static_cast<size_t>(res.ptr - buf.data()));
  size_t point = text.find('.');
  if (point == std::string_view::npos) {
    intPart.assign(text);
    fracPart.clear();
  } else {
    intPart.assign(text.substr(0, point));
    fracPart.assign(text.substr(point + 1));
  }
}

void groupDigits(std::string& intPart, char separator) {
  if (separator == '\0' || intPart.size() <= 3) return;
  std::string grouped;
  size_t lead = intPart.size() % 3;
  if (lead == 0) lead = 3;
  grouped.append(intPart, 0, lead);
  for (size_t i = lead; i < intPart.size(); i += 3) {
    grouped += separator;
    grouped.append(intPart, i, 3);
  }
  intPart = std::move(grouped);
}

std::string nonFiniteText(double v) {
  if (std::isnan(v)) return "NaN";
  return v < 0 ? "-Infinity" : "Infinity";
}

enum class DateOrder { MDY, DMY, YMD };

DateOrder localeDateOrder() {
  const std::string& p = gLocale.shortDatePattern;
  size_t d = p.find('d'), m = p.find('M'), y = p.find('y');
  if (y != std::string::npos && (d == std::string::npos || y < d) && (m == std::string::npos || y < m))
    return DateOrder::YMD;
  if (d != std::string::npos && (m == std::string::npos || d < m)) return DateOrder::DMY;
  return DateOrder::MDY;
}

// One date word: three digit fields with one separator ("1/1/00", "2000-01-01", "1.1.2000").
std::optional<Date> parseDateWord(std::string_view w) {
  char sep = 0;
  for (char c : w)
    if (c == '/' || c == '-' || c == '.') {
      sep = c;
      break;
    }
  if (!sep) return std::nullopt;
  std::array<std::string_view, 3> f;
  size_t n = 0, start = 0;
  for (size_t i = 0; i <= w.size(); ++i) {
    if (i == w.size() || w[i] == sep) {
      if (n == 3) return std::nullopt;
      f[n++] = w.substr(start, i - start);
      start = i + 1;
    }
  }
  if (n != 3) return std::nullopt;
  for (auto& s : f)
    if (!allDigits(s) || s.size() > 4) return std::nullopt;
  auto num = [](std::string_view s) { return std::atoi(std::string(s).c_str()); };
  int y, m, d;
  std::string_view ys;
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
  if (n == 1 && ampm == 0) return -1;
  for (size_t i = 0; i < n; ++i)
    if (!allDigits(f[i]) || f[i].size() > 2) return -1;
  auto num = [](std::string_view s) { return std::atoi(std::string(s).c_str()); };
  int h = num(f[0]);
  int m = n > 1 ? num(f[1]) : 0;
  int s = n > 2 ? num(f[2]) : 0;
  if (m > 59 || s > 59) return -1;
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

const TextLocale& textLocale() { return gLocale; }
void setTextLocale(const TextLocale& locale) { gLocale = locale; }

std::string formatGeneral(double v) {
  if (!std::isfinite(v)) return nonFiniteText(v);
  if (v == 0) return "0";
  // 15 significant digits, correctly rounded: d.dddddddddddddde±x.
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
  std::string_view text(buf, static_cast<size_t>(res.ptr - buf));
  bool negative = text.front() == '-';
  if (negative) text.remove_prefix(1);
  size_t e = text.find('e');
  int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
  std::string digits;
  for (char c : text.substr(0, e))
    if (c != '.') digits += c;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  const char point = gLocale.decimalSeparator;
  std::string out = negative ? "-" : "";
  if (exponent >= 15 || exponent < -10) {
    out += digits[0];
    if (digits.size() > 1) {
      out += point;
      out.append(digits, 1);
    }
    out += exponent < 0 ? "E-" : "E+";
    appendNumber(out, std::abs(exponent), 2);
  } else if (exponent >= 0) {
    size_t intDigits = static_cast<size_t>(exponent) + 1;
    if (digits.size() <= intDigits) {
      out += digits;
      out.append(intDigits - digits.size(), '0');
    } else {
      out.append(digits, 0, intDigits);
      out += point;
      out.append(digits, intDigits);
    }
  } else {
    out += '0';
    out += point;
    out.append(static_cast<size_t>(-exponent - 1), '0');
    out += digits;
  }
  return out;
}

std::string formatGeneral(long long v) { return std::to_string(v); }

namespace {

// The integer part and decimals of the same rounding as formatFixed's exact digits, when the
// product |v| * 10^decimals is exact in long double (64-bit mantissa: 53 bits times at most 10).
bool fastFixedDigits(double v, int decimals, std::string& intPart, std::string& fracPart) {
  if constexpr (std::numeric_limits<long double>::digits < 64) return false;
  static constexpr long long kScale[] = {1, 10, 100, 1000};
  if (decimals < 0 || decimals > 3 || !(std::fabs(v) < 1e15)) return false;
  const long long scale = kScale[decimals];
  const long double scaled = std::fabs(static_cast<long double>(v)) * scale;  // exact
  const long double whole = std::floor(scaled);
  long long n = static_cast<long long>(whole);
  if (scaled - whole >= 0.5L) ++n;  // half away from zero on the exact value
  intPart = std::to_string(n / scale);
  fracPart.clear();
  if (decimals > 0) {
    const std::string frac = std::to_string(n % scale);
    fracPart.assign(static_cast<size_t>(decimals) - frac.size(), '0');
    fracPart += frac;
  }
  return true;
}

// The rounded digits laid out: grouped, the decimals after the separator, a negative value in
// parentheses or after a minus.
std::string fixedText(std::string& intPart, const std::string& fracPart, bool negative, bool grouping,
                      bool parentheses) {
  if (grouping) groupDigits(intPart, gLocale.groupSeparator);
  std::string body = intPart;
  if (!fracPart.empty()) {
    body += gLocale.decimalSeparator;
    body += fracPart;
  }
  if (!negative) return body;
  return parentheses ? "(" + body + ")" : "-" + body;
}

}  // namespace

std::string formatFixed(double v, int decimals, bool grouping, bool parentheses) {
  if (!std::isfinite(v)) return nonFiniteText(v);
  decimals = std::clamp(decimals, 0, 100);
  std::string intPart, fracPart;
  if (fastFixedDigits(v, decimals, intPart, fracPart)) {
    const bool negative = std::signbit(v) && (intPart != "0" || fracPart.find_first_not_of('0') != std::string::npos);
    return fixedText(intPart, fracPart, negative, grouping, parentheses);
  }
  return text_forms_detail::formatFixedExact(v, decimals, grouping, parentheses);
}

std::string text_forms_detail::formatFixedExact(double v, int decimals, bool grouping, bool parentheses) {
  if (!std::isfinite(v)) return nonFiniteText(v);
  decimals = std::clamp(decimals, 0, 100);
  std::string intPart, fracPart;
  exactDigits(v, decimals + 1, intPart, fracPart);
  // Half away from zero on the exact value: the digit after the last kept one decides.
  bool roundUp = fracPart[static_cast<size_t>(decimals)] >= '5';
  std::string digits = intPart + fracPart.substr(0, static_cast<size_t>(decimals));
  if (roundUp) {
    size_t i = digits.size();
    while (i > 0) {
      --i;
      if (digits[i] == '9') {
        digits[i] = '0';
      } else {
        ++digits[i];
        break;
      }
      if (i == 0) digits.insert(digits.begin(), '1');
    }
  }
  size_t intLen = digits.size() - static_cast<size_t>(decimals);
  intPart = digits.substr(0, intLen);
  fracPart = digits.substr(intLen);
  const bool negative = std::signbit(v) && digits.find_first_not_of('0') != std::string::npos;
  return fixedText(intPart, fracPart, negative, grouping, parentheses);
}

std::string formatSignificant(double v, int digits) {
  if (!std::isfinite(v) || v == 0) return formatGeneral(v);
  const int decimals = digits - 1 - static_cast<int>(std::floor(std::log10(std::abs(v))));
  return formatFixed(v, std::clamp(decimals, 0, 15), false, false);
}

std::string formatMoney(double v) { return formatFixed(v, 2, true, true) + "$"; }

std::string formatShortDate(Date d) {
  YearMonthDay ymd = ymdFromDate(d);
  const std::string& p = gLocale.shortDatePattern;
  std::string out;
  for (size_t i = 0; i < p.size();) {
    char c = p[i];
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
  if (gLocale.twelveHourClock) {
    int h12 = h % 12 == 0 ? 12 : h % 12;
    appendNumber(out, h12, 1);
  } else {
    appendNumber(out, h, 2);
  }
  out += ':';
  appendNumber(out, m, 2);
  out += ':';
  appendNumber(out, s, 2);
  if (gLocale.twelveHourClock) out += h < 12 ? " AM" : " PM";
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
  if (st.days == 0) return timeText(st.seconds);
  std::string date = formatShortDate(Date{static_cast<int32_t>(st.days)});
  if (st.seconds == 0) return date;
  return date + " " + timeText(st.seconds);
}

std::optional<double> parseDouble(std::string_view text) {
  text = trimmed(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::string s(text);
  const char point = gLocale.decimalSeparator;
  for (char& c : s) {
    if (c == point) {
      c = '.';
    } else if (c == '.') {
      return std::nullopt;  // '.' is not this locale's decimal separator
    }
  }
  size_t first = (!s.empty() && s[0] == '-') ? 1 : 0;
  if (first >= s.size() || !(std::isdigit(static_cast<unsigned char>(s[first])) || s[first] == '.'))
    return std::nullopt;  // no "inf", "nan", "--1"
  double v = 0;
  auto res = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

namespace {

// Sign and digits of a whole number without the blanks around it, or nothing.
std::optional<std::pair<bool, std::string_view>> wholeNumberParts(std::string_view text) {
  text = trimmed(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (!allDigits(text)) return std::nullopt;
  while (text.size() > 1 && text.front() == '0') text.remove_prefix(1);
  return std::pair{negative, text};
}

std::optional<int> parseWhole(std::string_view text, long long min, long long max) {
  const auto parts = wholeNumberParts(text);
  if (!parts || parts->second.size() > 10) return std::nullopt;
  long long v = 0;
  for (char c : parts->second) v = v * 10 + (c - '0');
  if (parts->first) v = -v;
  if (v < min || v > max) return std::nullopt;
  return static_cast<int>(v);
}

}  // namespace

std::optional<int> parseInt16(std::string_view text) { return parseWhole(text, -32768, 32767); }

std::optional<int> parseInt32(std::string_view text) {
  return parseWhole(text, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

bool looksWhole(std::string_view text) { return wholeNumberParts(text).has_value(); }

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
      if (!afterTime || ampm != 0) return std::nullopt;
      ampm = marker;
      afterTime = false;
      continue;
    }
    if (w.size() > 2 && ampmMarker(w.substr(w.size() - 2)) > 0 &&
        std::isdigit(static_cast<unsigned char>(w[w.size() - 3]))) {
      if (!timeWord.empty()) return std::nullopt;
      ampm = ampmMarker(w.substr(w.size() - 2));
      timeWord = w.substr(0, w.size() - 2);
      afterTime = false;
      continue;
    }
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
  return days < 0 ? days - fraction : days + fraction;
}

}  // namespace zv
