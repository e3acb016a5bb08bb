/*
 * Checks the import and export of company rows as CSV text against a store in a scratch folder.
 * The header's names decide which column a cell belongs to, and a row then updates a stored
 * symbol, adds a new one or is refused under its line number. A text whose header is of no use is
 * refused whole. The last test sends one row out through the export and into a second store.
 */
#include "company/company_csv.h"

#include <gtest/gtest.h>

#include "company/company_fixture.h"

namespace zv {
namespace {

TEST(CompanyCsvTest, ImportUpdatesNamedColumnsInsertsAndRefusesWithLineNumbers) {
  test::CompanyDb db;
  db.store.SetStockData("QZAR", "Old summary", 70, 80, "Old Industry", "NYSE", "Old Name", 1, 2, 3);
  db.store.SetRSAvg("QZAR", 1.1, 1.0);
  const std::string text =
      "Extra,eps,Symbol,Name,Description\r\n"
      "x,2.5,QZAR,,\"New, better summary\"\r\n"
      "x,1,NEWCO,New Co's Works,\r\n"
      "x,lots,BADNUM,Bad,\r\n"
      ",,,,\r\n"
      "x,1,,No Symbol,\r\n"
      "x,1,../up,Path,\r\n"
      "x,1,TOO,Many,Fields,here\r\n";
  const CompanyImportReport report = importCompanyCsv(db.store, text);
  EXPECT_EQ(report.read, 6);
  EXPECT_EQ(report.inserted, 1);
  EXPECT_EQ(report.updated, 1);
  // Has to stop the test on a wrong size, as the lines below index the list.
  ASSERT_EQ(report.refused.size(), 4u);
  EXPECT_EQ(report.refused[0].line, 4);
  EXPECT_EQ(report.refused[1].line, 6);
  EXPECT_EQ(report.refused[2].line, 7);
  EXPECT_EQ(report.refused[3].line, 8);
  EXPECT_NE(report.text().find("6 rows read, 1 inserted, 1 updated, 4 refused"), std::string::npos);

  const auto qzar = *db.store.record("QZAR");
  EXPECT_EQ(qzar.eps, 2.5);
  EXPECT_EQ(qzar.name, "Old Name");  // an empty cell leaves its column
  EXPECT_EQ(qzar.description, "New, better summary");
  EXPECT_EQ(qzar.epsRank, 80);  // ranks and averages are left alone
  EXPECT_EQ(qzar.avgRS, 1.1);
  EXPECT_EQ(db.store.record("NEWCO")->name, "New Co's Works");
  EXPECT_FALSE(db.store.record("BADNUM"));
}

TEST(CompanyCsvTest, WholeFileRefusals) {
  test::CompanyDb db;
  // No header at all, a header without the symbol column, and a quote that is not closed.
  for (const char* text : {"", "Name,EPS\r\nQazar,1\r\n", "\"Symbol,Name\r\n"}) {
    const CompanyImportReport report = importCompanyCsv(db.store, text);
    EXPECT_FALSE(report.error.empty()) << text;
  }
  EXPECT_TRUE(db.store.allRecords()->empty());
}

TEST(CompanyCsvTest, ExportReadsBackThroughImport) {
  test::CompanyDb db;
  // The description holds a line break, quotes and a comma, the characters that break a CSV row
  // unless the cell is quoted and its quotes are doubled.
  db.store.SetStockData("QZAR", "Line one\nline \"two\", end", 10, 20, "Tools, Hardware", "NasdaqNM", "Qazar's", 1.25,
                        1.5, 1.75);
  const auto text = exportCompanyCsv(db.store);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->substr(0, text->find("\r\n")),
            "Symbol,Name,Exchange,Industry,EPS,YearEPSEstimate,NextYearEPSEstimate,Description,EPSRank,RSRank,AvgRS,"
            "PrevAvgRS");
  test::CompanyDb other;
  const CompanyImportReport report = importCompanyCsv(other.store, *text);
  EXPECT_EQ(report.inserted, 1);
  const auto a = *db.store.record("QZAR");
  const auto b = *other.store.record("QZAR");
  EXPECT_EQ(a.description, b.description);
  EXPECT_EQ(a.industry, b.industry);
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.nextYearEPSEstimate, b.nextYearEPSEstimate);
}

}  // namespace
}  // namespace zv
