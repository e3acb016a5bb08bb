/*
 * Tests the path from a downloaded price text to a file in the price library. The conversion tests
 * pass a CSV to convertPriceCsv or convertPriceCsvByTicker and check the days read, the text
 * written and the rows left out, with their line and reason. The import tests put a source file in
 * a temporary folder, run importPriceFile on it and read the data folder afterwards, so a refusal
 * is checked on disk as well as in the result. Many messages are compared in full, so a new
 * wording in the importer has to be carried over here.
 */
#include "download/price_import.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "analysis/price_file.h"
#include "platform/file_lock.h"
#include "support/test_support.h"

namespace zv {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

// Leaves the other options at their defaults. With no symbol given the name comes from the source
// file: ibm.csv is stored as IBM.txt.
ImportOptions optionsOf(std::string symbol, bool replace = false) {
  ImportOptions o;
  o.symbol = std::move(symbol);
  o.replace = replace;
  return o;
}

// For sources of one stock; a file of several tickers goes to importPriceFile directly. A refused
// import yields a result too, with ok false and the error set, so refusals are checked through
// this helper as well.
ImportResult importOne(const std::filesystem::path& file, const std::filesystem::path& folder,
                       const ImportOptions& options = {}) {
  std::vector<ImportResult> results = importPriceFile(file, folder, options);
  EXPECT_EQ(results.size(), 1u);
  return results.front();
}

// The build has to define ZORVANES_SOURCE_DIR; the fixtures are read from the source tree and not
// from the build folder.
const std::filesystem::path kLayouts = std::filesystem::path(ZORVANES_SOURCE_DIR) / "tests/download/import_layouts";

// How much of the plain file's days a layout can carry. sameDays uses it to choose what to expect
// for the fields a layout lacks: a volume of 0 for NoVolume, and for CloseOnly also open, high and
// low equal to the close.
enum class Kept { AllFields, CloseOnly, NoVolume };

// Compares doubles exactly, without a tolerance: 186.07 and 186,07 are the same decimal number and
// have to give the same double. Only the day of each line is compared, not the rest of a
// PriceLine.
bool sameDays(const std::vector<PriceLine>& lines, const std::vector<PriceLine>& plainLines, Kept kept) {
  // The loop below reads b[i] for each i of a, so the sizes have to match first.
  if (lines.size() != plainLines.size()) return false;
  std::vector<PriceDay> a, b;
  for (const PriceLine& l : lines) a.push_back(l.day);
  for (const PriceLine& l : plainLines) b.push_back(l.day);
  for (size_t i = 0; i < a.size(); ++i) {
    // Date and close are expected from each layout, whatever it lacks, so they are checked before
    // kept is looked at.
    if (a[i].date != b[i].date || a[i].close != b[i].close) return false;
    // A day with a close alone is flat: a close of 188.18 has to come back as open, high and low
    // of 188.18, hence the comparison with b's close and not with b's open, high and low.
    if (kept == Kept::CloseOnly) {
      if (a[i].open != b[i].close || a[i].high != b[i].close || a[i].low != b[i].close || a[i].volume != 0)
        return false;
    } else if (a[i].open != b[i].open || a[i].high != b[i].high || a[i].low != b[i].low ||
               a[i].volume != (kept == Kept::NoVolume ? 0 : b[i].volume)) {
      return false;
    }
  }
  return true;
}

// Each file holds the days of plain.csv (ISO dates, oldest first) in a layout users bring; each
// text of the second table is a number whose decimal mark a reading could get wrong.
TEST(ConvertPriceCsvTest, EveryLayoutReadsToTheDaysOfThePlainFile) {
  // The yardstick for all layouts below, so the test stops here if it does not read; comparing
  // with an empty list would prove nothing.
  const ConvertedPrices plain = convertPriceCsv(readFile(kLayouts / "plain.csv"));
  ASSERT_TRUE(plain.ok) << plain.error;
  ASSERT_EQ(plain.lines.size(), 5u);
  // The header takes characters 0 to 40 and its line end 41 and 42. Searching from 50 skips that
  // line end and finds the one of the first row, so header and first row are compared together.
  // The first row is the newest day, although the source is oldest first.
  EXPECT_EQ(plain.text.substr(0, plain.text.find("\r\n", 50)),
            "Date,Open,High,Low,Close,Volume,Adj Close\r\n2018-05-16,186.07,188.46,186,188.18,19180000,181.32");
  // This volume is above 2147483647, so it would not survive a signed 32-bit integer.
  EXPECT_NE(plain.text.find("2018-05-15,186.78,187.07,185.1,186.44,3100000000,179.65\r\n"), std::string::npos);

  const auto M = DayMonthOrder::MonthFirst, D = DayMonthOrder::DayFirst;
  const struct {
    const char* file;
    char separator, decimalMark;
    DayMonthOrder order;
    Kept kept = Kept::AllFields;
    // Also sets how many stocks the file has to yield, and in which order.
    std::vector<std::string> tickers = {""};
    const char* leftOut = "";  // the one row left out, when there is one
  } layouts[] = {
      {"close_last_dollars_newest_first.csv", ',', '.', M},
      {"semicolon_decimal_comma.csv", ';', ',', D},
      {"tabs_iso_time.txt", '\t', '.', M},
      {"quoted_thousands_month_names.csv", ',', '.', M},
      {"day_first_price_vol_suffix.csv", ',', '.', D},
      {"yyyymmdd_timestamp_null_adj.csv", ',', '.', M},
      {"dd_mon_yyyy_blanks_cr.csv", ',', '.', M},
      {"close_only_index.csv", ',', '.', M, Kept::CloseOnly},
      {"ticker_per_row_brackets_two_tickers.csv", ',', '.', M, Kept::AllFields, {"QZAR.US", "BZXU.US"}},
      {"ticker_per_row_no_brackets.csv", ',', '.', M, Kept::AllFields, {"QZAR"}},
      {"terminal_no_header_dotted.csv", ',', '.', M},
      {"german_windows_code_page.csv", ';', ',', D},
      {"french_day_first_slashes.csv", ';', ',', D},
      {"spanish_tabs.csv", '\t', ',', D},
      {"italian.csv", ';', ',', D},
      {"comments_before_header_scientific_volume.csv", ',', '.', M},
      {"dash_volume.csv", ',', '.', M, Kept::NoVolume},
      {"impossible_day_left_out.csv", ',', '.', M, Kept::AllFields, {""}, "High 187.45 is below Low 190.06"},
  };
  for (const auto& l : layouts) {
    // The checks of the loop share their line numbers; the trace tells which fixture failed.
    SCOPED_TRACE(l.file);
    const std::string text = readFile(kLayouts / l.file);
    // Detection is checked apart from conversion, so a wrong separator or mark is reported as such
    // and not only as days that differ.
    const PriceCsvLayout layout = detectPriceCsvLayout(text);
    EXPECT_EQ(layout.separator, l.separator);
    EXPECT_EQ(layout.decimalMark, l.decimalMark);
    EXPECT_EQ(layout.dayMonthOrder, l.order);
    // No fixture may rest on the month-first fallback; DayAndMonthAreDecidedFromTheWholeFile
    // covers that.
    EXPECT_TRUE(layout.dayMonthOrderDecided);
    const std::vector<ConvertedPrices> stocks = convertPriceCsvByTicker(text);
    // Has to hold before the loop, which uses the stock's position as the index into l.tickers.
    ASSERT_EQ(stocks.size(), l.tickers.size());
    for (size_t i = 0; i < stocks.size(); ++i) {
      const ConvertedPrices& c = stocks[i];
      ASSERT_TRUE(c.ok) << c.error;
      EXPECT_EQ(c.ticker, l.tickers[i]);
      // *l.leftOut is the first character of the reason: a table row that gives a reason expects 1
      // row left out, the others 0. The message looks at c.leftOut before taking its first
      // element.
      EXPECT_EQ(c.rowsLeftOut, *l.leftOut ? 1 : 0) << (c.leftOut.empty() ? "" : c.leftOut[0].reason);
      if (*l.leftOut && !c.leftOut.empty()) {
        EXPECT_EQ(c.leftOut[0].reason, l.leftOut);
      }
      // Notes tell the user of a guess, such as reading dates month first, and these files leave
      // nothing to guess.
      EXPECT_TRUE(c.notes.empty());
      EXPECT_TRUE(sameDays(c.lines, plain.lines, l.kept));
    }
  }
  // A null Adj Close keeps its day, with the field left empty.
  EXPECT_NE(convertPriceCsv(readFile(kLayouts / "yyyymmdd_timestamp_null_adj.csv"))
                .text.find("2018-05-14,189.01,189.53,187.86,188.15,20780000,\r\n"),
            std::string::npos);

  // The decimal mark is told by the whole file, or the file is refused until it is given: a
  // price read a thousand times too high is never stored.
  const struct {
    // In the first text 0.182 cannot be a grouped 182, as no thousands group starts with a lone 0,
    // so "." is the decimal mark. In the third, 1.234,56 holds both marks and the last one is the
    // decimal, which then makes 181.990 in the next row a grouped 181990.
    const char* csv;
    // Without a value the mark has to be told from the text; a value settles it from outside and
    // no evidence is needed.
    std::optional<char> given;
    double close;       // 0: refused
    const char* error;  // when refused
  } marks[] = {
      {"Date;Open;High;Low;Close;Volume\n2024-01-02;0.182;0.183;0.180;0.181;1000\n", {}, 0.181, ""},
      {"Date\tOpen\tHigh\tLow\tClose\n2024-01-02\t0,182\t0,183\t0,180\t0,181\n", {}, 0.181, ""},
      {"Date;Close\n2024-01-02;1.234,56\n2024-01-03;181.990\n", {}, 1234.56, ""},
      {"Date;Close;Volume\n2024-01-02;181.990;1.234\n", {}, 181990, ""},  // shares are whole: "1.234" groups
      {"Date,Close\n2024-01-02,\"1,250\"\n", {}, 1250, ""},               // a "," separator means "."
      {"Date;Open;High;Low;Close\n2024-01-02;181.990;182.000;181.500;181.750\n",
       {},
       0,
       "no number tells the decimal mark: \"181.990\" on line 2 reads as 181.99 with \".\" and as 181990 with \",\""},
      {"Date\tClose\n2024-01-02\t1,250\n",
       {},
       0,
       "no number tells the decimal mark: \"1,250\" on line 2 reads as 1250 with \".\" and as 1.25 with \",\""},
      {"Date;Close\n2024-01-02;0.5\n2024-01-03;1,25\n",
       {},
       0,
       "the numbers show both decimal marks (\"0.5\" on line 2, \"1,25\" on line 3)"},
      {"Date;Open;High;Low;Close\n2024-01-02;181.990;182.000;181.500;181.750\n", '.', 181.75, ""},
      {"Date;Open;High;Low;Close\n2024-01-02;181.990;182.000;181.500;181.750\n", ',', 181750, ""},
  };
  for (const auto& m : marks) {
    SCOPED_TRACE(m.csv);
    ConvertOptions options;
    options.decimalMark = m.given;
    const ConvertedPrices c = convertPriceCsv(m.csv, options);
    // 0 is free to mean a refusal because the converter does not take 0 as a price.
    if (m.close == 0) {
      EXPECT_FALSE(c.ok);
      // Sets this refusal apart from the others: the same text converts once the mark is given.
      // The last two rows of the table do so, where 181.750 becomes 181.75 with "." and 181750
      // with ",".
      EXPECT_TRUE(c.decimalMarkOpen);
      EXPECT_EQ(c.error, m.error);
      continue;
    }
    ASSERT_TRUE(c.ok) << c.error;
    // The lines are newest first, so back() is the oldest day. For the text with 1.234,56 on 2
    // January and 181.990 on 3 January that is 1234.56.
    EXPECT_EQ(c.lines.back().day.close, m.close);
  }
  // With a "," separator a quoted "0,182" is no grouped 182: the row is left out.
  const ConvertedPrices zero = convertPriceCsv("Date,Close\n2024-01-02,\"0,182\"\n2024-01-03,1\n2024-01-04,2\n");
  // The rows with closes 1 and 2 keep the bad row at one in three; a text is refused whole when
  // more than half of its rows do not read.
  ASSERT_EQ(zero.leftOut.size(), 1u);
  EXPECT_EQ(zero.leftOut[0].reason, "Close \"0,182\" is not a price");
}

// Five of the eleven rows are bad. The good rows from 2024-01-15 on are needed: without them five
// of seven would be bad and the whole text would be refused before a single row could be checked.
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
  // The comma at the end is the empty Adj Close field, which the library layout has even when the
  // source has no such column.
  EXPECT_NE(c.text.find("2024-01-12,10,11,9,10.5,0,\r\n"), std::string::npos);
  EXPECT_NE(c.text.find("2024-01-08,10,11,9,10.5,1000,\r\n"), std::string::npos);
}

