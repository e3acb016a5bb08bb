/*
 * Generates sample libraries in temporary folders and checks what lands on disk, both as raw text
 * and through the program's own readers for prices, the index and company records. The tests cover
 * the default library, repeatability by seed, volume scaling with its refused values, and the
 * company database. Two small splitters turn a file into lines and a line into fields, so that
 * whole files can be compared piece by piece.
 */
#include "tools/sample_library.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "analysis/price_file.h"
#include "analysis/relative_strength.h"
#include "company/stock_data_store.h"
#include "platform/file_system.h"
#include "support/test_support.h"

namespace zv {
namespace {

// Text after the last CR LF is not returned but fails the check below: for "a\r\nb" the result
// holds only "a", and start is 3 while the size is 4. Empty text gives no lines and passes.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t eol; (eol = text.find("\r\n", start)) != std::string::npos; start = eol + 2)
    out.push_back(text.substr(start, eol - start));
  EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
  return out;
}

TEST(SampleLibrary, WritesReadablePriceFilesListsAndSettings) {
  test::TempDir dir;
  // The options stay at their defaults, so the row counts and length limits below describe the
  // default library.
  SampleLibraryOptions options;
  ASSERT_TRUE(generateSampleLibrary(dir.path(), options));

  IndexSeries index;
  ASSERT_TRUE(readIndexFile(index, (dir / "data/^ixic.txt").string()));
  PriceSeries s, ixic;
  ASSERT_TRUE(parseStockFile(ixic, (dir / "data/^ixic.txt").string()));
  EXPECT_EQ(ixic.rowCount, 1001);
  EXPECT_EQ(ixic.latestDate, dateFromYmd(2026, 12, 17));
  EXPECT_GT(ixic.lowestLow, 500);
  EXPECT_LT(ixic.highestHigh, 20000);

  std::vector<std::string> all = lines(test::readFile(dir / "watchlists/all.inc"));
  ASSERT_EQ(static_cast<int>(all.size()), options.stockCount);
  std::set<std::string> distinct;
  int shorterThanYear = 0, aboutHundred = 0;
  for (int i = 0; i < options.stockCount; ++i) {
    const std::string symbol = sampleSymbol(i);
    EXPECT_EQ(all[static_cast<size_t>(i)], symbol);
    EXPECT_EQ(symbol.size(), 4u);
    distinct.insert(symbol);
    const std::string file = (dir / "data" / (symbol + ".txt")).string();
    std::vector<std::string> fileLines = lines(test::readFile(file));
    ASSERT_TRUE(parseStockFile(s, file)) << symbol;
    // The one extra line is the header; a row the parser skipped would make the two counts differ.
    EXPECT_EQ(static_cast<size_t>(s.rowCount) + 1, fileLines.size()) << symbol << ": every line reads";
    EXPECT_EQ(s.latestDate, ixic.latestDate);
    for (int d = 0; d < s.rowCount; ++d) {
      // Rows are compared by position, so a stock with fewer rows has to match the first rows of
      // the index. The ASSERTs end the test at the first bad row instead of reporting thousands.
      ASSERT_EQ(s.dates[d], ixic.dates[d]) << symbol;  // the index covers the same days
      ASSERT_LE(s.lows[d], std::min(s.opens[d], s.closes[d])) << symbol << " day " << d;
      ASSERT_GE(s.highs[d], std::max(s.opens[d], s.closes[d])) << symbol << " day " << d;
      ASSERT_GT(s.lows[d], 0) << symbol;
      ASSERT_GT(s.volumes[d], 0) << symbol;
      int w = weekday(s.dates[d]);
      ASSERT_TRUE(w >= 1 && w <= 5) << symbol;
    }
    // Each comparison adds 0 or 1. A stock of 90 to 110 rows is counted in both totals, so it is
    // also one of the three or more short ones.
    shorterThanYear += s.rowCount < 277;
    aboutHundred += s.rowCount >= 90 && s.rowCount <= 110;
  }
  // A repeated symbol would leave the set smaller than the list.
  EXPECT_EQ(distinct.size(), all.size());
  EXPECT_GE(shorterThanYear, 3);
  EXPECT_EQ(aboutHundred, 1);

  for (const char* name : {"growth.inc", "ranging.inc"}) {
    std::vector<std::string> list = lines(test::readFile(dir / "watchlists" / name));
    EXPECT_GE(list.size(), 3u) << name;
    for (const std::string& symbol : list) EXPECT_TRUE(distinct.count(symbol)) << name;
  }
  // The settings name absolute, normalized folders, so the expected text is built from the same
  // form of the path.
  const std::string root = std::filesystem::absolute(dir.path()).lexically_normal().string();
  EXPECT_EQ(test::readFile(dir / "zorvanes.ini"),
            "[Paths]\r\nStock File Path=" + root + "/data\r\nInc File Path=" + root + "/watchlists\r\n");
}

TEST(SampleLibrary, IsTheSameForTheSameSeedAndFullLengthWithoutVaryingLengths) {
  test::TempDir a, b;
  SampleLibraryOptions options;
  options.stockCount = 40;  // beyond the named stocks too
  options.varyLengths = false;
  options.withWatchLists = false;
  options.withSettings = false;
  ASSERT_TRUE(generateSampleLibrary(a.path(), options));
  ASSERT_TRUE(generateSampleLibrary(b.path(), options));
  // Changed only after a and b are written: these two share a seed and must match byte for byte,
  // while c must differ in every stock's file.
  options.seed += 1;
  test::TempDir c;
  ASSERT_TRUE(generateSampleLibrary(c.path(), options));
  EXPECT_FALSE(fileExists(a / "zorvanes.ini"));
  EXPECT_FALSE(fileExists(a / "watchlists"));
  PriceSeries s;
  for (int i = 0; i < options.stockCount; ++i) {
    const std::string name = "data/" + sampleSymbol(i) + ".txt";
    const std::string text = test::readFile(a / name);
    EXPECT_EQ(text, test::readFile(b / name)) << name;
    EXPECT_NE(text, test::readFile(c / name)) << name;
    ASSERT_TRUE(parseStockText(s, text));
    EXPECT_EQ(s.rowCount, 1001) << name;
  }
  EXPECT_EQ(sampleSymbol(30), "XAAA");
  // Three letters after the X give 26 * 26 * 26 = 17576 symbols from index 30 on, so index 17606
  // is the first that needs a fourth letter.
  EXPECT_EQ(sampleSymbol(30 + 26 * 26 * 26), "XAAAA");
}

// Starts with one empty field and opens another at each comma, so empty fields are kept: "a,,b"
// gives three, and an empty line gives one.
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out(1);
  for (char c : line) {
    if (c == ',')
      out.emplace_back();
    else
      out.back().push_back(c);
  }
  return out;
}

