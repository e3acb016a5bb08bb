/*
 * Turns zoom and scroll requests into a span of days, and bands of values into round axis marks
 * and moving averages. Day 0 is the latest, so a larger index is older. Zooming and scrolling both
 * end in one clamp that keeps the span within the loaded rows. Nothing is kept between calls; each
 * result comes from the arguments alone.
 */
#include "chart/chart_span.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zv {

namespace {

ChartSpan clampedSpan(int days, int newest, int rowCount) {
  const int rows = std::max(0, rowCount);
  // With fewer rows than kFewestSpanDays the lower bound drops to rows, since std::clamp needs its
  // low bound not above its high one.
  days = std::clamp(days, std::min(kFewestSpanDays, rows), rows);
  return {days, std::clamp(newest, 0, std::max(0, rows - days))};
}

template <class T>
std::vector<double> averageOf(const std::vector<T>& values, int rowCount, int length) {
  const int n = std::clamp(rowCount, 0, static_cast<int>(values.size()));
  std::vector<double> out(static_cast<size_t>(n), std::numeric_limits<double>::quiet_NaN());
  if (length < 1 || length > n) return out;
  // A running sum from the oldest day; a day that is not finite spoils only the averages over it.
  double sum = 0;
  int bad = 0;
  for (int d = n - 1; d >= 0; --d) {
    const double v = static_cast<double>(values[static_cast<size_t>(d)]);
    if (std::isfinite(v))
      sum += v;
    else
      ++bad;
    const int leaving = d + length;
    // Day d + length has just left the window d..d+length-1, so it comes out before the average is
    // stored.
    if (leaving < n) {
      const double w = static_cast<double>(values[static_cast<size_t>(leaving)]);
      if (std::isfinite(w))
        sum -= w;
      else
        --bad;
    }
    if (leaving <= n && bad == 0) out[static_cast<size_t>(d)] = sum / length;
  }
  return out;
}

}  // namespace

// With 100 days from day 0, factor 2 and anchor 50, days is 50, share 0.5 and newest 50 - 25 = 25.
ChartSpan zoomedSpan(ChartSpan now, int nowDays, int rowCount, double factor, int anchorDay) {
  if (!(factor > 0) || rowCount <= 0) return now;
  int days = static_cast<int>(std::lround(nowDays / factor));
  // Rounding can swallow a small zoom: 8 / 1.05 rounds back to 8, so 7 is forced.
  if (factor > 1 && days >= nowDays) days = nowDays - 1;
  if (factor < 1 && days <= nowDays) days = nowDays + 1;
  const ChartSpan sized = clampedSpan(days, 0, rowCount);
  // The anchor keeps its share of the way from the newest shown day to the oldest.
  const double share = nowDays > 0 ? static_cast<double>(anchorDay - now.newest) / nowDays : 0;
  const int newest = anchorDay - static_cast<int>(std::lround(share * sized.days));
  return clampedSpan(sized.days, newest, rowCount);
}

ChartSpan scrolledSpan(ChartSpan now, int nowDays, int rowCount, int days) {
  return clampedSpan(nowDays, now.newest + days, rowCount);
}

// For 12 to 47 with 5 ticks, rough is 7 and power 1; 5 is too small, so the next power gives 10.
double roundStep(double low, double high, int maxTicks) {
  if (!std::isfinite(low) || !std::isfinite(high) || !(high > low)) return 0;
  maxTicks = std::max(1, maxTicks);
  const double rough = (high - low) / maxTicks;
  double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (;; power *= 10)
    for (const double m : {1.0, 2.0, 2.5, 5.0})
      if (m * power >= rough) return m * power;
}

std::vector<double> roundTicks(double low, double high, int maxTicks) {
  const double step = roundStep(low, high, maxTicks);
  std::vector<double> out;
  if (!(step > 0)) return out;
  // Multiples of the step, each computed from its own count so no error builds up.
  for (double k = std::ceil(low / step); k * step <= high && out.size() <= static_cast<size_t>(maxTicks); ++k)
    out.push_back(k * step == 0 ? 0 : k * step);
  return out;
}

std::vector<double> movingAverage(const std::vector<double>& values, int rowCount, int length) {
  return averageOf(values, rowCount, length);
}

std::vector<double> movingAverage(const std::vector<int64_t>& values, int rowCount, int length) {
  return averageOf(values, rowCount, length);
}

}  // namespace zv