// A row cut short has no volume to store: it is left out, not stored with 0 (a merge would put
// that 0 over the library's volume); an empty field is still a volume of 0.
TEST(ConvertPriceCsvTest, ARowCutShortIsLeftOut) {
  const ConvertedPrices c = convertPriceCsv(
      "Date,Open,High,Low,Close,Adj Close,Volume\n"
      "2024-01-08,10,11,9,10.5,10.5,1000\n"
      "2024-01-09,10,11,9,10.5,10.5\n"
      "2024-01-10,10,11,9,10.5,10.5,\n"
      "2024-01-11,10,11,9,10.5,10.5,3000\n");
  ASSERT_TRUE(c.ok) << c.error;
  ASSERT_EQ(c.leftOut.size(), 1u);
  EXPECT_EQ(c.leftOut[0].line, 3);
  EXPECT_EQ(c.leftOut[0].reason, "6 fields where the header names 7");
  // The source has Adj Close before Volume and the library layout has them the other way round, so
  // the volume of 0 now stands before the adjusted close of 10.5.
  EXPECT_NE(c.text.find("2024-01-10,10,11,9,10.5,0,10.5\r\n"), std::string::npos);
}

// A header has to name a date and either a close alone or all four prices: Date,Close passes,
// while Date,Open,Close is refused because an open without high and low makes no day.
TEST(ConvertPriceCsvTest, RefusesTextThatDoesNotReadAsDays) {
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
  // When no row reads, the error is the general one; when some do but too few, it gives the
  // numbers. One good row and two bad ones make "2 of 3 rows do not read as days".
  for (const auto& c : cases) {
    const ConvertedPrices r = convertPriceCsv(c.csv);
    EXPECT_FALSE(r.ok) << c.csv;
    EXPECT_EQ(r.error, c.error) << c.csv;
  }
}

