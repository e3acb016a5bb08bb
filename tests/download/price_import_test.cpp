/*
 * Feeds CSV text to the price import and checks what comes out: the days, the text written for the
 * library, and the rows left out with their reasons. convertPriceCsv is tried on fixture files and
 * on short literals. importPriceFile is tried in a temporary folder, because it replaces a file on
 * disk and must leave the old one alone when it refuses. Converted days and lines run newest
 * first, so days.back() is the oldest day, and several checks depend on that order. The report
 * text is compared word for word, so a change of wording has to be made here too.
 */
#include "download/price_import.h"

#include <gtest/gtest.h>

#include "analysis/price_file.h"
#include "support/test_support.h"

namespace zv {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

const std::filesystem::path kLayouts = std::filesystem::path(ZORVANES_SOURCE_DIR) / "tests/download/import_layouts";

// Compares two lists day by day with exact equality, which holds because both sides parse the same
// decimal prices. With closeOnly, a comes from a file that has only closes: its open, high and low
// must all equal the close of b, and its volume must be 0. Adjusted closes are not compared, since
// some layouts do not carry the same ones.
bool sameDays(const std::vector<PriceDay>& a, const std::vector<PriceDay>& b, bool closeOnly) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].date != b[i].date || a[i].close != b[i].close) return false;
    if (closeOnly) {
      if (a[i].open != b[i].close || a[i].high != b[i].close || a[i].low != b[i].close || a[i].volume != 0)
        return false;
    } else if (a[i].open != b[i].open || a[i].high != b[i].high || a[i].low != b[i].low || a[i].volume != b[i].volume) {
      return false;
    }
  }
  return true;
}

// Each file holds the days of plain.csv (ISO dates, oldest first) in a layout users bring.
TEST(ConvertPriceCsvTest, EveryLayoutReadsToTheDaysOfThePlainFile) {
  // The plain file is the yardstick for all the layouts below, so its own result is pinned first;
  // if it failed to read, the later comparisons would say nothing.
  const ConvertedPrices plain = convertPriceCsv(readFile(kLayouts / "plain.csv"));
  ASSERT_TRUE(plain.ok) << plain.error;
  ASSERT_EQ(plain.days.size(), 5u);
  // The header is 41 characters long and its line end sits at 41, so a search from 50 skips it and
  // finds the end of the first row. The substring is thus the header plus the newest day.
  EXPECT_EQ(plain.text.substr(0, plain.text.find("\r\n", 50)),
            "Date,Open,High,Low,Close,Volume,Adj Close\r\n2018-05-16,186.07,188.46,186,188.18,19180000,181.32");
  // A volume of 3100000000 does not fit a signed 32-bit integer, and 185.1 shows that prices are
  // written without padding zeros.
  EXPECT_NE(plain.text.find("2018-05-15,186.78,187.07,185.1,186.44,3100000000,179.65\r\n"), std::string::npos);

  // Each row names a fixture and the layout that must be detected in it. closeOnly picks the
  // looser comparison in sameDays.
  const struct {
    const char* file;
    char separator, decimalMark;
    DayMonthOrder order;
    bool closeOnly;
  } layouts[] = {
      {"close_last_dollars_newest_first.csv", ',', '.', DayMonthOrder::MonthFirst, false},
      {"semicolon_decimal_comma.csv", ';', ',', DayMonthOrder::DayFirst, false},
      {"tabs_iso_time.txt", '\t', '.', DayMonthOrder::MonthFirst, false},
      {"quoted_thousands_month_names.csv", ',', '.', DayMonthOrder::MonthFirst, false},
      {"day_first_price_vol_suffix.csv", ',', '.', DayMonthOrder::DayFirst, false},
      {"yyyymmdd_timestamp_null_adj.csv", ',', '.', DayMonthOrder::MonthFirst, false},
      {"dd_mon_yyyy_blanks_cr.csv", ',', '.', DayMonthOrder::MonthFirst, false},
      {"close_only_index.csv", ',', '.', DayMonthOrder::MonthFirst, true},
  };
  // The trace adds the file name to any failure in the body, which would otherwise not tell which
  // layout broke.
  for (const auto& l : layouts) {
    SCOPED_TRACE(l.file);
    const std::string text = readFile(kLayouts / l.file);
    // Detection is checked apart from conversion, so a wrong guess of separator or decimal mark
    // shows up as such and not only as wrong days.
    const PriceCsvLayout layout = detectPriceCsvLayout(text);
    EXPECT_EQ(layout.separator, l.separator);
    EXPECT_EQ(layout.decimalMark, l.decimalMark);
    EXPECT_EQ(layout.dayMonthOrder, l.order);
    EXPECT_TRUE(layout.dayMonthOrderDecided);
    const ConvertedPrices c = convertPriceCsv(text);
    ASSERT_TRUE(c.ok) << c.error;
    EXPECT_EQ(c.rowsLeftOut, 0) << (c.leftOut.empty() ? "" : c.leftOut[0].reason);
    // A note would mean that the import had to assume something, such as the order of day and
    // month; these files leave nothing to assume.
    EXPECT_TRUE(c.notes.empty());
    EXPECT_TRUE(sameDays(c.days, plain.days, l.closeOnly));
  }
  // A null Adj Close keeps its day, with the field left empty.
  EXPECT_NE(convertPriceCsv(readFile(kLayouts / "yyyymmdd_timestamp_null_adj.csv"))
                .text.find("2018-05-14,189.01,189.53,187.86,188.15,20780000,\r\n"),
            std::string::npos);
}

