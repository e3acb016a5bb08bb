// The worker count of a run: the CPUs the process may use (taskset), or the count asked for.
#include <sched.h>

#include <gtest/gtest.h>

#include "platform/cpu_count.h"
#include "run/list_run.h"

namespace zv {
namespace {

TEST(RunThreads, FollowTheAffinityMaskUnlessACountIsGiven) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof(all), &all), 0);
  EXPECT_EQ(usableCpuCount(), CPU_COUNT(&all));
  int first = 0;
  while (!CPU_ISSET(first, &all)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
  EXPECT_EQ(usableCpuCount(), 1);
  EXPECT_EQ(runThreadCount(RunOptions{}, 10), 1);
  RunOptions four;
  four.threads = 4;
  EXPECT_EQ(runThreadCount(four, 10), 4);
  EXPECT_EQ(runThreadCount(four, 3), 3);  // never more threads than stocks
  ASSERT_EQ(sched_setaffinity(0, sizeof(all), &all), 0);
}

}  // namespace
}  // namespace zv