// The order of day and month belongs to the file, not to a row, so one telling row changes how all
// the others read. The same 02/01/2024 is expected as 2 January in the first text and as 1
// February in the second.
TEST(ConvertPriceCsvTest, DayAndMonthAreDecidedFromTheWholeFile) {
  // 13/01 on the last row makes every row day-first.
  ConvertedPrices c = convertPriceCsv("Date,Close\n02/01/2024,1\n03/01/2024,2\n13/01/2024,3\n");
  ASSERT_TRUE(c.ok);
  // back() is the oldest day, here the first row of the text. Its own numbers leave the order
  // open; only the 13/01 row settles it.
  EXPECT_EQ(c.lines.back().day.date, dateFromYmd(2024, 1, 2));
  EXPECT_TRUE(c.notes.empty());
  // Nothing above 12: month first, and the import says so.
  c = convertPriceCsv("Date,Close\n02/01/2024,1\n03/01/2024,2\n");
  ASSERT_TRUE(c.ok);
  EXPECT_EQ(c.lines.back().day.date, dateFromYmd(2024, 2, 1));
  ASSERT_EQ(c.notes.size(), 1u);
  EXPECT_NE(c.notes[0].find("month first"), std::string::npos);
  // 12 in either place tells nothing: it is a month as well as a day.
  for (const char* csv : {"Date,Close\n12/01/2024,1\n11/02/2024,2\n", "Date,Close\n01/12/2024,1\n02/11/2024,2\n"}) {
    SCOPED_TRACE(csv);
    c = convertPriceCsv(csv);
    ASSERT_TRUE(c.ok) << c.error;
    // The detected order has a value even when nothing decided it, so code that uses it has to
    // look at dayMonthOrderDecided to know whether it is a fallback.
    EXPECT_FALSE(detectPriceCsvLayout(csv).dayMonthOrderDecided);
    EXPECT_EQ(detectPriceCsvLayout(csv).dayMonthOrder, DayMonthOrder::MonthFirst);
    ASSERT_EQ(c.notes.size(), 1u);
  }
  c = convertPriceCsv("Date,Close\n12/01/2024,1\n");
  // Month first again: 12/01 is 1 December.
  EXPECT_EQ(c.lines[0].day.date, dateFromYmd(2024, 12, 1));
}

