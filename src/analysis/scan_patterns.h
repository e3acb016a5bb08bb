// The price-pattern tests of the scans, on a stock that was read and analysed: kept here, below
// every walk, so that the scans and the library screen answer alike.
#pragma once
#include <functional>

#include "analysis/boxes.h"
#include "analysis/price_series.h"

namespace zv {

// A new high of the last weeks × 5 days (at most the days read) on one of days 0 .. maxDaysAgo;
// of equal highs the most recent counts.
bool weekHighPasses(const PriceSeries& series, int weeks, int maxDaysAgo);
// How often the stock is listed: once for every Zorvane that broke out before day period.
int zorvaneHits(const ZorvaneList& zorvanes, int period);
// The newest box has not been left.
bool inBoxPasses(const BoxList& boxes);
// A three-day volume surge ends after day period: search (findUnusualVolume in the scan; a
// test puts another in) walks every surge of the dayCount days of the view, oldest first.
using UnusualVolumeSearch = std::function<int(int& lookBack)>;
bool unusualVolumePasses(int dayCount, int period, const UnusualVolumeSearch& search);

}  // namespace zv
