/*
 * Sizes a series' day arrays together and stamps each change, so that derived values can notice
 * it.
 */
#include "analysis/price_series.h"

#include <algorithm>
#include <atomic>

namespace zv {

void PriceSeries::resize(int days) {
  const auto n = static_cast<size_t>(std::max(days, 0));
  dates.resize(n);
  opens.resize(n);
  highs.resize(n);
  lows.resize(n);
  closes.resize(n);
  volumes.resize(n);
  rowCount = static_cast<int>(n);
  markChanged();
}

void PriceSeries::markChanged() { readStamp = nextReadStamp(); }

uint64_t nextReadStamp() {
  static std::atomic<uint64_t> last{0};
  // fetch_add gives the old value, so the first call returns 1.
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace zv
