#include "common/number_parse.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

namespace zv {

namespace {

// Every power of ten up to 10^22 is exact in a double.
constexpr double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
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

const char* parseDecimalField(const char* first, const char* last, char delimiter, double& value) {
  // Fast path: [sign] digits [. digits] with at most 15 significant digits and 22 decimals.
  // mantissa / 10^k is then one correctly rounded division of two exact doubles, which is
  // the correctly rounded value of the text, the same double from_chars gives.
  const char* p = first;
  bool negative = false;
  if (p != last && (*p == '-' || *p == '+')) {
    negative = *p == '-';
    ++p;
  }
  uint64_t mantissa = 0;
  int significant = 0;
  int digits = 0;
  while (p != last && isDigit(*p)) {
    mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    significant += mantissa != 0;
    ++digits;
    ++p;
  }
  int fraction = 0;
  if (p != last && *p == '.') {
    ++p;
    while (p != last && isDigit(*p)) {
      mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
      significant += mantissa != 0;
      ++fraction;
      ++p;
      if (significant > kMaxFastDigits) break;
    }
  }
  if (significant > kMaxFastDigits || fraction > kMaxFastFraction || digits + fraction == 0 ||
      (p != last && *p != delimiter))
    return slowDecimal(first, last, delimiter, value);
  double v = static_cast<double>(mantissa) / kExactPow10[fraction];
  value = negative ? -v : v;
  return p;
}

const char* parseInt32Field(const char* first, const char* last, char delimiter, int32_t& value) {
  const char* p = first;
  bool negative = false;
  if (p != last && (*p == '-' || *p == '+')) {
    negative = *p == '-';
    ++p;
  }
  const char* digitsStart = p;
  uint64_t v = 0;
  const uint64_t limit = negative ? 2147483648ull : 2147483647ull;
  while (p != last && isDigit(*p)) {
    v = v * 10 + static_cast<unsigned>(*p - '0');
    if (v > limit) return nullptr;
    ++p;
  }
  if (p == digitsStart || (p != last && *p != delimiter)) return nullptr;
  value = negative ? static_cast<int32_t>(-static_cast<int64_t>(v)) : static_cast<int32_t>(v);
  return p;
}

bool parseDecimal(std::string_view text, double& value) {
  const char* last = text.data() + text.size();
  double v = 0;
  // No delimiter can stop a whole-text parse early: a field end before last means failure.
  const char* end = parseDecimalField(text.data(), last, ',', v);
  if (end != last) return false;
  value = v;
  return true;
}

bool parseInt32(std::string_view text, int32_t& value) {
  const char* last = text.data() + text.size();
  int32_t v = 0;
  const char* end = parseInt32Field(text.data(), last, ',', v);
  if (end != last) return false;
  value = v;
  return true;
}

}  // namespace zv
