/*
 * Checks that CSV text is read and written by matching rules and that amounts are rounded in one
 * way. parseCsv turns text into records that know their starting line, csvFields reads the first
 * record alone, and CsvWriter builds text that is handed back to parseCsv to prove nothing was
 * lost. The number tests compare csvMoney and csvNumber with fixed strings, then hold csvMoney,
 * formatMoney and roundedCents to the same cent.
 */
#include "common/csv.h"
#include "common/text_forms.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

using Fields = std::vector<std::string>;

TEST(CsvReaderTest, QuotedFieldsLineEndsAndLineNumbers) {
  // The byte order mark is dropped from the first field. Line ends are mixed on purpose: CR LF, LF
  // and a lone CR each end a record.
  const CsvText csv =
      parseCsv("\xEF\xBB\xBFSymbol,Name\r\nQZAR,\"Qazar, \"\"the\"\" Tools\"\r\nMULT,\"two\nlines\"\nCR,only\rLAST,x");
  ASSERT_EQ(csv.records.size(), 5u);
  EXPECT_EQ(csv.records[0].fields, (Fields{"Symbol", "Name"}));
  EXPECT_EQ(csv.records[1].fields[1], "Qazar, \"the\" Tools");
  EXPECT_EQ(csv.records[2].fields[1], "two\nlines");
  EXPECT_EQ(csv.records[3].fields, (Fields{"CR", "only"}));
  EXPECT_EQ(csv.records[3].line, 5);
  EXPECT_EQ(csv.records[4].line, 6);
  EXPECT_FALSE(csv.unterminatedQuoteLine);

  // An empty line is a record with one empty field, while empty text has no records. In "b\r\r\nc"
  // the lone CR ends one line and the CR LF ends an empty one.
  const struct {
    const char* text;
    char separator;
    std::vector<Fields> records;
  } cases[] = {
      {"a;\"1;5\";c\n", ';', {{"a", "1;5", "c"}}},
      {"a\t\"b\tc\"\r\n\r\nd", '\t', {{"a", "b\tc"}, {""}, {"d"}}},
      {"a,b\r\r\nc", ',', {{"a", "b"}, {""}, {"c"}}},
      {"x\"y,\"q\"r,", ',', {{"x\"y", "qr", ""}}},  // stray quotes kept as they stand
      {"\"a\r\nb\",c\r\nd", ',', {{"a\r\nb", "c"}, {"d"}}},
      {"", ',', {}},
  };
  for (const auto& c : cases) {
    const CsvText got = parseCsv(c.text, c.separator);
    std::vector<Fields> fields;
    for (const CsvRecord& r : got.records) fields.push_back(r.fields);
    EXPECT_EQ(fields, c.records) << c.text;
  }
  // A CR LF inside quotes counts as one line, not two.
  EXPECT_EQ(parseCsv("\"a\r\nb\",c\r\nd").records[1].line, 3);
}

TEST(CsvReaderTest, AQuoteThatNeverEndsStopsTheReadAndIsNamed) {
  const CsvText csv = parseCsv("a,b\r\nc,\"open\r\nnever closed");
  EXPECT_EQ(csv.records.size(), 1u);
  EXPECT_EQ(csv.unterminatedQuoteLine, 2);
  // The first record alone: the open field keeps the rest of the text.
  EXPECT_EQ(csvFields("\"Qazar, Inc.\",NYSE,1\r\nnext"), (Fields{"Qazar, Inc.", "NYSE", "1"}));
  EXPECT_EQ(csvFields("x,\"open, on"), (Fields{"x", "open, on"}));
  // Unlike parseCsv, which finds no record in empty text, this gives one empty field.
  EXPECT_EQ(csvFields(""), (Fields{""}));
}

TEST(CsvWriterTest, QuotesOnlyWhatMustBeQuotedAndReadsBack) {
  CsvWriter w;
  w.fields({"plain", "with,comma", "say \"hi\"", "two\nlines", "cr\r", " blanks ", ""}).endRow();
  // Away from the start of the text these bytes need no quotes. The second endRow writes an empty
  // row, which reads back as the third record.
  w.field("\xEF\xBB\xBFnot at the start").endRow().endRow();
  EXPECT_EQ(w.text(),
            "plain,\"with,comma\",\"say \"\"hi\"\"\",\"two\nlines\",\"cr\r\", blanks ,\r\n"
            "\xEF\xBB\xBFnot at the start\r\n\r\n");
  const CsvText back = parseCsv(w.text());
  ASSERT_EQ(back.records.size(), 3u);
  EXPECT_EQ(back.records[0].fields,
            (Fields{"plain", "with,comma", "say \"hi\"", "two\nlines", "cr\r", " blanks ", ""}));

  // At the very start the mark is quoted, or a reader would drop it. With a semicolon as
  // separator, a comma needs no quotes.
  CsvWriter lf(CsvLineEnd::Lf, ';');
  // The literal is split because the f of "first" would otherwise be read as part of the hex
  // escape.
  lf.fields({"\xEF\xBB\xBF"
             "first",
             "a,b", "c;d"})
      .endRow();
  EXPECT_EQ(lf.text(),
            "\"\xEF\xBB\xBF"
            "first\";a,b;\"c;d\"\n");
  EXPECT_EQ(parseCsv(lf.text(), ';').records[0].fields, (Fields{"\xEF\xBB\xBF"
                                                                "first",
                                                                "a,b", "c;d"}));
}

TEST(CsvNumberTest, MoneyToTheCentAndPricesWithoutBinaryNoise) {
  struct Case {
    double value;
    const char* money;
    const char* number;
  };
  // A tranche's profit as the difference of products leaves it: 204.9999999999999.
  const double profit = 100 * 12.1 - 100 * 10.05;
  // -48.125 is an exact half in binary and rounds away from zero. Values that round to zero lose
  // their sign.
  for (const Case& c :
       {Case{profit, "205.00", "205"}, Case{12.34 + 0.125, "12.46", "12.465"}, Case{-0.001, "0.00", "-0.001"},
        Case{-0.0, "0.00", "0"}, Case{-12.5, "-12.50", "-12.5"}, Case{1234567.891, "1234567.89", "1234567.891"},
        Case{25, "25.00", "25"}, Case{-48.125, "-48.13", "-48.125"}}) {
    EXPECT_EQ(csvMoney(c.value), c.money) << c.number;
    EXPECT_EQ(csvNumber(c.value), c.number) << c.money;
  }
}

// Money has one rounding, half away from zero on the exact value, in the text, CSV and JSON
// forms alike: eighths of a cent at an exact half round up, whatever the form.
TEST(CsvNumberTest, MoneyRoundsAsTheTextFormsDo) {
  const struct {
    double value;
    const char* csv;
    const char* text;
  } cases[] = {
      {0.125, "0.13", "0.13$"},          {-0.125, "-0.13", "(0.13)$"},
      {2.375, "2.38", "2.38$"},          {2.675, "2.67", "2.67$"},  // the double lies below 2.675
      {1012.5 / 100, "10.13", "10.13$"}, {-0.004, "0.00", "0.00$"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(csvMoney(c.value), c.csv) << c.value;
    EXPECT_EQ(formatMoney(c.value), c.text) << c.value;
    // Compared as numbers, so a negative zero would equal 0.00 here; the two text checks above are
    // what rule out a sign.
    EXPECT_EQ(roundedCents(c.value), std::stod(c.csv)) << c.value;
  }
}

}  // namespace
}  // namespace zv
