#include "download/daily_retry.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

DateTime at(int day, int hour, int minute) {
  return toDateTime(dateFromYmd(2024, 3, day)) + (hour * 60 + minute) / 1440.0;
}

TEST(DailyRetryTest, AFewTriesWithGrowingPausesNeverPastTheDay) {
  DailyRetry retry;
  ASSERT_TRUE(retry.planAfter(at(31, 16, 1), true));
  EXPECT_EQ(retry.status(), "Nothing could be fetched; trying again at 4:11:00 PM");
  EXPECT_FALSE(retry.due(at(31, 16, 10)));
  EXPECT_TRUE(retry.due(at(31, 16, 11)));
  ASSERT_TRUE(retry.planAfter(at(31, 16, 11), true));
  EXPECT_TRUE(retry.due(at(31, 16, 31)));
  ASSERT_TRUE(retry.planAfter(at(31, 16, 31), true));
  EXPECT_TRUE(retry.due(at(31, 17, 11)));
  EXPECT_FALSE(retry.planAfter(at(31, 17, 11), true));
  EXPECT_EQ(retry.status(), "Nothing could be fetched; no more tries today");
  EXPECT_FALSE(retry.due(at(31, 23, 59)));

  // A new day starts afresh; a try that would fall on the next day is not planned, and one due
  // yesterday is not due today.
  EXPECT_TRUE(retry.planAfter(at(30, 9, 0), true));
  EXPECT_FALSE(retry.due(at(31, 9, 30)));
  EXPECT_FALSE(retry.planAfter(at(29, 23, 55), true));
  // A run that fetched something ends the day's tries.
  EXPECT_TRUE(retry.planAfter(at(28, 16, 1), true));
  EXPECT_FALSE(retry.planAfter(at(28, 16, 11), false));
  EXPECT_FALSE(retry.due(at(28, 17, 0)));
  EXPECT_FALSE(retry.planAfter(at(28, 17, 0), true));
}

}  // namespace
}  // namespace zv
