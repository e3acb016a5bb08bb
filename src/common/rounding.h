// N(v): the rounding every part of the system uses for "nearest whole number".
#pragma once
#include <cmath>
#include <cstdint>

namespace zv {

// Nearest whole number, halves to the even neighbour.
inline double roundHalfEven(double v) { return std::nearbyint(v); }  // default FE_TONEAREST

// N(v) as an integer; values beyond the int range are clamped so drawing never overflows.
inline int N(double v) {
  if (!(v == v)) return 0;  // NaN
  double r = std::nearbyint(v);
  if (r > 2147483647.0) return 2147483647;
  if (r < -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(r);
}

// N(v) as a 64-bit integer, for scales of volumes beyond the int range; clamped to int64.
inline int64_t N64(double v) {
  if (!(v == v)) return 0;  // NaN
  double r = std::nearbyint(v);
  if (r >= 9223372036854775807.0) return INT64_MAX;  // the double is 2^63
  if (r < -9223372036854775808.0) return INT64_MIN;
  return static_cast<int64_t>(r);
}

}  // namespace zv
