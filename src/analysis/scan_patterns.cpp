#include "analysis/scan_patterns.h"

#include <algorithm>

namespace zv {

bool weekHighPasses(const PriceSeries& series, int weeks, int maxDaysAgo) {
  // Only days that were read count: the slots beyond them belong to no stock.
  long long window = static_cast<long long>(weeks) * 5;
  window = std::min<long long>({window, series.rowCount, kMaxDays});
  int day = 0;
  highestValue(series.highs.data(), static_cast<int>(window), day);
  return day <= maxDaysAgo;
}

int zorvaneHits(const ZorvaneList& zorvanes, int period) {
  int hits = 0;
  for (const Zorvane& z : zorvanes)
    if (z.breakoutDay < period) ++hits;
  return hits;
}

bool inBoxPasses(const BoxList& boxes) { return !boxes.empty() && boxes.back().open(); }

bool unusualVolumePasses(int D, int period, const UnusualVolumeSearch& search) {
  int pos = -1;
  bool found = false;
  int lastLookBack = -1;
  for (;;) {
    if (pos == D) break;
    if (pos == -1) pos = 0;
    int lookBack = D - pos;
    // Every round searches strictly newer days than the one before; a search that does not
    // move on would never end.
    if (lastLookBack >= 0 && lookBack >= lastLookBack) break;
    lastLookBack = lookBack;
    const int r = search(lookBack);
    pos = D - r;
    if (pos > D - period && !found && r > 0) found = true;
  }
  return found;
}

}  // namespace zv
