// A list walk: one stock's failure of any kind is that stock's alone.
#include "run/list_run.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "analysis/analysis_context.h"
#include "settings/config.h"
#include "support/test_support.h"

namespace zv {
namespace {

TEST(WalkList, AStockThatFailsInAnyWayIsUnreadAndTheRunGoesOn) {
  test::TempDir dir;
  Config config = defaultConfig();
  config.StockFilePath = (dir / "data").string();
  config.showRS = false;
  for (const char* s : {"AAA", "BBB", "CCC"})
    test::writeFile(dir / "data" / (std::string(s) + ".txt"),
                    "Date,Open,High,Low,Close,Volume\r\n2024-06-28,10,11,9,10.5,1000\r\n");
  IndexSeries index;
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
