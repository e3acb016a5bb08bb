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

}  // namespace zv