// The header words of the locale exports, other words of the table than the fixtures use, and
// capitals with umlauts.
TEST(ConvertPriceCsvTest, HeaderWordsOfOtherLanguagesNameTheColumns) {
  // The same row follows each header, with a different number in each column, so two header words
  // taken for each other show up as swapped prices.
  for (const char* header :
       {"Datum;Erster;Tageshoch;Tagestief;Letzter;Stücke", "DATUM;ERÖFFNUNG;HOCH;TIEF;SCHLUSS;VOLUMEN",
        "Date;Ouverture;Haut;Bas;Dernier;Volume", "Fecha;Apertura;Maximo;Minimo;Último;Volumen",
        "Data;Apertura;Massimo;Minimo;Ultimo;Volume"}) {
    const ConvertedPrices c =
        convertPriceCsv(std::string(header) + "\n04.01.2024;185,22;186,86;183,92;184,25;1.234.567\n");
    ASSERT_TRUE(c.ok) << header << ": " << c.error;
    const PriceDay& d = c.lines[0].day;
    // Day first is expected although neither 04 nor 01 is above 12, unlike the slashed dates of
    // the test before, which fall back to month first.
    EXPECT_EQ(d.date, dateFromYmd(2024, 1, 4)) << header;
    EXPECT_EQ(d.open, 185.22) << header;
    EXPECT_EQ(d.high, 186.86) << header;
    EXPECT_EQ(d.low, 183.92) << header;
    EXPECT_EQ(d.close, 184.25) << header;
    // With two dots in it 1.234.567 can only be grouped thousands.
    EXPECT_EQ(d.volume, 1234567) << header;
  }
}

TEST(ConvertPriceCsvTest, TheDateComesFromTheDateColumn) {
  // A TIME column before the DATE column, and a column named twice: the first DATE holds the day.
  for (const char* csv : {"TIME,DATE,CLOSE\n000000,20240102,1\n", "DTYYYYMMDD,TIME,CLOSE\n20240102,000000,1\n",
                          "Date,Date,Close\n2024-01-02,2023-05-05,1\n"}) {
    const ConvertedPrices c = convertPriceCsv(csv);
    ASSERT_TRUE(c.ok) << c.error;
    // Taking another column would show: 000000 is no date, and the second Date column holds a day
    // of 2023.
    EXPECT_EQ(c.lines[0].day.date, dateFromYmd(2024, 1, 2)) << csv;
  }
}

TEST(ConvertPriceCsvTest, VolumesBeyond32BitsAreWrittenToTheDigit) {
  // 2^53 - 1 is the largest volume a price file holds; the row above it is left out.
  const ConvertedPrices c = convertPriceCsv(
      "Date,Open,High,Low,Close,Volume\n2024-01-02,1,1,1,1,5000000001\n2024-01-03,2,2,2,2,9007199254740991\n"
      "2024-01-04,3,3,3,3,9007199254740993\n");
  ASSERT_TRUE(c.ok) << c.error;
  // 5000000001 is above 4294967295 and ends in 1, so both a 32-bit integer on the way and a number
  // written with too few digits would change it.
  EXPECT_EQ(c.text,
            "Date,Open,High,Low,Close,Volume,Adj Close\r\n2024-01-03,2,2,2,2,9007199254740991,\r\n"
            "2024-01-02,1,1,1,1,5000000001,\r\n");
  // 9007199254740993 is 2^53 + 1, which a double cannot hold; it would become 9007199254740992.
  // The row is left out instead of being stored with another volume.
  EXPECT_EQ(c.rowsLeftOut, 1);
}

