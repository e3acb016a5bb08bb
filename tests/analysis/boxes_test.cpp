#include "analysis/boxes.h"

#include <gtest/gtest.h>

#include "analysis/engine_fixture.h"

namespace zv::test {
namespace {

struct HL {
  double high, low;
};
struct ExpectedBox {
  int top, bottom, end, brokenUp;
  friend bool operator==(const ExpectedBox&, const ExpectedBox&) = default;
};
std::ostream& operator<<(std::ostream& os, const ExpectedBox& b) {
  return os << "{top " << b.top << ", bottom " << b.bottom << ", end " << b.end << ", up " << b.brokenUp << "}";
}

struct BoxCase {
  const char* name;
  std::vector<HL> days;  // oldest first
  std::vector<ExpectedBox> boxes;
  const char* lastBoxText;
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class BoxStateMachine : public EngineTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(BoxStateMachine, FindsTheBoxes) {
  const BoxCase& c = GetParam();
  std::vector<Bar> bars;
  for (HL d : c.days) bars.push_back({d.low, d.high, d.low, d.low});
  loadOldestFirst(*ctx, bars);
  ctx->found.boxes.resize(kMaxBoxes);  // boxes of an earlier stock, none broken up
  analyseBoxes(*ctx, true);

  std::vector<ExpectedBox> found;
  for (int b = 0; b < countOf(ctx->found.boxes); ++b)
    found.push_back({ctx->found.boxes[b].topDay, ctx->found.boxes[b].bottomDay, ctx->found.boxes[b].endDay,
                     ctx->found.boxes[b].brokenUp});
  EXPECT_EQ(found, c.boxes);
  EXPECT_EQ(ctx->found.lastBoxText, c.lastBoxText);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, BoxStateMachine,
    ::testing::Values(
        // The top (day 12) stays put when a higher high (day 8) comes before the bottom; the
        // box is left on the first high above the original top.
        BoxCase{"TopNeverMoves",
                {{10, 9},
                 {12, 10},
                 {11, 9.9},
                 {11.5, 9.8},
                 {11, 9.7},
                 {13, 9.6},
                 {12.5, 8},
                 {12, 8.5},
                 {11.9, 8.6},
                 {11.8, 8.7},
                 {12.2, 8.8},
                 {11, 9},
                 {11, 9},
                 {11, 9}},
                {{12, 7, 3, 1}},
                "12,8"},
        // High 12.5 above the top 12 and low 8.5 below the bottom 9 on one day: downward.
        BoxCase{"BothEdgesCountAsDownward",
                {{10, 9.5}, {12, 10}, {11, 9}, {11, 9.5}, {11, 9.6}, {11, 9.7}, {12.5, 8.5}, {10, 9}, {10, 9}},
                {{7, 6, 2, 0}},
                "12,9"},
        // Bottom on day 3, never left: counted, open, marked up over a stale 0.
        BoxCase{"OpenBoxIsCounted",
                {{10, 9.5}, {12, 10}, {11, 9.8}, {11, 9.7}, {11, 9}, {11, 9.5}, {11, 9.6}, {11.5, 9.1}},
                {{6, 3, -1, 1}},
                "12,9"},
        // Day 1 comes back down to the bottom's low of 9 without going under it: the box
        // stays open.
        BoxCase{
            "ALowEqualToTheBottomLeavesTheBoxOpen",
            {{10, 9.5}, {12, 10}, {11, 9.8}, {11, 9.7}, {11, 9}, {11, 9.5}, {11, 9.6}, {11.5, 9.1}, {11, 9}, {11, 9.5}},
            {{8, 5, -1, 1}},
            "12,9"},
        // A bottom needs a low strictly below each of the next three days': days 9, 5 and 8
        // tie with the first, the second and the third of theirs; day 3 is the bottom.
        BoxCase{"ALowTyingOneOfTheNextThreeIsNoBottom",
                {{11, 10},
                 {12, 9},
                 {11, 9},
                 {11, 9},
                 {11, 10},
                 {11, 10},
                 {11, 9},
                 {11, 10},
                 {11, 9},
                 {11, 10},
                 {11, 9.5},
                 {11, 9.5}},
                {{10, 3, -1, 1}},
                "12,9"},
        // A top on day 5 whose bottom is never found (each low undercut within three days).
        BoxCase{"TopWithoutBottomIsNoBox",
                {{10, 9}, {12, 10}, {11, 9.9}, {11, 9.8}, {11, 9.7}, {11, 9.6}, {11, 9.5}},
                {},
                ""},
        // Highs 10, 12, 11, 11, 11: day 3 is a top, but days 2..0 cannot hold a bottom.
        BoxCase{"LastThreeDaysStartNothing", {{10, 9}, {12, 10}, {11, 9}, {11, 9}, {11, 8}}, {}, ""},
        BoxCase{"NothingLoaded", {}, {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineTest, BoxSearchCoversOnlyTheView) {
  // The box of BothEdgesCountAsDownward lies in days 8..2; a view of 6 days (5 + 1) misses its top.
  loadOldestFirst(*ctx, {{10, 10, 9.5, 9.5},
                         {10, 12, 10, 10},
                         {9, 11, 9, 9},
                         {9.5, 11, 9.5, 9.5},
                         {9.6, 11, 9.6, 9.6},
                         {9.7, 11, 9.7, 9.7},
                         {8.5, 12.5, 8.5, 8.5},
                         {9, 10, 9, 9},
                         {9, 10, 9, 9}});
  ctx->view.viewLength = 6;
  analyseBoxes(*ctx, false);
  EXPECT_EQ(countOf(ctx->found.boxes), 0);
  ctx->view.viewLength = 24;
  analyseBoxes(*ctx, false);
  EXPECT_EQ(countOf(ctx->found.boxes), 1);
}

// Zorvanes: flat days (high 10, low 9) with a high of 15 on topDay, a low of 5 halfway and a
// higher high of 16 on breakoutDay.
struct ZorvaneCase {
  int viewLength, rowCount, topDay, breakoutDay;
  bool found;
};

void PrintTo(const ZorvaneCase& c, std::ostream* os) {
  *os << "view " << c.viewLength << ", " << c.rowCount << " days, top " << c.topDay << ", breakout " << c.breakoutDay;
}

class ZorvaneSearch : public EngineTest, public ::testing::WithParamInterface<ZorvaneCase> {};

TEST_P(ZorvaneSearch, NeedsAFortyTwoDayGapAndStopsAtDay41) {
  const ZorvaneCase& c = GetParam();
  loadFlat(*ctx, c.rowCount, {9.5, 10, 9, 9.5});
  const int lowDay = (c.topDay + c.breakoutDay) / 2;
  setBar(*ctx, c.topDay, {9.5, 15, 9, 9.5});
  setBar(*ctx, lowDay, {9.5, 10, 5, 9.5});
  setBar(*ctx, c.breakoutDay, {9.5, 16, 9, 9.5});
  ctx->view.viewLength = c.viewLength;
  analyseBoxes(*ctx, false);

  const ZorvaneList& z = ctx->found.zorvanes;
  if (!c.found) {
    EXPECT_EQ(countOf(z), 0);
    return;
  }
  ASSERT_EQ(countOf(z), 1);
  EXPECT_EQ(z[0].startDay, c.topDay);
  EXPECT_EQ(z[0].lowDay, lowDay);
  EXPECT_EQ(z[0].breakoutDay, c.breakoutDay);
}

INSTANTIATE_TEST_SUITE_P(Zorvanes, ZorvaneSearch,
                         ::testing::Values(ZorvaneCase{139, 139, 120, 70, true},
                                           ZorvaneCase{139, 139, 120, 80, false},  // gap 40
                                           ZorvaneCase{139, 139, 120, 78, true},   // gap 42
                                           ZorvaneCase{139, 139, 120, 79, false},  // gap 41
                                           ZorvaneCase{139, 139, 120, 41, true},   // last day examined
                                           ZorvaneCase{139, 139, 120, 40, false},  // never examined
                                           ZorvaneCase{70, 200, 65, 20, false},
                                           // 100 days in the one-year view: days 99..41 only.
                                           ZorvaneCase{277, 100, 95, 45, true}, ZorvaneCase{277, 150, 120, 70, true}));

// Unusual volume: 200 days of volume 1000 at close 10, averageVolume 1000, percentage 0.25.
// A surge of 1300 on days 9..7 at close 11 is found as day 10 against the bare base
// (threshold 1250). A heavy block of volume 3000 raises the blended average above 1300/1.25
// when the look-back reaches it.
struct SurgeCase {
  const char* name;
  int lookBack;
  int heavyFrom, heavyTo;  // days of volume 3000 (none when heavyFrom < heavyTo)
  int surgeDay;            // the surge is on the three days after it
  double surgeCloseValue;
  int expected;
  int lookBackAfter;
};

void PrintTo(const SurgeCase& c, std::ostream* os) { *os << c.name; }

class SurgeSearch : public EngineTest, public ::testing::WithParamInterface<SurgeCase> {};

TEST_P(SurgeSearch, BlendsTheBaseWithTheDaysExamined) {
  const SurgeCase& c = GetParam();
  loadFlat(*ctx, 200, {10, 10, 10, 10, 1000});
  ctx->stock.series.averageVolume = 1000;
  for (int d = c.heavyTo; d <= c.heavyFrom; ++d) ctx->stock.series.volumes[d] = 3000;
  for (int d = c.surgeDay - 3; d < c.surgeDay; ++d) {
    ctx->stock.series.volumes[d] = 1300;
    ctx->stock.series.closes[d] = c.surgeCloseValue;
  }
  int lookBack = c.lookBack;
  EXPECT_EQ(findUnusualVolume(ctx->stock.series, config.unusualVolumePercentage, lookBack), c.expected);
  EXPECT_EQ(lookBack, c.lookBackAfter);
}

INSTANTIATE_TEST_SUITE_P(UnusualVolume, SurgeSearch,
                         ::testing::Values(SurgeCase{"BareBase", 11, 0, 1, 10, 11, 10, 11},
                                           SurgeCase{"HeavyDaysInsideTheLookBack", 60, 59, 40, 10, 11, 0, 60},
                                           SurgeCase{"HeavyDaysBeyondTheLookBack", 40, 59, 40, 10, 11, 10, 40},
                                           // Capped to 138: the heavy days 160..139 are never blended in.
                                           SurgeCase{"LookBackCappedAt138", 200, 160, 139, 10, 11, 10, 138},
                                           SurgeCase{"HeavyDaysJustInsideTheCap", 200, 137, 110, 10, 11, 0, 138},
                                           // The surge close must rise strictly above the prior close.
                                           SurgeCase{"EqualCloseIsNoSurge", 138, 0, 1, 10, 10, 0, 138},
                                           // Day 0 can never be part of a surge: days 2..0 are not looked at.
                                           SurgeCase{"SurgeEndingOnDay0", 138, 0, 1, 3, 11, 0, 138},
                                           SurgeCase{"SurgeEndingOnDay1", 138, 0, 1, 4, 11, 4, 138}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineTest, ZeroSurgePercentageCountsAsAQuarterAndLeavesTheSetting) {
  loadFlat(*ctx, 50, {10, 10, 10, 10, 1000});
  // Three rising days at 1.2 times the volume: a surge at a tenth, none at a quarter.
  for (int d = 10; d <= 12; ++d) {
    ctx->stock.series.volumes[d] = 1200;
    ctx->stock.series.closes[d] = 11;
  }
  ctx->stock.series.averageVolume = 1000;
  for (double percentage : {0.1, 0.25, 0.0}) {
    config.unusualVolumePercentage = percentage;
    int lookBack = 50;
    const int found = findUnusualVolume(ctx->stock.series, config.unusualVolumePercentage, lookBack);
    EXPECT_EQ(found != 0, percentage == 0.1) << percentage;
    EXPECT_EQ(config.unusualVolumePercentage, percentage);
  }
}

}  // namespace
}  // namespace zv::test
