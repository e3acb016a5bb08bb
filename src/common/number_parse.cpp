#include "common/number_parse.h"

#include <charconv>
#include <cmath>
#include <system_error>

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

}  // namespace zv
