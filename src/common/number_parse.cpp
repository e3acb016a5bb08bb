#include "common/number_parse.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

#include "common/number_forms.h"
#include "common/text.h"

namespace zv {

namespace number_detail {

namespace {

constexpr int kMaxFastDigits = 15;  // any 15-digit integer is exact in a double
constexpr int kMaxFastFraction = 22;

inline bool isDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

const char* fieldEnd(const char* p, const char* last, char delimiter) {
  if (p == last) return last;
  const void* hit = std::memchr(p, delimiter, static_cast<size_t>(last - p));
  return hit ? static_cast<const char*>(hit) : last;
}

// from_chars over the whole field, the general (and rare) case.
const char* slowDecimal(const char* first, const char* last, char delimiter, double& value) {
  const char* end = fieldEnd(first, last, delimiter);
  const char* p = first;
  if (p != end && *p == '+') {
    ++p;
    if (p != end && (*p == '-' || *p == '+')) return nullptr;
  }
  double v = 0;
  auto [ptr, ec] = std::from_chars(p, end, v, std::chars_format::general);
  if (ec != std::errc() || ptr != end || !std::isfinite(v)) return nullptr;
  value = v;
  return end;
}

}  // namespace

const char* decimalByBytes(const char* first, const char* p, const char* last, char delimiter, bool negative,
                           double& value) {
  uint64_t mantissa = 0;
  int significant = 0;
  int digits = 0;
  while (p != last && isDigit(*p)) {
    mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    significant += mantissa != 0;
    ++digits;
    ++p;
    if (significant > kMaxFastDigits) return slowDecimal(first, last, delimiter, value);
  }
  int fraction = 0;
  if (p != last && *p == '.') {
    ++p;
    while (p != last && isDigit(*p)) {
      mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
      significant += mantissa != 0;
      ++fraction;
      ++p;
      if (significant > kMaxFastDigits) return slowDecimal(first, last, delimiter, value);
    }
  }
  if (fraction > kMaxFastFraction || digits + fraction == 0 || (p != last && *p != delimiter))
    return slowDecimal(first, last, delimiter, value);
  double v = static_cast<double>(mantissa) / kExactPow10[fraction];
  value = negative ? -v : v;
  return p;
}

}  // namespace number_detail

bool parseDecimal(std::string_view text, double& value) {
  const char* last = text.data() + text.size();
  double v = 0;
  // No delimiter can stop a whole-text parse early: a field end before last means failure.
  const char* end = parseDecimalField(text.data(), last, ',', v);
  if (end == nullptr || end != last) return false;  // an empty text may have no data at all
  value = v;
  return true;
}

bool parseInt64(std::string_view text, int64_t& value) {
  const char* last = text.data() + text.size();
  int64_t v = 0;
  const char* end = parseInt64Field(text.data(), last, ',', v);
  if (end == nullptr || end != last) return false;
  value = v;
  return true;
}

namespace {

// A written number taken apart: its sign, its digits without marks (the fraction's after
// wholeDigits of them) and a K, M or B after them.
struct WrittenNumber {
  bool negative = false;
  std::string digits;
  size_t wholeDigits = 0;
  char multiplier = 0;
  int exponent = 0;  // of the scientific form ("7.92E+07")
};

// Blanks as some programs group digits: space, no-break space, narrow no-break space.
size_t blankGroupMark(std::string_view s, size_t p) {
  if (s[p] == ' ') return 1;
  if (s.compare(p, 2, "\xC2\xA0") == 0) return 2;
  if (s.compare(p, 3, "\xE2\x80\xAF") == 0) return 3;
  return 0;
}

std::string_view unwrapped(std::string_view s) {
  s = trimmed(s, " \t");
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = trimmed(s.substr(1, s.size() - 2), " \t");
  return s;
}

// An exponent at p ("E+07", "e3"), of at most two digits; advances p.
bool readExponent(std::string_view s, size_t& p, int& exponent) {
  size_t q = p;
  if (q >= s.size() || (s[q] != 'E' && s[q] != 'e')) return false;
  ++q;
  const bool negative = q < s.size() && s[q] == '-';
  if (q < s.size() && (s[q] == '-' || s[q] == '+')) ++q;
  int value = 0, digits = 0;
  while (q < s.size() && number_detail::isDigit(s[q]) && digits < 3) value = value * 10 + (s[q++] - '0'), ++digits;
  if (digits == 0 || digits > 2) return false;
  exponent = negative ? -value : value;
  p = q;
  return true;
}

std::optional<WrittenNumber> writtenNumber(std::string_view s, char decimalMark, bool multiplier) {
  s = unwrapped(s);
  WrittenNumber n;
  size_t p = 0;
  bool sign = false, dollar = false;
  for (; p < s.size(); ++p) {
    if ((s[p] == '-' || s[p] == '+') && !sign) {
      sign = true;
      n.negative = s[p] == '-';
    } else if (s[p] == '$' && !dollar) {
      dollar = true;
    } else {
      break;
    }
  }
  const char groupMark = decimalMark == '.' ? ',' : '.';
  size_t group = 0;  // digits since the last group mark
  bool grouped = false, fraction = false;
  std::string_view usedMark;
  while (p < s.size()) {
    const char c = s[p];
    if (number_detail::isDigit(c)) {
      n.digits.push_back(c);
      ++group;
      ++p;
      continue;
    }
    const size_t blank = blankGroupMark(s, p);
    const std::string_view mark = blank ? s.substr(p, blank) : s.substr(p, 1);
    if (!fraction && (c == groupMark || blank) && n.digits.size() > 0) {
      // Groups of three after a first group of one to three digits, one mark throughout; no
      // first group starts with 0 ("0,182" is no 182).
      if ((grouped ? group != 3 : group > 3) || (grouped && mark != usedMark)) return std::nullopt;
      if (!grouped && n.digits[n.digits.size() - group] == '0') return std::nullopt;
      if (p + mark.size() >= s.size() || !number_detail::isDigit(s[p + mark.size()])) {
        if (!blank) return std::nullopt;
        break;  // a blank before a multiplier
      }
      grouped = true;
      usedMark = mark;
      group = 0;
      p += mark.size();
      continue;
    }
    if (c == decimalMark && !fraction) {
      if (grouped && group != 3) return std::nullopt;
      fraction = true;
      n.wholeDigits = n.digits.size();
      ++p;
      continue;
    }
    break;
  }
  if (grouped && !fraction && group != 3) return std::nullopt;
  if (!fraction) n.wholeDigits = n.digits.size();
  if (n.digits.empty()) return std::nullopt;
  // Spreadsheets write large whole numbers so.
  if (multiplier && !grouped && readExponent(s, p, n.exponent)) return p == s.size() ? std::optional(n) : std::nullopt;
  while (p < s.size() && s[p] == ' ') ++p;
  if (multiplier && p < s.size()) {
    const char m = static_cast<char>(s[p] & ~0x20);
    if (m == 'K' || m == 'M' || m == 'B') {
      n.multiplier = m;
      ++p;
    }
  }
  if (p != s.size()) return std::nullopt;
  return n;
}

}  // namespace

std::optional<double> parseWrittenDecimal(std::string_view text, char decimalMark) {
  const auto n = writtenNumber(text, decimalMark, false);
  if (!n) return std::nullopt;
  std::string plain = n->negative ? "-" : "";
  plain.append(n->digits, 0, n->wholeDigits);
  if (n->wholeDigits == 0) plain += '0';
  if (n->wholeDigits < n->digits.size()) plain.append(".").append(n->digits, n->wholeDigits);
  double v = 0;
  if (!parseDecimal(plain, v)) return std::nullopt;
  return v;
}

std::optional<int64_t> parseWrittenWholeNumber(std::string_view text, char decimalMark) {
  const auto n = writtenNumber(text, decimalMark, true);
  if (!n) return std::nullopt;
  const int scale = (n->multiplier == 'K' ? 3 : n->multiplier == 'M' ? 6 : n->multiplier == 'B' ? 9 : 0) + n->exponent;
  // The digits that make the whole value; any further digit of the fraction must be 0.
  const size_t wholeEnd = static_cast<size_t>(std::max(0, static_cast<int>(n->wholeDigits) + scale));
  for (size_t k = wholeEnd; k < n->digits.size(); ++k)
    if (n->digits[k] != '0') return std::nullopt;
  uint64_t v = 0;
  for (size_t k = 0; k < wholeEnd; ++k) {
    const unsigned digit = k < n->digits.size() ? static_cast<unsigned>(n->digits[k] - '0') : 0;
    if (v > (static_cast<uint64_t>(INT64_MAX) - digit) / 10) return std::nullopt;
    v = v * 10 + digit;
  }
  return n->negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
}

std::optional<char> decimalMarkShown(std::string_view text) {
  text = unwrapped(text);
  const size_t point = text.rfind('.'), comma = text.rfind(',');
  if (point != std::string_view::npos && comma != std::string_view::npos) return point > comma ? '.' : ',';
  const size_t at = point != std::string_view::npos ? point : comma;
  if (at == std::string_view::npos) return std::nullopt;
  const char mark = text[at], other = mark == '.' ? ',' : '.';
  // Twice the same mark: digit groups, so the decimal mark is the other one.
  if (text.find(mark) != at) return other;
  // No digit group starts with a lone 0: "0.182" and "$0,5" show their decimal mark.
  const std::string_view whole = trimmed(text.substr(0, at), "+-$ ");
  if (whole == "0") return mark;
  size_t digits = 0;
  while (at + 1 + digits < text.size() && number_detail::isDigit(text[at + 1 + digits])) ++digits;
  return digits == 3 ? std::nullopt : std::optional<char>(mark);
}

std::optional<double> parseDouble(std::string_view text) {
  text = trimmed(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::string s(text);
  const char point = textLocale().decimalSeparator;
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

}  // namespace zv
