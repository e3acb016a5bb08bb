#include "download/price_import.h"

#include <gtest/gtest.h>

#include "analysis/price_series.h"
#include "support/test_support.h"

namespace zv {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

const std::string kLibraryText =
    "Date,Open,High,Low,Close,Volume,Adj Close\r\n"
    "2024-01-04,11.25,12,10.5,11.75,3000,11.7\r\n"
    "2024-01-03,10.75,11.5,10.25,11,2000,10.95\r\n"
    "2024-01-02,10.5,11,10,10.75,1000,10.7\r\n";

TEST(ConvertPriceCsvTest, EveryLayoutGivesTheLibraryLayout) {
  const struct {
    const char* name;
    const char* csv;
  } layouts[] = {
      {"classic, newest first",
       "Date,Open,High,Low,Close,Volume,Adj Close\n2024-01-04,11.25,12,10.5,11.75,3000,11.7\n"
       "2024-01-03,10.75,11.5,10.25,11,2000,10.95\n2024-01-02,10.5,11,10,10.75,1000,10.7\n"},
      {"Adj Close before Volume, oldest first, CR LF",
       "Date,Open,High,Low,Close,Adj Close,Volume\r\n2024-01-02,10.5,11,10,10.75,10.7,1000\r\n"
       "2024-01-03,10.75,11.5,10.25,11,10.95,2000\r\n2024-01-04,11.25,12,10.5,11.75,11.7,3000\r\n"},
      {"M/d/yyyy dates, header in any case, quoted fields, null rows",
       "\xEF\xBB\xBF\"date\",\"OPEN\",\"High\",\"low\",\"Close\",\"adj close\",\"VOLUME\"\n"
       "\"1/4/2024\",\"11.25\",\"12.00\",\"10.50\",\"11.75\",\"11.70\",\"3000\"\n"
       "1/1/2024,null,null,null,null,null,null\n"
       "1/3/2024,10.75,11.5,10.25,11,10.95,2000.0\n\n1/2/2024,10.5,11,10,10.75,10.7,1000\n"},
  };
  for (const auto& layout : layouts) {
    SCOPED_TRACE(layout.name);
    const ConvertedPrices c = convertPriceCsv(layout.csv);
    ASSERT_TRUE(c.ok) << c.error;
    EXPECT_EQ(c.text, kLibraryText);
    EXPECT_EQ(c.days, 3);
  }
  // Six columns: the close stands in for the adjusted close.
  const ConvertedPrices six = convertPriceCsv("Date,Open,High,Low,Close,Volume\n2024-01-02,10.5,11,10,10.75,1000\n");
  ASSERT_TRUE(six.ok);
  EXPECT_EQ(six.text, "Date,Open,High,Low,Close,Volume,Adj Close\r\n2024-01-02,10.5,11,10,10.75,1000,10.75\r\n");
  EXPECT_EQ(convertPriceCsv(layouts[2].csv).rowsLeftOut, 1);
}

TEST(ConvertPriceCsvTest, RefusesTextWithoutDays) {
  const struct {
    const char* csv;
    const char* error;
  } cases[] = {
      {"", "the file is empty"},
      {"Date,Open,High,Low,Close\n2024-01-02,1,2,3,4\n", "the header has no Volume column"},
      {"Date,Open,High,Low,Close,Volume\n", "no line reads as a day of prices"},
      {"Date,Open,High,Low,Close,Volume\n2024-01-02,null,1,1,1,1\nx,1,1,1,1,1\n", "no line reads as a day of prices"},
      {"<html><body>Not found</body></html>\n", "the header has no Date column"}};
  for (const auto& c : cases) {
    const ConvertedPrices r = convertPriceCsv(c.csv);
    EXPECT_FALSE(r.ok) << c.csv;
    EXPECT_EQ(r.error, c.error) << c.csv;
  }
}

TEST(ConvertPriceCsvTest, VolumesBeyond32BitsAreWrittenToTheDigit) {
  // 2^53 - 1 is the largest volume a price file holds; the row above it is left out.
  const ConvertedPrices c = convertPriceCsv(
      "Date,Open,High,Low,Close,Volume\n2024-01-02,1,1,1,1,5000000001\n2024-01-03,2,2,2,2,9007199254740991\n"
      "2024-01-04,3,3,3,3,9007199254740993\n");
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(c.text,
            "Date,Open,High,Low,Close,Volume,Adj Close\r\n2024-01-03,2,2,2,2,9007199254740991,2\r\n"
            "2024-01-02,1,1,1,1,5000000001,1\r\n");
  EXPECT_EQ(c.rowsLeftOut, 1);
}

TEST(ImportPriceFileTest, ReplacesTheLibraryFileOnlyWithOneThatReads) {
  TempDir dir;
  const auto data = dir / "data";
  writeFile(data / "IBM.txt", "the old history\r\n");
  writeFile(dir / "IBM.csv", "Date,Open,High,Low,Close,Volume\n2024-01-02,10.5,11,10,10.75,1000\n");
  writeFile(dir / "broken.csv", "Date,Open,High,Low,Close,Volume\n2024-01-02,null,1,1,1,1\n");

  // A file without days: refused with its name and the reason, the old file kept byte for byte.
  ImportResult r = importPriceFile(dir / "broken.csv", data, "IBM");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "broken.csv: no line reads as a day of prices");
  EXPECT_EQ(readFile(data / "IBM.txt"), "the old history\r\n");

  r = importPriceFile(dir / "IBM.csv", data);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.symbol, "IBM");
  EXPECT_EQ(r.days, 1);
  PriceSeries series;
  ASSERT_TRUE(parseStockFile(series, (data / "IBM.txt").string()));
  EXPECT_EQ(series.rowCount, 1);
  EXPECT_DOUBLE_EQ(series.closes[0], 10.75);
  // Nothing is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data), std::filesystem::directory_iterator()), 1);

  EXPECT_FALSE(importPriceFile(dir / "IBM.csv", data, "../IBM").ok);
  EXPECT_FALSE(importPriceFile(dir / "missing.csv", data).ok);
  writeFile(dir / "list" / "a.csv", "x");
  writeFile(dir / "list" / "B.TXT", "x");
  writeFile(dir / "list" / "c.inc", "x");
  const auto files = importCandidates(dir / "list");
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].filename(), "a.csv");
  EXPECT_EQ(files[1].filename(), "B.TXT");
}

}  // namespace
}  // namespace zv