// Covers the sign with a plain number and with a K suffix. Two bad rows of five stay under half,
// so the text as a whole still converts.
TEST(ConvertPriceCsvTest, NegativeVolumesAreRefusedAndNothingOfThemIsStored) {
  const ConvertedPrices c = convertPriceCsv(
      "Date,Open,High,Low,Close,Volume\n"
      "2024-01-02,10,11,9,10.5,1000\n"
      "2024-01-03,10,11,9,10.5,-1000\n"
      "2024-01-04,10,11,9,10.5,-2K\n"
      "2024-01-05,10,11,9,10.75,2000\n"
      "2024-01-08,10,11,9,11,3000\n");
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(c.rowsLeftOut, 2);
  ASSERT_EQ(c.leftOut.size(), 2u);
  EXPECT_EQ(c.leftOut[0].line, 3);
  EXPECT_EQ(c.leftOut[0].reason, "Volume \"-1000\" is not a whole number of shares");
  EXPECT_EQ(c.leftOut[1].line, 4);
  EXPECT_EQ(c.leftOut[1].reason, "Volume \"-2K\" is not a whole number of shares");
  EXPECT_EQ(c.lines.size(), 3u);
  EXPECT_EQ(c.text,
            "Date,Open,High,Low,Close,Volume,Adj Close\r\n2024-01-08,10,11,9,11,3000,\r\n"
            "2024-01-05,10,11,9,10.75,2000,\r\n2024-01-02,10,11,9,10.5,1000,\r\n");

  // A file of nothing else is refused whole: the library file stays as it was.
  TempDir dir;
  // The text is no price file on purpose: any write to it, even of the same days, would change it.
  writeFile(dir / "data" / "IBM.txt", "the old history\r\n");
  writeFile(dir / "ibm.csv", "Date,Close,Volume\n2024-01-02,10,-5\n2024-01-03,11,-6\n");
  const ImportResult r = importOne(dir / "ibm.csv", dir / "data");
  EXPECT_FALSE(r.ok);
  // The named row shows that the refusal comes from the volumes in the source, not from the
  // IBM.txt that cannot be read as prices.
  EXPECT_NE(importReportText(r).find("line 2: Volume \"-5\" is not a whole number of shares"), std::string::npos)
      << importReportText(r);
  EXPECT_EQ(readFile(dir / "data" / "IBM.txt"), "the old history\r\n");
  // The same source for a symbol without a library file: the refusal must not leave a new file
  // behind.
  EXPECT_FALSE(importOne(dir / "ibm.csv", dir / "data", optionsOf("NEW")).ok);
  EXPECT_FALSE(std::filesystem::exists(dir / "data" / "NEW.txt"));
}

// Six of the thirteen rows are bad, again under half. Each bad row breaks one bound of the day's
// range, or has no price at all.
TEST(ConvertPriceCsvTest, ImpossibleDaysAreLeftOutAndNamed) {
  const ConvertedPrices c = convertPriceCsv(
      "Date,Open,High,Low,Close,Volume\n"
      "2024-01-02,10,11,9,10.5,1000\n"
      "2024-01-03,10,9,11,10,1000\n"
      "2024-01-04,12,11,9,10,1000\n"
      "2024-01-05,10,11,9,8.5,1000\n"
      "2024-01-08,8,11,9,10,1000\n"
      "2024-01-09,10,11,9,11.5,1000\n"
      "2024-01-10,10,11,9,0,1000\n"
      "2024-01-11,9,11,9,11,1000\n"  // at the very ends of its range: a day that can be
      "2024-01-12,10,11,9,10,1000\n"
      "2024-01-15,10,11,9,10,1000\n"
      "2024-01-16,10,11,9,10,1000\n"
      "2024-01-17,10,11,9,10,1000\n"
      "2024-01-18,10,11,9,10,1000\n");
  ASSERT_TRUE(c.ok) << c.error;
  const std::pair<int, const char*> expected[] = {
      {3, "High 9 is below Low 11"},  {4, "Open 12 lies above High 11"},    {5, "Close 8.5 lies below Low 9"},
      {6, "Open 8 lies below Low 9"}, {7, "Close 11.5 lies above High 11"}, {8, "Close \"0\" is not a price"}};
  ASSERT_EQ(c.leftOut.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(c.leftOut[i].line, expected[i].first);
    EXPECT_EQ(c.leftOut[i].reason, expected[i].second);
  }
  // 13 rows less the 6 left out; the day with its open at the low and its close at the high is
  // among those kept.
  EXPECT_EQ(c.lines.size(), 7u);
  // A file made of them is refused by the half-the-rows rule.
  EXPECT_EQ(convertPriceCsv("Date,Open,High,Low,Close\n2024-01-02,10,9,11,10\n2024-01-03,10,11,9,10\n"
                            "2024-01-04,12,11,9,10\n")
                .error,
            "2 of 3 rows do not read as days");
}

