// The ordered work queue: units handed out in order, groups taken in order and whole, never more
// than the window ahead, a cancel that still takes what was handed out, failures rethrown.
#include "run/work_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "support/thread_counts.h"

namespace zv {
namespace {

// What a run did: the units in the order they were handed out, and the groups in the order
// taken with the units each held done when it was.
struct Trace {
  std::vector<size_t> started, taken;
  std::vector<int> doneAtTake;
};

TEST(OrderedWork, UnitsGoOutInOrderAndGroupsAreTakenWholeAndInOrder) {
  test::onEveryThreadCount([](int threads) {
    for (size_t groupSize : {size_t{1}, size_t{3}, size_t{7}}) {
      SCOPED_TRACE(groupSize);
      constexpr size_t kUnits = 50;
      constexpr size_t kWindow = 2;
      std::vector<std::atomic<int>> done(kUnits);
      std::atomic<size_t> takenGroups{0};
      std::atomic<bool> aheadOfWindow{false};
      std::mutex lock;
      Trace trace;
      OrderedWork work;
      work.units = kUnits;
      work.groupSize = groupSize;
      work.window = kWindow;
      work.threads = threads;
      work.start = [&](size_t u) {
        trace.started.push_back(u);  // one call at a time
        return true;
      };
      work.work = [&](size_t u, int w) {
        EXPECT_GE(w, 0);
        EXPECT_LT(w, std::max(threads, 1));
        if (u / groupSize >= takenGroups + kWindow) aheadOfWindow = true;
        done[u] = 1;
      };
      work.take = [&](size_t g) {
        int whole = 1;
        for (size_t u = g * groupSize; u < std::min(kUnits, (g + 1) * groupSize); ++u) whole &= done[u].load();
        std::lock_guard<std::mutex> hold(lock);
        trace.taken.push_back(g);
        trace.doneAtTake.push_back(whole);
        takenGroups = g + 1;
      };
      EXPECT_EQ(runOrdered(work), kUnits);
      EXPECT_FALSE(aheadOfWindow);
      std::vector<size_t> units(kUnits), groups((kUnits + groupSize - 1) / groupSize);
      for (size_t i = 0; i < units.size(); ++i) units[i] = i;
      for (size_t g = 0; g < groups.size(); ++g) groups[g] = g;
      EXPECT_EQ(trace.started, units);
      EXPECT_EQ(trace.taken, groups);
      EXPECT_EQ(trace.doneAtTake, std::vector<int>(groups.size(), 1));
    }
  });
}

TEST(OrderedWork, ACancelHandsOutNoMoreAndTakesTheGroupsHandedOutWhole) {
  test::onEveryThreadCount([](int threads) {
    std::atomic<int> worked{0};
    std::vector<size_t> taken;
    OrderedWork work;
    work.units = 20;
    work.groupSize = 2;
    work.threads = threads;
    work.start = [](size_t u) { return u < 7; };  // units 0 .. 6: groups 0 .. 2 whole, 3 in half
    work.work = [&](size_t, int) { ++worked; };
    work.take = [&](size_t g) { taken.push_back(g); };
    EXPECT_EQ(runOrdered(work), 7u);
    EXPECT_EQ(worked, 7);
    EXPECT_EQ(taken, (std::vector<size_t>{0, 1, 2}));
  });
}

TEST(OrderedWork, AFailureStopsTheRunAndIsRethrown) {
  test::onEveryThreadCount([](int threads) {
    for (const bool inTake : {false, true}) {
      SCOPED_TRACE(inTake);
      std::atomic<size_t> highest{0};
      OrderedWork work;
      work.units = 1000;
      work.window = 4;
      work.threads = threads;
      work.work = [&](size_t u, int) {
        highest = std::max(highest.load(), u);
        if (!inTake && u == 10) throw std::runtime_error("unit 10");
      };
      work.take = [&](size_t g) {
        if (inTake && g == 10) throw std::runtime_error("group 10");
      };
      EXPECT_THROW(runOrdered(work), std::runtime_error);
      EXPECT_LT(highest, 100u);  // the hand-out stopped
    }
  });
}

}  // namespace
}  // namespace zv
