/*
 * Works out a stock's summary figures from its day arrays, where index 0 is the latest day, giving
 * nullopt when too few days were read or a divisor is not positive.
 */
#include "analysis/stock_figures.h"

#include <algorithm>
#include <cstdint>

namespace zv {

std::optional<double> lastClose(const PriceSeries& s) {
  if (s.rowCount < 1) return std::nullopt;
  return s.closes[0];
}

std::optional<double> changePercent(const PriceSeries& s, int days) {
  // A change over 5 days needs 6 rows, as day 5 is the sixth; closes of 110 now and 100 then give
  // 10.
  if (s.rowCount <= days || s.closes[static_cast<size_t>(days)] <= 0) return std::nullopt;
  return (s.closes[0] / s.closes[static_cast<size_t>(days)] - 1) * 100;
}

std::optional<double> averageVolume(const PriceSeries& s) {
  const int n = std::min(kAverageVolumeDays, s.rowCount);
  if (n < 1) return std::nullopt;
  int64_t sum = 0;  // at most 50 volumes below 2^53: exact
  for (int i = 0; i < n; ++i) sum += s.volumes[static_cast<size_t>(i)];
  return static_cast<double>(sum) / n;
}

std::optional<double> volumeRatio(const PriceSeries& s) {
  const auto average = averageVolume(s);
  // An average exists only with a row read, so volumes[0] is valid below. That day is in the
  // average too: 200 after 49 days of 100 gives 200 / 102, about 1.96.
  if (!average || *average <= 0) return std::nullopt;
  return static_cast<double>(s.volumes[0]) / *average;
}

}  // namespace zv
