/*
 * Checks that the RS averages computed for a folder of stock files equal those of a plain loop
 * over the same files, whatever the number of threads, and that storing them updates only rows
 * that exist. A generated sample library supplies the prices, and one broken file is added to be
 * passed over.
 */
#include "company/ranking.h"

#include <gtest/gtest.h>

#include "analysis/price_file.h"
#include "analysis/relative_strength.h"
#include "company/company_download.h"
#include "company/company_fixture.h"
#include "settings/config.h"
#include "support/thread_counts.h"
#include "tools/sample_library.h"

namespace zv {
namespace {

TEST(RSAverageTest, AveragesOfEveryReadableFileOnAnyThreadCount) {
  test::TempDir root;
  SampleLibraryOptions options;
  options.stockCount = 12;
  options.withWatchLists = false;
  options.withSettings = false;
  ASSERT_TRUE(generateSampleLibrary(root.path(), options));
  test::writeFile(root / "data" / "BROKEN.txt", "not a price file");
  Config config = defaultConfig();
  config.stockFilePath = (root / "data").string();
  IndexSeries index;
  ASSERT_TRUE(readIndexFile(index, (root / "data" / "^ixic.txt").string()));

  // The same averages as a plain read of each file, in file order.
  std::vector<RSAverages> expected;
  // Follows the order of stockFiles, because the results are compared position by position.
  for (const StockFileEntry& file : stockFiles(config.stockFilePath)) {
    PriceSeries series;
    if (!parseStockFile(series, (root / "data" / file.fileName).string())) continue;
    RSSeries rs;
    computeRelativeStrength(rs, series, index);
    expected.push_back({file.symbol, rs.rsAverage, rs.rsAveragePartial});
  }
  ASSERT_EQ(expected.size(), 13u);  // twelve stocks and the index, not the broken file
  test::onEveryThreadCount([&](int threads) {
    RSAverageOptions o;
    o.threads = threads;
    RSAverageStatus status;
    const auto averages = readRSAverages(config.stockFilePath, config, index, o, status);
    ASSERT_EQ(averages.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(averages[i].symbol, expected[i].symbol);
      // Compared exactly, without a tolerance: the thread count may not change even the last bit.
      EXPECT_EQ(averages[i].avg, expected[i].avg);
      EXPECT_EQ(averages[i].prevAvg, expected[i].prevAvg);
    }
    // Twelve stocks, the index and the broken file are done; the broken one is not among those
    // read.
    EXPECT_EQ(status.filesDone, 14);
    EXPECT_EQ(status.filesRead, 13);
  });

  // Stored for the rows there are; a stock without a row is not added.
  test::CompanyDb db;
  // Only two of the thirteen symbols get a row, so rows[0] belongs to expected[3] and rows[1] to
  // expected[5].
  db.addEps(expected[3].symbol, 1);
  db.addEps(expected[5].symbol, 1);
  const RSAverageStatus status = computeRSAverages(db.store, config, index);
  EXPECT_TRUE(status.stored);
  const auto rows = *db.store.allRecords();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].avgRS, expected[3].avg);
  EXPECT_EQ(rows[1].prevAvgRS, expected[5].prevAvg);
  EXPECT_NE(*rows[0].avgRS, 0);
}

}  // namespace
}  // namespace zv