// The steps share one data folder and build on each other: IBM.txt starts as text that is no price
// file, outlives two refused imports and is then replaced. Moving a step changes what the later
// ones find.
TEST(ImportPriceFileTest, ReplacesTheLibraryFileOnlyWithOneThatReadsBack) {
  TempDir dir;
  const auto data = dir / "data";
  writeFile(data / "IBM.txt", "the old history\r\n");
  writeFile(dir / "ibm.csv", "Date,Open,High,Low,Close,Volume\n2024-01-02,10.5,11,10,10.75,1000\n");
  writeFile(dir / "broken.csv", "Date,Close\n2024-01-02,1\n2024-01-03,x\n2024-01-04,y\n");

  // More than half of the rows do not read: refused with the file, the lines and the reasons.
  ImportResult r = importOne(dir / "broken.csv", data, optionsOf("IBM"));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(importReportText(r),
            "broken.csv: 2 of 3 rows do not read as days; IBM.txt is unchanged\n"
            "  2 of 3 rows left out:\n"
            "    line 3: Close \"x\" is not a price\n"
            "    line 4: Close \"y\" is not a price\n");
  EXPECT_EQ(readFile(data / "IBM.txt"), "the old history\r\n");
  // Where there was no file, the message says that nothing was written.
  EXPECT_EQ(importOne(dir / "broken.csv", data, optionsOf("AAPLG")).error,
            "broken.csv: 2 of 3 rows do not read as days; nothing was written");

  // A file whose lines do not all read is not merged with: its days would be lost.
  r = importOne(dir / "ibm.csv", data);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error,
            "ibm.csv: IBM.txt cannot be merged with: the header has no Date column; IBM.txt is unchanged (to "
            "replace it instead: import with --replace, or tick Replace in the import box)");
  // Replacing keeps nothing of the old file, so the unreadable lines that stopped the merge do not
  // matter here.
  r = importOne(dir / "ibm.csv", data, optionsOf("", true));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(importReportText(r), "IBM: 1 day imported, replacing the file\n");
  PriceSeries series;
  // Read back with parseStockFile, the reader of the library's files, so the text written and the
  // reader are tested to agree.
  ASSERT_TRUE(parseStockFile(series, (data / "IBM.txt").string()));
  EXPECT_EQ(series.rowCount, 1);
  EXPECT_DOUBLE_EQ(series.closes[0], 10.75);
  // Nothing is left beside it but the lock of the symbol's imports.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(data)) names.push_back(e.path().filename().string());
  // A directory iterator promises no order, so the names are sorted before the comparison.
  std::sort(names.begin(), names.end());
  // The list also proves that the refused import for AAPLG left neither a price file nor a lock.
  EXPECT_EQ(names, (std::vector<std::string>{".IBM.txt.lock", "IBM.txt"}));

  // A .txt already in the library layout is stored as it is.
  const std::string library =
      "Date,Open,High,Low,Close,Volume,Adj Close\r\n2024-01-03,10.50,11,10,10.75,1000,10.7\r\n"
      "2024-01-02,10.5,11,10,10.25,900,10.2\r\n";
  writeFile(dir / "QZAR.txt", library);
  r = importOne(dir / "QZAR.txt", data);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(importReportText(r), "QZAR: 2 days imported into a new file\n");
  // The 10.50 in the first row tells a copy from a rewrite: a text built anew from the parsed
  // number could not know of the trailing zero.
  EXPECT_EQ(readFile(data / "QZAR.txt"), library);

  // A symbol becomes part of a file name, so one that leads out of the data folder has to be
  // refused.
  EXPECT_FALSE(importOne(dir / "ibm.csv", data, optionsOf("../IBM")).ok);
  EXPECT_EQ(importOne(dir / "missing.csv", data).error, "missing.csv: the file does not exist");
  writeFile(dir / "list" / "a.csv", "x");
  writeFile(dir / "list" / "B.TXT", "x");
  writeFile(dir / "list" / "c.inc", "x");
  const auto files = importCandidates(dir / "list");
  // The extension counts in any case, so B.TXT is taken, and c.inc is not a price source.
  ASSERT_EQ(files.size(), 2u);
  // By byte value B.TXT would come first, as capitals sort before small letters; the expected
  // order ignores case.
  EXPECT_EQ(files[0].filename(), "a.csv");
  EXPECT_EQ(files[1].filename(), "B.TXT");
}

// Days as a text of the library layout: "date,close" each, oldest first; open = high = low = close,
// no volume.
std::string historyOf(std::initializer_list<std::pair<const char*, double>> days) {
  std::vector<PriceLine> lines;
  // The result of parseIsoDate is used unchecked, so the dates passed in have to be valid ISO
  // dates.
  for (const auto& [date, close] : days) lines.push_back({{*parseIsoDate(date), close, close, close, close, 0}, {}});
  // Tests list the days oldest first because that reads easily; library files are newest first.
  std::reverse(lines.begin(), lines.end());
  return priceFileText(lines, {});
}

