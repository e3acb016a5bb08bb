// The chart's span over the days loaded, its round ticks and its moving averages.
#include "chart/chart_span.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zv {
namespace {

TEST(ChartSpan, ZoomKeepsItsAnchorAndStaysWithinTheDaysLoaded) {
  const struct {
    ChartSpan now;
    int rows;
    double factor;
    int anchor;
    int days, newest;
  } cases[] = {
      {{100, 0}, 1001, 1.25, 0, 80, 0},        // in at the latest day: the right edge stays
      {{100, 0}, 1001, 0.8, 0, 125, 0},        // out
      {{100, 200}, 1001, 2, 250, 50, 225},     // the anchor halfway keeps its place halfway
      {{6, 0}, 1001, 1.25, 0, 5, 0},           // at least one day fewer ...
      {{5, 0}, 1001, 4, 0, 5, 0},              // ... but never below five
      {{900, 50}, 1001, 0.5, 500, 1001, 0},    // out to every day loaded, no further
      {{100, 900}, 1001, 0.5, 950, 200, 801},  // a span near the oldest day is pushed back in
      {{3, 0}, 3, 1.25, 0, 3, 0},              // fewer days than five loaded: all of them
      {{10, 0}, 20, 0.8, 0, 13, 0},            // 12.5 rounds to 13 (half away from zero)
  };
  for (const auto& c : cases) {
    const ChartSpan got = zoomedSpan(c.now, c.now.days, c.rows, c.factor, c.anchor);
    EXPECT_EQ(got.days, c.days) << c.now.days << " x" << c.factor;
    EXPECT_EQ(got.newest, c.newest) << c.now.days << " x" << c.factor;
  }
}

TEST(ChartSpan, ScrollStopsAtTheLatestAndTheOldestDay) {
  EXPECT_EQ(scrolledSpan({100, 0}, 100, 1001, 30).newest, 30);
  EXPECT_EQ(scrolledSpan({100, 30}, 100, 1001, -50).newest, 0);
  EXPECT_EQ(scrolledSpan({100, 850}, 100, 1001, 100).newest, 901);  // days 901..1000 are the oldest
  EXPECT_EQ(scrolledSpan({100, 0}, 100, 60, 10).days, 60);          // a short stock shows what it has
  EXPECT_EQ(scrolledSpan({100, 0}, 100, 60, 10).newest, 0);
  EXPECT_EQ(scrolledSpan({100, 5}, 100, 0, 10).days, 0);  // nothing loaded
}

TEST(RoundTicks, StandAtOneTwoTwoAndAHalfOrFiveTimesAPowerOfTen) {
  const struct {
    double low, high;
    int maxTicks;
    std::vector<double> ticks;
  } cases[] = {
      {93.65, 104.12, 4, {95, 100}},  // the odd band of the old labels: step 5
      {93.65, 104.12, 8, {94, 96, 98, 100, 102, 104}},
      {0, 1050000, 2, {0, 1000000}},
      {0, 4515000, 2, {0, 2500000}},
      {0.975, 1.525, 4, {1, 1.2, 1.4}},
      {-3, 3, 3, {-2, 0, 2}},
      {0.0012, 0.0019, 3, {0.00125, 0.0015, 0.00175}},
  };
  for (const auto& c : cases) {
    const std::vector<double> got = roundTicks(c.low, c.high, c.maxTicks);
    ASSERT_EQ(got.size(), c.ticks.size()) << c.low << ".." << c.high;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.ticks[i], 1e-12) << c.low << ".." << c.high;
  }
  EXPECT_TRUE(roundTicks(5, 5, 4).empty());
  EXPECT_TRUE(roundTicks(1, NAN, 4).empty());
  EXPECT_TRUE(roundTicks(1, INFINITY, 4).empty());
  // However many ticks fit, the step is one of the round ones.
  for (int maxTicks = 1; maxTicks < 40; ++maxTicks) {
    const double step = roundStep(93.65, 104.12, maxTicks);
    const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
    EXPECT_TRUE(std::abs(mantissa - 1) < 1e-9 || std::abs(mantissa - 2) < 1e-9 || std::abs(mantissa - 2.5) < 1e-9 ||
                std::abs(mantissa - 5) < 1e-9)
        << maxTicks << ": " << step;
    EXPECT_LE(roundTicks(93.65, 104.12, maxTicks).size(), static_cast<size_t>(maxTicks) + 1);
  }
}

TEST(MovingAverage, ReachesBackOverEveryDayLoaded) {
  // Closes 1, 2, 3, ... from the latest day back.
  std::vector<double> closes(1001);
  for (int d = 0; d < 1001; ++d) closes[static_cast<size_t>(d)] = d + 1;
  const std::vector<double> ma = movingAverage(closes, 1001, 200);
  ASSERT_EQ(ma.size(), 1001u);
  EXPECT_DOUBLE_EQ(ma[0], 100.5);    // days 0..199
  EXPECT_DOUBLE_EQ(ma[276], 376.5);  // the left edge of a year view has its 200 days
  EXPECT_DOUBLE_EQ(ma[801], 901.5);  // the oldest day that has them
  EXPECT_TRUE(std::isnan(ma[802]));
  // A day that is not a number spoils the averages over it only.
  closes[10] = NAN;
  const std::vector<double> three = movingAverage(closes, 20, 3);
  EXPECT_DOUBLE_EQ(three[7], 9);
  EXPECT_TRUE(std::isnan(three[8]) && std::isnan(three[9]) && std::isnan(three[10]));
  EXPECT_DOUBLE_EQ(three[11], 13);
  EXPECT_TRUE(std::isnan(three[18]));  // days 18..20: beyond the 20 loaded
  EXPECT_TRUE(std::isnan(movingAverage(closes, 20, 0)[0]));
  const std::vector<int64_t> volumes(60, 1000);
  EXPECT_DOUBLE_EQ(movingAverage(volumes, 60, 50)[10], 1000);
}

}  // namespace
}  // namespace zv