TEST(SampleLibrary, VolumeScaleMultipliesTheVolumesAndNothingElse) {
  test::TempDir plain, scaled;
  SampleLibraryOptions options;
  options.withWatchLists = false;
  options.withSettings = false;
  ASSERT_TRUE(generateSampleLibrary(plain.path(), options));
  // Only the scale changes between the two runs; the seed stays, so the files can be compared line
  // by line.
  options.volumeScale = 1000;
  ASSERT_TRUE(generateSampleLibrary(scaled.path(), options));
  int beyond32Bits = 0;
  std::vector<std::string> names = {"^ixic"};
  for (int i = 0; i < options.stockCount; ++i) names.push_back(sampleSymbol(i));
  for (const std::string& name : names) {
    const std::string file = "data/" + name + ".txt";
    const std::vector<std::string> a = lines(test::readFile(plain / file)), b = lines(test::readFile(scaled / file));
    ASSERT_EQ(a.size(), b.size()) << name;
    EXPECT_EQ(a[0], b[0]) << name;
    for (size_t l = 1; l < a.size(); ++l) {
      std::vector<std::string> x = fields(a[l]), y = fields(b[l]);
      ASSERT_EQ(x.size(), 7u) << name << ": " << a[l];
      ASSERT_EQ(y.size(), 7u) << name << ": " << b[l];
      // The whole part of a volume 1000 times larger, divided by 1000, is the volume.
      EXPECT_EQ(std::stoll(y[5]) / 1000, std::stoll(x[5])) << name << ": " << a[l] << " / " << b[l];
      // Counts volumes above 2147483647, to show that the scaled files really hold numbers too
      // large for a signed 32-bit integer; hence std::stoll here.
      beyond32Bits += std::stoll(y[5]) > INT32_MAX;
      // With the volume made equal, one comparison covers the six other fields.
      x[5] = y[5];
      ASSERT_EQ(x, y) << name << ": prices and dates stay";
    }
  }
  EXPECT_GT(beyond32Bits, 10000);

  // Zero, a negative value, one above the limit and NaN. NaN compares false with every bound, so a
  // check written only as "too small or too large" would let it through.
  for (double bad : {0.0, -1.0, kMaxVolumeScale * 2.0, std::nan("")}) {
    test::TempDir dir;
    options.volumeScale = bad;
    std::string error;
    EXPECT_FALSE(generateSampleLibrary(dir / "lib", options, &error)) << bad;
    EXPECT_NE(error.find("volume scale"), std::string::npos) << error;
    // The folder did not exist before the call, so its absence shows that the scale was refused
    // before anything was created.
    EXPECT_FALSE(fileExists(dir / "lib")) << bad;
  }
}

TEST(SampleLibrary, CompanyDatabaseHoldsEveryStockWithInventedData) {
  test::TempDir dir;
  SampleLibraryOptions options;
  options.stockCount = 10;
  ASSERT_TRUE(generateSampleLibrary(dir.path(), options));
  // Generating again replaces the database rather than adding to it.
  ASSERT_TRUE(generateSampleLibrary(dir.path(), options));
  StockDataStore store;
  ASSERT_EQ(store.Init(dir / "watchlists" / kStockDataFileName), StockDataInit::Opened);
  const auto rows = store.allRecords();
  // Ten rows after two runs: records added a second time would make the count differ.
  ASSERT_EQ(rows->size(), 10u);
  bool apostrophe = false, profit = false;
  for (int i = 0; i < 10; ++i) {
    const CompanyRecord& r = rows->at(static_cast<size_t>(i));
    // The records must come back in the order of the sample symbols, since row i is compared with
    // symbol i.
    EXPECT_EQ(r.symbol, sampleSymbol(i));
    EXPECT_FALSE(r.name->empty());
    EXPECT_FALSE(r.exchange->empty());
    EXPECT_FALSE(r.industry->empty());
    EXPECT_TRUE(r.eps && r.yearEPSEstimate && r.nextYearEPSEstimate);
    // One such name among the ten is enough, so the flags gather over all rows and are checked
    // after the loop; the apostrophe must survive being stored and read back.
    apostrophe = apostrophe || r.name->find('\'') != std::string::npos;
    profit = profit || *r.eps > 0;
  }
  EXPECT_TRUE(apostrophe);
  EXPECT_TRUE(profit);
}

}  // namespace
}  // namespace zv
