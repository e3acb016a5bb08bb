// The bytes each writer of price files puts down, held in fixtures made before the writers
// shared one formatting: the download (the chart answer, then the lines kept), the import and
// the library generator. Awkward values throughout: many decimals, float noise, prices far
// below a cent and near a billion, volumes beyond 32 bits.
#include <gtest/gtest.h>

#include "download/price_download.h"
#include "download/price_import.h"
#include "support/test_support.h"
#include "tools/sample_library.h"

namespace zv {
namespace {

using test::readFile;

const std::filesystem::path kFixtures =
    std::filesystem::path(ZORVANES_SOURCE_DIR) / "tests/download/price_file_writers";

TEST(PriceFileWritersTest, TheDownloadWritesTheFixtureBytes) {
  const ChartConversion c = chartAnswerToHistory(readFile(kFixtures / "chart_answer.json"),
                                                 {"AWK", dateFromYmd(2024, 1, 1), dateFromYmd(2024, 1, 31)});
  ASSERT_TRUE(c.ok) << c.error;
  int pieces = 0;
  const std::string written = keptHistoryLines(c.text, pieces);
  EXPECT_EQ(written, readFile(kFixtures / "download.txt"));
  // The converted answer is the same lines with the service's LF ends.
  std::string lf = written;
  for (size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
  EXPECT_EQ(c.text, lf);
}

TEST(PriceFileWritersTest, TheImportWritesTheFixtureBytes) {
  const ConvertedPrices converted = convertPriceCsv(readFile(kFixtures / "import_source.csv"));
  ASSERT_TRUE(converted.ok) << converted.error;
  EXPECT_EQ(converted.text, readFile(kFixtures / "import.txt"));
}

TEST(PriceFileWritersTest, TheGeneratorWritesTheFixtureBytes) {
  // Stocks of two, three and four decimals, the index, volumes scaled past 2^32.
  test::TempDir dir;
  SampleLibraryOptions options;
  options.stockCount = 17;
  options.days = 12;
  options.varyLengths = false;
  options.withWatchLists = false;
  options.withSettings = false;
  options.volumeScale = 1000;
  std::string error;
  ASSERT_TRUE(generateSampleLibrary(dir.path(), options, &error)) << error;
  for (const char* file : {"^ixic.txt", "QZAR.txt", "OQTX.txt", "FQUY.txt"})
    EXPECT_EQ(readFile(dir / "data" / file), readFile(kFixtures / "genlib" / file)) << file;
}

}  // namespace
}  // namespace zv
