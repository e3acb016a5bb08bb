// A list walk: one stock's failure of any kind is that stock's alone.
#include "run/list_run.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "analysis/analysis_context.h"
#include "settings/config.h"
#include "support/test_library.h"
#include "support/test_support.h"

namespace zv {
namespace {

TEST(WalkList, AStockThatFailsInAnyWayIsUnreadAndTheRunGoesOn) {
  test::EngineLibrary lib;
  for (const char* s : {"AAA", "BBB", "CCC"}) lib.writePrices(s, "2024-06-28,10,11,9,10.5,1000\r\n");
  const Config& config = lib.config;
  const IndexSeries& index = lib.index;
  for (int threads : {1, 3}) {
    std::vector<int> read(4, -1);
    RunOptions options;
    options.threads = threads;
    walkList({"AAA", "BBB", "NONE", "CCC"}, config, index, options, [&](AnalysisContext& ctx, int i, bool ok) {
      if (ok && ctx.series.stockSymbol == "BBB") throw std::bad_alloc();  // e.g. out of memory in its analysis
      read[static_cast<size_t>(i)] = ok ? 1 : 0;
    });
    EXPECT_EQ(read, (std::vector<int>{1, 0, 0, 1})) << threads << " threads";
  }
}

}  // namespace
}  // namespace zv
