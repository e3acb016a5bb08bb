// The figures of one stock's days that the lists and screens show: the last close, the change
// over some days, the average volume and the last volume against it. None when the days read do
// not give one.
#pragma once
#include <optional>

#include "analysis/price_series.h"

namespace zv {

inline constexpr int kAverageVolumeDays = 50;

std::optional<double> lastClose(const PriceSeries& s);
// The close of day 0 against the close days before, in percent.
std::optional<double> changePercent(const PriceSeries& s, int days);
// The mean volume of the newest kAverageVolumeDays days (fewer when fewer are read).
std::optional<double> averageVolume(const PriceSeries& s);
// The last day's volume divided by averageVolume; none when that is 0.
std::optional<double> volumeRatio(const PriceSeries& s);

}  // namespace zv