// The steps work on the same aapl.txt, each on what the one before left: first merged, then
// refused, then replaced.
TEST(ImportPriceFileTest, AnImportAddsToTheDaysTheLibraryHas) {
  TempDir dir;
  const auto data = dir / "data";
  const std::string before =
      historyOf({{"2024-01-02", 10}, {"2024-01-03", 11}, {"2024-01-04", 12}, {"2024-01-05", 13}});
  writeFile(data / "aapl.txt", before);
  // The symbol in any case finds the file; the days of its dates are replaced, the others stay.
  writeFile(dir / "recent.csv", "Date,Close\n2024-01-05,13.5\n2024-01-08,14\n2024-01-09,15\n");
  // The one day both have differs, 13 in the file and 13.5 in the import, and is taken as a
  // correction. A single differing day is not enough for the refusal tested further down.
  ImportResult r = importOne(dir / "recent.csv", data, optionsOf("aapl"));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.symbol, "AAPL");
  // 2024-01-05 was there and is replaced, the 8th and 9th are new, and 4 old days plus 2 new ones
  // make 6.
  EXPECT_EQ(importReportText(r), "AAPL: 3 days imported (2 new, 1 replaced), 6 days in the file\n");
  EXPECT_FALSE(std::filesystem::exists(data / "AAPL.txt"));
  EXPECT_EQ(readFile(data / "aapl.txt"), historyOf({{"2024-01-02", 10},
                                                    {"2024-01-03", 11},
                                                    {"2024-01-04", 12},
                                                    {"2024-01-05", 13.5},
                                                    {"2024-01-08", 14},
                                                    {"2024-01-09", 15}}));

  // An export on another basis (halved by a split) disagrees on many days: refused, the day named.
  writeFile(dir / "adjusted.csv", "Date,Close\n2024-01-03,5.5\n2024-01-04,6\n2024-01-05,6.75\n");
  // Taken after the merge, as this is what the refused import has to leave untouched.
  const std::string merged = readFile(data / "aapl.txt");
  r = importOne(dir / "adjusted.csv", data, optionsOf("AAPL"));
  EXPECT_FALSE(r.ok);
  // 5.5, 6 and 6.75 are half of 11, 12 and 13.5, so all three shared days differ. The 13.5 in the
  // message is the close the merge above stored.
  EXPECT_EQ(r.error,
            "adjusted.csv: the imported closes differ from aapl.txt's on 3 of 3 days the two share, the newest "
            "2024-01-05 (6.75, 13.5 in the file), as a history on another basis (split-adjusted or not) would; "
            "aapl.txt is unchanged (to replace it instead: import with --replace, or tick Replace in the import "
            "box)");
  EXPECT_EQ(readFile(data / "aapl.txt"), merged);
  r = importOne(dir / "adjusted.csv", data, optionsOf("AAPL", true));
  ASSERT_TRUE(r.ok);
  // Unlike a merge, a replace drops the days the import lacks: the 2nd, 8th and 9th are gone.
  EXPECT_EQ(readFile(data / "aapl.txt"), historyOf({{"2024-01-03", 5.5}, {"2024-01-04", 6}, {"2024-01-05", 6.75}}));

  // More days than the program reads are stored, and the message says how many it reads.
  std::string many = "Date,Close\n";
  // Adding to the serial steps day by day across month ends, which gives 3000 different dates,
  // weekends included.
  for (int i = 0; i < 3000; ++i) many += isoDate(Date{dateFromYmd(2000, 1, 3).serial + i}) + ",10\n";
  writeFile(dir / "LONG.csv", many);
  r = importOne(dir / "LONG.csv", data);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(importReportText(r), "LONG: 3,000 days imported into a new file; the program reads the newest 1,001\n");
}

TEST(ImportPriceFileTest, EveryRowLeftOutIsInTheReportWhenTheMessageCannotNameThem) {
  TempDir dir;
  std::string csv = "Date,Close\n";
  for (int day = 1; day <= 28; ++day)
    csv += "2024-02-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + ",1\n";
  for (int line = 0; line < 7; ++line) csv += "2024-02-30,1\n";
  writeFile(dir / "QZAR.csv", csv);
  std::filesystem::create_directories(dir / "lists");
  std::filesystem::create_directories(dir / "data");
  ImportOptions options;
  // With a folder given, the rows the message has no room for go to a file there, and the message
  // names it; without one the message ends in a bare count, as in the last test.
  options.reportFolder = dir / "lists";
  const ImportResult r = importOne(dir / "QZAR.csv", dir / "data", options);
  ASSERT_TRUE(r.ok) << r.error;
  // The name is made from the symbol alone, so a later import of QZAR writes its report to the
  // same path.
  EXPECT_EQ(r.report, dir / "lists" / "import-left-out-QZAR.txt");
  const std::string text = importReportText(r);
  EXPECT_NE(text.find("  7 of 35 rows left out:\n    line 30: Date \"2024-02-30\" is not a date\n"), std::string::npos);
  // The message names five rows, which leaves 2 of the 7.
  EXPECT_NE(text.find("    and 2 more (every one in " + r.report.string() + ")\n"), std::string::npos) << text;
  const std::string report = readFile(r.report);
  EXPECT_NE(report.find("line 30: Date"), std::string::npos);
  EXPECT_NE(report.find("line 36: Date \"2024-02-30\" is not a date\n"), std::string::npos) << report;
  // A file refused for its rows gets the report too.
  writeFile(dir / "QZAR.csv", "Date,Close\n2024-01-02,1\nx,1\nx,2\nx,3\nx,4\nx,5\nx,6\n");
  // One good row and six bad ones: refused as a whole, with five rows named and 1 more counted.
  const ImportResult refused = importOne(dir / "QZAR.csv", dir / "data", options);
  EXPECT_FALSE(refused.ok);
  EXPECT_NE(importReportText(refused).find("    and 1 more (every one in "), std::string::npos);
  EXPECT_NE(readFile(r.report).find("line 8: Date \"x\" is not a date\n"), std::string::npos);
}