TEST(ConvertPriceCsvTest, RowsLeftOutAreNamedWithTheirLineAndReason) {
  const ConvertedPrices c = convertPriceCsv(
      "Date,Open,High,Low,Close,Volume\n"
      "2024-01-08,10,11,9,10.5,1000\n"
      "2024-01-09,10,11,9,10.5,1,000\n"  // unquoted thousands: one field too many
      "2024-01-10,null,11,9,10.5,1000\n"
      "\n"
      "2024-01-11,10,11,9,10.5,1.5\n"
      "2024-01-12,10,11,9,10.5,\n"  // an empty volume is 0
      "2024-01-08,10,11,9,10.75,1000\n"
      "2024-01-32,10,11,9,10.5,1000\n"
      "2024-01-15,10,11,9,10.5,1000\n"
      "2024-01-16,10,11,9,10.5,1000\n"
      "2024-01-17,10,11,9,10.5,1000\n"
      "2024-01-18,10,11,9,10.5,1000\n");
  ASSERT_TRUE(c.ok) << c.error;
  // Twelve lines follow the header, but the blank one is not a row, which leaves 11. Five of them
  // are left out; that is less than half, so the conversion still succeeds.
  EXPECT_EQ(c.rows, 11);
  EXPECT_EQ(c.rowsLeftOut, 5);
  ASSERT_EQ(c.leftOut.size(), 5u);
  const std::pair<int, const char*> expected[] = {{3, "7 fields where the header names 6"},
                                                  {4, "Open \"null\" is not a price"},
                                                  {6, "Volume \"1.5\" is not a whole number of shares"},
                                                  {8, "a second row for 2024-01-08 (line 2 is kept)"},
                                                  {9, "Date \"2024-01-32\" is not a date"}};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(c.leftOut[i].line, expected[i].first);
    EXPECT_EQ(c.leftOut[i].reason, expected[i].second);
  }
  // The last comma ends an empty Adj Close, a column this source does not have.
  EXPECT_NE(c.text.find("2024-01-12,10,11,9,10.5,0,\r\n"), std::string::npos);
  EXPECT_NE(c.text.find("2024-01-08,10,11,9,10.5,1000,\r\n"), std::string::npos);
}

TEST(ConvertPriceCsvTest, RefusesTextThatDoesNotReadAsDays) {
  // When no row at all is usable, the answer is "no line reads as a day of prices", even where a
  // count could be given. The count of bad rows appears once some rows do read but more than half
  // do not, as with 2 of 3. A file with only dates and closes is accepted, but one that has an
  // Open must have the other prices as well.
  const struct {
    const char* csv;
    const char* error;
  } cases[] = {
      {"", "the file is empty"},
      {"Date,Open,High,Low\n2024-01-02,1,2,3\n", "the header has no Close column"},
      {"Date,Open,Close\n2024-01-02,1,2\n", "the header has no Low column"},
      {"Date,Open,High,Low,Close,Volume\n", "no line reads as a day of prices"},
      {"Date,Open,High,Low,Close,Volume\n2024-01-02,null,1,1,1,1\nx,1,1,1,1,1\n", "no line reads as a day of prices"},
      {"Date,Close\n2024-01-02,1\n2024-01-03,x\n2024-01-04,y\n", "2 of 3 rows do not read as days"},
      {"<html><body>Not found</body></html>\n", "the header has no Date column"},
      {"Date,Close\n\"2024-01-02,1\n", "no line reads as a day of prices"},
  };
  for (const auto& c : cases) {
    const ConvertedPrices r = convertPriceCsv(c.csv);
    EXPECT_FALSE(r.ok) << c.csv;
    EXPECT_EQ(r.error, c.error) << c.csv;
  }
}

