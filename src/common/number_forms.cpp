#include "common/number_forms.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace zv {

namespace {

TextLocale gLocale;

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

}  // namespace

void appendNumber(std::string& out, long long v, int minDigits) {
  std::string digits = std::to_string(v);
  for (int i = static_cast<int>(digits.size()); i < minDigits; ++i) out += '0';
  out += digits;
}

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

namespace {

// |v| rounded to decimals by its exact decimal digits, half away from zero: the integer digits
// and the decimals. True when the rounded value is below zero.
bool exactRoundedDigits(double v, int decimals, std::string& intPart, std::string& fracPart) {
  exactDigits(v, decimals + 1, intPart, fracPart);
  // The digit after the last kept one decides.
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
  return std::signbit(v) && digits.find_first_not_of('0') != std::string::npos;
}

// The same rounding, the quick way when it can be taken.
bool roundedDigits(double v, int decimals, std::string& intPart, std::string& fracPart) {
  if (fastFixedDigits(v, decimals, intPart, fracPart))
    return std::signbit(v) && (intPart != "0" || fracPart.find_first_not_of('0') != std::string::npos);
  return exactRoundedDigits(v, decimals, intPart, fracPart);
}

}  // namespace

std::string formatFixed(double v, int decimals, bool grouping, bool parentheses) {
  if (!std::isfinite(v)) return nonFiniteText(v);
  decimals = std::clamp(decimals, 0, 100);
  std::string intPart, fracPart;
  const bool negative = roundedDigits(v, decimals, intPart, fracPart);
  return fixedText(intPart, fracPart, negative, grouping, parentheses);
}

std::string text_forms_detail::formatFixedExact(double v, int decimals, bool grouping, bool parentheses) {
  if (!std::isfinite(v)) return nonFiniteText(v);
  decimals = std::clamp(decimals, 0, 100);
  std::string intPart, fracPart;
  const bool negative = exactRoundedDigits(v, decimals, intPart, fracPart);
  return fixedText(intPart, fracPart, negative, grouping, parentheses);
}

std::string formatSignificant(double v, int digits) {
  if (!std::isfinite(v) || v == 0) return formatGeneral(v);
  const int decimals = digits - 1 - static_cast<int>(std::floor(std::log10(std::abs(v))));
  return formatFixed(v, std::clamp(decimals, 0, 15), false, false);
}

std::string formatMoney(double v) { return formatFixed(v, 2, true, true) + "$"; }

std::string csvMoney(double v) {
  if (!std::isfinite(v)) return {};  // no amount: an empty field
  std::string intPart, fracPart;
  const bool negative = roundedDigits(v, 2, intPart, fracPart);
  return (negative ? "-" : "") + intPart + "." + fracPart;
}

double roundedCents(double v) {
  if (!std::isfinite(v)) return v;
  const std::string text = csvMoney(v);
  double cents = 0;
  std::from_chars(text.data(), text.data() + text.size(), cents);
  return cents;
}

std::string invariantNumber(double value) {
  char buffer[64];  // room for any double in 15 digits
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  return std::string(buffer, result.ptr);
}

void appendPlainDecimal(std::string& out, double value, int decimals) {
  char buffer[512];  // the longest positional double, 309 digits, and its decimals
  const auto r = decimals < 0 ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
                              : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                                              std::min(decimals, 100));
  if (r.ec != std::errc()) return;
  const char* end = r.ptr;
  if (decimals > 0) {
    while (end[-1] == '0') --end;
    if (end[-1] == '.') --end;
  }
  out.append(buffer, static_cast<size_t>(end - buffer));
}

void appendWholeNumber(std::string& out, int64_t value) {
  char buffer[24];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, r.ptr);
}

std::string csvNumber(double v) {
  std::string s = invariantNumber(v);
  return s == "-0" ? "0" : s;
}

}  // namespace zv