TEST(ImportPriceFileTest, AFileOfSeveralTickersBecomesAFileEach) {
  TempDir dir;
  const auto file = kLayouts / "ticker_per_row_brackets_two_tickers.csv";
  std::filesystem::create_directories(dir / "data");
  // Not through importOne, which expects a single result.
  std::vector<ImportResult> results = importPriceFile(file, dir / "data");
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(importReportText(results[0]), "QZAR.US: 5 days imported into a new file\n");
  EXPECT_EQ(importReportText(results[1]), "BZXU.US: 5 days imported into a new file\n");
  // Both tickers have the same days in the fixture, so the two files have to be equal byte for
  // byte; a row filed under the wrong ticker would break that.
  EXPECT_EQ(readFile(dir / "data" / "QZAR.US.txt"), readFile(dir / "data" / "BZXU.US.txt"));
  // A given symbol could name only one of the two files, so the source is refused as a whole, with
  // one result for it and not one for each ticker.
  results = importPriceFile(file, dir / "data", optionsOf("X"));
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].error,
            "ticker_per_row_brackets_two_tickers.csv: the file holds the prices of 2 tickers, which name their "
            "files; a symbol is given only for a file of one stock");
}

// A staging file is removed by the next import when no import of its symbol holds the lock: a
// run killed while writing left it.
TEST(ImportPriceFileTest, StagingFilesOfKilledRunsAreRemoved) {
  TempDir dir;
  const auto data = dir / "data";
  // The stock is part of a staging file's name, which is how the clean-up knows whose lock to look
  // at.
  writeFile(data / ".QZAR.import-0123456789abcdef", "left by a killed run");
  writeFile(data / ".BZXU.import", "left by an older program");
  writeFile(data / ".MSFT.import-fedcba9876543210", "being written");
  // The temporary file another run writes its staging file through is that run's, not stale.
  const auto writing = data / ("..AAPL.import-00112233445566ff.tmp" + std::to_string(::getpid()) + "-7");
  writeFile(writing, "being written");
  FileLock running;  // an import of MSFT at work
  // The lock goes by the path of the price file, which does not have to exist. It is held to the
  // end of the test, as the last import needs it too.
  ASSERT_TRUE(running.acquire(data / "MSFT.txt"));
  writeFile(dir / "IBM.csv", "Date,Close\n2024-01-02,1\n");
  // Importing IBM has to clear the leftovers of other symbols as well, not only its own.
  ASSERT_TRUE(importOne(dir / "IBM.csv", data).ok);
  EXPECT_FALSE(std::filesystem::exists(data / ".QZAR.import-0123456789abcdef"));
  EXPECT_FALSE(std::filesystem::exists(data / ".BZXU.import"));
  EXPECT_TRUE(std::filesystem::exists(data / ".MSFT.import-fedcba9876543210"));
  EXPECT_TRUE(std::filesystem::exists(writing));
  // And an import of a symbol that another run is importing waits, then says so.
  writeFile(dir / "MSFT.csv", "Date,Close\n2024-01-02,1\n");
  ImportOptions noWait;
  // With no time to wait the import gives up at once; the default wait would hold up the test.
  noWait.lockWait = std::chrono::milliseconds(0);
  const ImportResult r = importOne(dir / "MSFT.csv", data, noWait);
  EXPECT_EQ(r.error, "MSFT.csv: another import of MSFT is running; nothing was written");
}

// Fills the result by hand, so only the wording is tested and no file is involved.
TEST(ImportReportTextTest, NamesTheFirstRowsLeftOutAndCountsTheRest) {
  ImportResult r;
  r.ok = true;
  r.symbol = "QZAR";
  // The 20 days are the 3 added and the 17 replaced ones below.
  r.days = 20;
  // Above the 1,001 days the program reads, which brings in the second half of the first line; the
  // report of the six-day file in an earlier test has no such words.
  r.daysInFile = 1260;
  r.added = 3;
  r.replaced = 17;
  r.merged = true;
  r.rows = 27;
  r.rowsLeftOut = 7;
  for (int line = 2; line < 9; ++line) r.leftOut.push_back({line, "why"});
  r.notes = {"a note"};
  EXPECT_EQ(importReportText(r),
            "QZAR: 20 days imported (3 new, 17 replaced), 1,260 days in the file; the program reads the newest "
            "1,001\n  a note\n  7 of 27 rows left out:\n    line 2: why\n    line 3: why\n"
            "    line 4: why\n    line 5: why\n    line 6: why\n    and 2 more\n");
}

}  // namespace
}  // namespace zv