TEST(ConvertPriceCsvTest, DayAndMonthAreDecidedFromTheWholeFile) {
  // 13/01 on the last row makes every row day-first.
  ConvertedPrices c = convertPriceCsv("Date,Close\n02/01/2024,1\n03/01/2024,2\n13/01/2024,3\n");
  ASSERT_TRUE(c.ok);
  // The oldest day is the first row, 02/01/2024. Read day first it is 2 January; read month first
  // it would be 1 February, so this date shows which order was applied.
  EXPECT_EQ(c.days.back().date, dateFromYmd(2024, 1, 2));
  EXPECT_TRUE(c.notes.empty());
  // Nothing above 12: month first, and the import says so.
  c = convertPriceCsv("Date,Close\n02/01/2024,1\n03/01/2024,2\n");
  ASSERT_TRUE(c.ok);
  // The same first row now gives 1 February, as nothing in the file rules out month first.
  EXPECT_EQ(c.days.back().date, dateFromYmd(2024, 2, 1));
  ASSERT_EQ(c.notes.size(), 1u);
  EXPECT_NE(c.notes[0].find("month first"), std::string::npos);
}

TEST(ConvertPriceCsvTest, VolumesBeyond32BitsAreWrittenToTheDigit) {
  // 2^53 - 1 is the largest volume a price file holds; the row above it is left out.
  const ConvertedPrices c = convertPriceCsv(
      "Date,Open,High,Low,Close,Volume\n2024-01-02,1,1,1,1,5000000001\n2024-01-03,2,2,2,2,9007199254740991\n"
      "2024-01-04,3,3,3,3,9007199254740993\n");
  ASSERT_TRUE(c.ok) << c.error;
  // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly. Leaving the row out avoids
  // storing a neighbouring number, while the two other volumes keep every digit.
  EXPECT_EQ(c.text,
            "Date,Open,High,Low,Close,Volume,Adj Close\r\n2024-01-03,2,2,2,2,9007199254740991,\r\n"
            "2024-01-02,1,1,1,1,5000000001,\r\n");
  EXPECT_EQ(c.rowsLeftOut, 1);
}

TEST(ConvertPriceCsvTest, NegativeVolumesAreRefusedAndNothingOfThemIsStored) {
  const ConvertedPrices c = convertPriceCsv(
      "Date,Open,High,Low,Close,Volume\n"
      "2024-01-02,10,11,9,10.5,1000\n"
      "2024-01-03,10,11,9,10.5,-1000\n"
      "2024-01-04,10,11,9,10.5,-2K\n"
      "2024-01-05,10,11,9,10.75,2000\n"
      "2024-01-08,10,11,9,11,3000\n");
  ASSERT_TRUE(c.ok) << c.error;
  // Two of five rows is below half, so the file is accepted without them. The minus sign is
  // refused with a plain number and with a K suffix alike, and the reason quotes the field as it
  // was written.
  EXPECT_EQ(c.rowsLeftOut, 2);
  ASSERT_EQ(c.leftOut.size(), 2u);
  EXPECT_EQ(c.leftOut[0].line, 3);
  EXPECT_EQ(c.leftOut[0].reason, "Volume \"-1000\" is not a whole number of shares");
  EXPECT_EQ(c.leftOut[1].line, 4);
  EXPECT_EQ(c.leftOut[1].reason, "Volume \"-2K\" is not a whole number of shares");
  EXPECT_EQ(c.days.size(), 3u);
  EXPECT_EQ(c.text,
            "Date,Open,High,Low,Close,Volume,Adj Close\r\n2024-01-08,10,11,9,11,3000,\r\n"
            "2024-01-05,10,11,9,10.75,2000,\r\n2024-01-02,10,11,9,10.5,1000,\r\n");

  // A file of nothing else is refused whole: the library file stays as it was.
  TempDir dir;
  writeFile(dir / "data" / "IBM.txt", "the old history\r\n");
  writeFile(dir / "ibm.csv", "Date,Close,Volume\n2024-01-02,10,-5\n2024-01-03,11,-6\n");
  // With no symbol given, the target comes from the name of the source file, which here leads to
  // the library file written above.
  const ImportResult r = importPriceFile(dir / "ibm.csv", dir / "data");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(importReportText(r).find("line 2: Volume \"-5\" is not a whole number of shares"), std::string::npos)
      << importReportText(r);
  EXPECT_EQ(readFile(dir / "data" / "IBM.txt"), "the old history\r\n");
  // The same source under a symbol that has no file yet must not leave an empty or partial one
  // behind.
  EXPECT_FALSE(importPriceFile(dir / "ibm.csv", dir / "data", "NEW").ok);
  EXPECT_FALSE(std::filesystem::exists(dir / "data" / "NEW.txt"));
}

