// Runs over many stocks must give what a run on one thread gives. The counts tried: one, a
// few that leave stocks over, and more than a small list has stocks.
#pragma once
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <type_traits>

namespace zv::test {

inline constexpr int kThreadCounts[] = {1, 3, 8};

// Runs run(threads) on each count, a failure naming the count. When run returns a value, each
// count's must equal the one-thread value, which is returned.
template <class Run>
auto onEveryThreadCount(Run&& run) {
  using Result = std::invoke_result_t<Run&, int>;
  if constexpr (std::is_void_v<Result>) {
    for (int threads : kThreadCounts) {
      SCOPED_TRACE(std::to_string(threads) + " threads");
      run(threads);
    }
  } else {
    std::optional<Result> first;
    for (int threads : kThreadCounts) {
      SCOPED_TRACE(std::to_string(threads) + " threads");
      Result r = run(threads);
      if (!first)
        first = std::move(r);
      else
        EXPECT_EQ(r, *first) << "on " << threads << " threads, unlike on one";
    }
    return *first;
  }
}

}  // namespace zv::test
