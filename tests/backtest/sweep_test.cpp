#include "backtest/sweep.h"

#include <gtest/gtest.h>

#include "backtest/sweep_run.h"
#include "settings/config.h"

namespace zv {
namespace {

std::vector<std::pair<double, int>> pairs(const std::vector<SweepStep>& steps) {
  std::vector<std::pair<double, int>> out;
  for (const SweepStep& s : steps) out.emplace_back(s.stopLossLimit, s.rsDayCurr);
  return out;
}

TEST(SweepSteps, CountAndOrder) {
  SweepRanges r{1, 2, 0.5, 5, 10, 5};
  EXPECT_EQ(sweepStepCount(r), 6);
  EXPECT_EQ(pairs(sweepSteps(r)),
            (std::vector<std::pair<double, int>>{{1, 5}, {1, 10}, {1.5, 5}, {1.5, 10}, {2, 5}, {2, 10}}));

  Config config = defaultConfig();
  config.stopLossLimit = 0.125;
  config.rsDayCurr = 10;
  SweepRanges d = defaultSweepRanges(config);
  EXPECT_EQ(sweepStepCount(d), 1);
  EXPECT_EQ(pairs(sweepSteps(d)), (std::vector<std::pair<double, int>>{{0.125, 10}}));
  EXPECT_EQ(d.stopLossStep, 1);
  EXPECT_EQ(d.rsDaysStep, 1);
}

// The count is the steps the sweep runs, so "Step k of N" ends at N.
TEST(SweepSteps, RangeCountIsTheStepsRun) {
  struct Case {
    double start, end, step;
    int count;
  };
  const Case cases[] = {
      {1, 2, 0.5, 3},     {5, 10, 5, 2},       {1, 1, 1, 1},    {1, 2.5, 1, 2}, {1, 3.5, 1, 3},
      {0, 1, 0.3, 4},     {2, 1, -0.5, 3},     {1, 2, 0.1, 11}, {1, 2, 0, 0},   {0, 2.499, 1, 3},
      {0.1, 0.3, 0.1, 3}, {0.1, 10, 0.1, 100}, {1, 2, 0.4, 3},  {1, 2, -1, 0},  {0.7, 0.1, -0.2, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rangeStepCount(c.start, c.end, c.step), c.count) << c.start << ".." << c.end << " by " << c.step;
    EXPECT_EQ(sweepSteps({c.start, c.end, c.step, 5, 5, 1}).size(), static_cast<size_t>(c.count))
        << c.start << ".." << c.end << " by " << c.step;
  }
}

// Repeated addition passes 0.3 after 0.1 + 0.1 and shows 9.99999999999998 on the way to 10; the
// values are the decimals typed, counted in whole tenths.
TEST(SweepSteps, ValuesAreTheDecimalsOfTheRange) {
  EXPECT_EQ(pairs(sweepSteps({0.1, 0.3, 0.1, 10, 10, 1})),
            (std::vector<std::pair<double, int>>{{0.1, 10}, {0.2, 10}, {0.3, 10}}));
  const std::vector<SweepStep> tenths = sweepSteps({0.1, 10, 0.1, 10, 10, 1});
  ASSERT_EQ(tenths.size(), 100u);
  for (int i = 0; i < 100; ++i) {
    const std::string typed = std::to_string((i + 1) / 10) + "." + std::to_string((i + 1) % 10);
    EXPECT_EQ(tenths[static_cast<size_t>(i)].stopLossLimit, std::stod(typed)) << typed;
  }
  EXPECT_EQ(pairs(sweepSteps({0.125, 0.625, 0.25, 10, 10, 1})),
            (std::vector<std::pair<double, int>>{{0.125, 10}, {0.375, 10}, {0.625, 10}}));
  EXPECT_EQ(pairs(sweepSteps({2, 1, -0.5, 10, 5, -5})),
            (std::vector<std::pair<double, int>>{{2, 10}, {2, 5}, {1.5, 10}, {1.5, 5}, {1, 10}, {1, 5}}));
  EXPECT_EQ(pairs(sweepSteps({1.05, 1.1, 0.05, 10, 10, 1})),
            (std::vector<std::pair<double, int>>{{1.05, 10}, {1.1, 10}}));
}

TEST(SweepSteps, RangesWithoutSteps) {
  EXPECT_TRUE(sweepSteps({1, 2, -1, 5, 5, 1}).empty());  // the step leads away from the end
  EXPECT_TRUE(sweepSteps({1, 1, 1, 10, 5, 1}).empty());
  EXPECT_TRUE(sweepSteps({1, 2, 0, 5, 5, 1}).empty());
  EXPECT_EQ(sweepSteps({1, 1, 1, 32760, 32767, 5}).size(), 2u);  // no overflow past the 16-bit end
  EXPECT_TRUE(sweepSteps({1e17, 2e17, 1, 5, 5, 1}).empty());     // more steps than a sweep may have
  // A value with more decimals than anyone types (from a settings file) still gives its one step.
  EXPECT_EQ(pairs(sweepSteps({0.1 + 0.2, 0.1 + 0.2, 1, 5, 5, 1})),
            (std::vector<std::pair<double, int>>{{0.1 + 0.2, 5}}));
  EXPECT_EQ(sweepSteps({1e-20, 3e-20, 1e-20, 5, 5, 1}).size(), 3u);
}

TEST(RangePrompts, RefusedAnswersKeepTheRanges) {
  struct Case {
    std::optional<std::string> answer;
    bool accepted;
    double start, end, step;  // the stop-loss range afterwards
  };
  const SweepRanges before{0.125, 0.125, 1, 10, 10, 1};
  const Case cases[] = {
      {std::nullopt, false, 0.125, 0.125, 1},
      {"", false, 0.125, 0.125, 1},
      {"1,2", false, 0.125, 0.125, 1},
      {"1,x,0.5", false, 0.125, 0.125, 1},
      {"1,2,", false, 0.125, 0.125, 1},
      {"1,2,0", false, 0.125, 0.125, 1},
      {"1,2,-0.5", false, 0.125, 0.125, 1},
      {"2,1,0.5", false, 0.125, 0.125, 1},
      {"0,100,0.001", false, 0.125, 0.125, 1},  // more steps than anyone means
      {"1,2,0.5", true, 1, 2, 0.5},
      {" 1 , 2 , 0.5 ", true, 1, 2, 0.5},
      {"2,1,-0.5", true, 2, 1, -0.5},
      {"1,1,-3", true, 1, 1, -3},
      {"1,2,0.5,7", false, 0.125, 0.125, 1},  // a fourth part is a typing error, not ignored
      {"1,2,1,5", false, 0.125, 0.125, 1},
  };
  for (const Case& c : cases) {
    SweepRanges r = before;
    std::optional<std::string_view> answer;
    if (c.answer) answer = *c.answer;
    auto why = parseStopLossRange(answer, r);
    EXPECT_EQ(!why.has_value(), c.accepted) << c.answer.value_or("(cancelled)");
    if (why) {
      EXPECT_FALSE(why->empty());
    }
    EXPECT_EQ(r.stopLossStart, c.start) << c.answer.value_or("(cancelled)");
    EXPECT_EQ(r.stopLossEnd, c.end);
    EXPECT_EQ(r.stopLossStep, c.step);
    EXPECT_EQ(r.rsDaysStart, 10);  // the other range is never touched
  }
}

// Each range may have up to 10,000 steps, the sweep (their product) no more.
TEST(RangePrompts, TheWholeSweepIsCappedAndTheMessageGivesItsCount) {
  SweepRanges r{0.125, 0.125, 1, 10, 10, 1};
  ASSERT_EQ(parseStopLossRange("0,9999,1", r), std::nullopt);  // 10,000 x 1
  auto why = parseRSDaysRange("1,10000,1", r);                 // 10,000 x 10,000
  ASSERT_TRUE(why.has_value());
  EXPECT_NE(why->find("100000000 steps"), std::string::npos) << *why;
  EXPECT_EQ(r.rsDaysStart, 10);
  EXPECT_EQ(r.rsDaysEnd, 10);
  ASSERT_EQ(parseStopLossRange("1,100,1", r), std::nullopt);
  EXPECT_EQ(parseRSDaysRange("1,100,1", r), std::nullopt);  // 100 x 100 = 10,000
  why = parseStopLossRange("1,101,1", r);                   // 101 x 100
  ASSERT_TRUE(why.has_value());
  EXPECT_NE(why->find("10100 steps"), std::string::npos) << *why;
  EXPECT_EQ(r.stopLossEnd, 100);
  EXPECT_EQ(sweepStepCount(r), 10000);
}

// 10,000 steps are allowed and one more is not, in one range or in the whole sweep: 73 x 137 =
// 10,001 passes each range's own cap.
TEST(RangePrompts, TenThousandStepsAreAllowedAndOneMoreIsNot) {
  struct Case {
    const char* stopLoss;
    const char* rsDays;
    const char* refusal;  // in the reason of the answer refused; null: both accepted
  };
  const Case cases[] = {
      {"1,80,1", "1,125,1", nullptr},
      {"0,9999,1", "10,10,1", nullptr},
      {"10,10,1", "1,10000,1", nullptr},
      {"1,73,1", "1,137,1", "The sweep would have 10001 steps"},
      {"0,10000,1", "10,10,1", "more than 10000 steps"},
      {"10,10,1", "1,10001,1", "more than 10000 steps"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stopLoss) + " / " + c.rsDays);
    SweepRanges r{10, 10, 1, 10, 10, 1};
    auto why = parseStopLossRange(c.stopLoss, r);
    if (!why) why = parseRSDaysRange(c.rsDays, r);
    if (c.refusal) {
      ASSERT_TRUE(why.has_value());
      EXPECT_NE(why->find(c.refusal), std::string::npos) << *why;
      EXPECT_LE(sweepStepCount(r), 10000);  // the refused range is not taken
    } else {
      EXPECT_EQ(why, std::nullopt);
      EXPECT_EQ(sweepStepCount(r), 10000);
      EXPECT_EQ(sweepSteps(r).size(), 10000u);
    }
  }
}

TEST(RangePrompts, RSDaysAreRoundedHalfToEven) {
  struct Case {
    const char* answer;
    bool accepted;
    int start, end, step;
  };
  const Case cases[] = {
      {"5,10,2", true, 5, 10, 2},      {"5,10,2.5", true, 5, 10, 2}, {"4.5,9.5,1.5", true, 4, 10, 2},
      {"5,10,0.4", false, 10, 10, 1},  {"5,1,1", false, 10, 10, 1},  {"5,40000,1", false, 10, 10, 1},
      {"five,10,1", false, 10, 10, 1}, {"10,5,-5", true, 10, 5, -5},
  };
  for (const Case& c : cases) {
    SweepRanges r{0.125, 0.125, 1, 10, 10, 1};
    auto why = parseRSDaysRange(std::string_view(c.answer), r);
    EXPECT_EQ(!why.has_value(), c.accepted) << c.answer;
    EXPECT_EQ(r.rsDaysStart, c.start) << c.answer;
    EXPECT_EQ(r.rsDaysEnd, c.end) << c.answer;
    EXPECT_EQ(r.rsDaysStep, c.step) << c.answer;
    EXPECT_EQ(r.stopLossStart, 0.125);
  }
}

TEST(SweepProgress, StepAndStockInProgressFollowTheStocksFinished) {
  struct Case {
    int steps, count;
    std::vector<int> stepByDone, stockByDone;  // for done = 0 .. count
  };
  const Case cases[] = {
      {6, 12, {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 6}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 12}},
      {6, 4, {1, 2, 4, 5, 6}, {1, 2, 3, 4, 4}},  // more steps than stocks: some are passed over
      {1, 3, {1, 1, 1, 1}, {1, 2, 3, 3}},
  };
  for (const Case& c : cases)
    for (int done = 0; done <= c.count; ++done) {
      EXPECT_EQ(sweepStepInProgress(done, c.count, c.steps), c.stepByDone[static_cast<size_t>(done)])
          << c.steps << " steps, " << done << " of " << c.count;
      EXPECT_EQ(sweepStockInProgress(done, c.count), c.stockByDone[static_cast<size_t>(done)]);
    }
  EXPECT_EQ(sweepStepInProgress(0, 0, 6), 6);  // an empty list has no stock left to wait for
  EXPECT_EQ(sweepStepInProgress(3, 5, 0), 0);  // no step to run
  EXPECT_EQ(sweepStockInProgress(0, 0), 0);
}

}  // namespace
}  // namespace zv