// The steps share one data folder and run in order: a refused import keeps the old file, a good
// one replaces it, and the later ones must not disturb the folder.
TEST(ImportPriceFileTest, ReplacesTheLibraryFileOnlyWithOneThatReadsBack) {
  TempDir dir;
  const auto data = dir / "data";
  writeFile(data / "IBM.txt", "the old history\r\n");
  writeFile(dir / "ibm.csv", "Date,Open,High,Low,Close,Volume\n2024-01-02,10.5,11,10,10.75,1000\n");
  writeFile(dir / "broken.csv", "Date,Close\n2024-01-02,1\n2024-01-03,x\n2024-01-04,y\n");

  // More than half of the rows do not read: refused with the file, the lines and the reasons.
  ImportResult r = importPriceFile(dir / "broken.csv", data, "IBM");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(importReportText(r),
            "broken.csv: 2 of 3 rows do not read as days; IBM.txt is unchanged\n"
            "  2 of 3 rows left out:\n"
            "    line 3: Close \"x\" is not a price\n"
            "    line 4: Close \"y\" is not a price\n");
  EXPECT_EQ(readFile(data / "IBM.txt"), "the old history\r\n");

  r = importPriceFile(dir / "ibm.csv", data);  // the symbol in upper case
  ASSERT_TRUE(r.ok) << r.error;
  // A single day is reported in the singular.
  EXPECT_EQ(importReportText(r), "Imported IBM: 1 day\n");
  PriceSeries series;
  // The stored file is read with the parser for library files, not with the import's own, so the
  // two have to agree on the format.
  ASSERT_TRUE(parseStockFile(series, (data / "IBM.txt").string()));
  EXPECT_EQ(series.rowCount, 1);
  EXPECT_DOUBLE_EQ(series.closes[0], 10.75);
  // Nothing is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data), std::filesystem::directory_iterator()), 1);

  // A .txt already in the library layout is stored as it is.
  const std::string library =
      "Date,Open,High,Low,Close,Volume,Adj Close\r\n2024-01-03,10.50,11,10,10.75,1000,10.7\r\n"
      "2024-01-02,10.5,11,10,10.25,900,10.2\r\n";
  // The 10.50 in the first row is the telling part: a price turned into a number and printed again
  // could lose its last zero.
  writeFile(dir / "QZAR.txt", library);
  ASSERT_TRUE(importPriceFile(dir / "QZAR.txt", data).ok);
  EXPECT_EQ(readFile(data / "QZAR.txt"), library);

  // The symbol becomes part of a file name, so one that holds a path would put the file outside
  // the data folder.
  EXPECT_FALSE(importPriceFile(dir / "ibm.csv", data, "../IBM").ok);
  EXPECT_FALSE(importPriceFile(dir / "missing.csv", data).ok);
  writeFile(dir / "list" / "a.csv", "x");
  writeFile(dir / "list" / "B.TXT", "x");
  writeFile(dir / "list" / "c.inc", "x");
  // Extensions match in either case and .inc is not offered. In plain byte order B would come
  // before a, so the order expected here ignores case.
  const auto files = importCandidates(dir / "list");
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].filename(), "a.csv");
  EXPECT_EQ(files[1].filename(), "B.TXT");
}

TEST(ImportReportTextTest, NamesTheFirstRowsLeftOutAndCountsTheRest) {
  ImportResult r;
  r.ok = true;
  r.symbol = "QZAR";
  r.days = 20;
  r.rows = 27;
  r.rowsLeftOut = 7;
  for (int line = 2; line < 7; ++line) r.leftOut.push_back({line, "why"});
  r.notes = {"a note"};
  EXPECT_EQ(importReportText(r),
            "Imported QZAR: 20 days\n  a note\n  7 of 27 rows left out:\n    line 2: why\n    line 3: why\n"
            "    line 4: why\n    line 5: why\n    line 6: why\n    and 2 more\n");
}

}  // namespace
}  // namespace zv
