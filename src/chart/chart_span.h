// The days the chart shows beyond its view (scrolled and zoomed over every day loaded), the
// round values its axes are marked at and the moving averages it draws.
#pragma once
#include <cstdint>
#include <vector>

namespace zv {

struct PriceSeries;

// Days 0 (the latest) up: the chart's span when it leaves its view. days 0 is the view itself.
struct ChartSpan {
  int days = 0;    // days shown; 0: the view's own
  int newest = 0;  // the newest day shown (0: the latest loaded)
};

// The fewest days a span shows.
inline constexpr int kFewestSpanDays = 5;

// The span zoomed by factor (above 1 fewer days, below 1 more) around anchorDay, which keeps its
// place on the chart; now shows nowDays of rowCount days. Always at least one day of change
// while there is room, within kFewestSpanDays..rowCount.
ChartSpan zoomedSpan(ChartSpan now, int nowDays, int rowCount, double factor, int anchorDay);
// The span moved by days (positive: towards older days), kept within the days loaded.
ChartSpan scrolledSpan(ChartSpan now, int nowDays, int rowCount, int days);

// The round values (1, 2, 2.5 or 5 times a power of ten) from low to high, at most maxTicks of
// them and at least one step apart; empty when the band is empty or not finite.
std::vector<double> roundTicks(double low, double high, int maxTicks);
// The step roundTicks uses; 0 for an empty band.
double roundStep(double low, double high, int maxTicks);

// The average close of days d..d+length-1 for each day d, NaN where the days loaded do not
// reach that far back.
std::vector<double> movingAverage(const std::vector<double>& values, int rowCount, int length);
std::vector<double> movingAverage(const std::vector<int64_t>& values, int rowCount, int length);

}  // namespace zv
