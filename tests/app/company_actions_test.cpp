#include "app/company_actions.h"

#include <gtest/gtest.h>

#include "company/company_fixture.h"
#include "support/sqlite_rows.h"
#include "support/test_support.h"

namespace zv {
namespace {

TEST(CompanyActions, TheStatusAfterARun) {
  const struct {
    CompanyWalkStatus status;
    const char* text;
  } downloads[] = {
      {{.downloaded = 3}, "3 stocks downloaded, 0 failed"},
      {{.downloaded = 12, .failed = 1}, "12 stocks downloaded, 1 failed; the reasons are in the debug log"},
      {{.downloaded = 2, .cancelled = true}, "2 stocks downloaded, 0 failed (cancelled)"}};
  for (const auto& d : downloads) EXPECT_EQ(companyDownloadText(d.status), d.text);

  EXPECT_EQ(epsRankText(true, "busy"), "EPS ranks computed");
  EXPECT_EQ(epsRankText(false, "busy"), "The EPS ranks could not be computed: busy");
  EXPECT_EQ(rsRankText({.ranked = true}, "busy"), "RS ranks computed");
  EXPECT_EQ(rsRankText({}, "busy"), "The RS ranks could not be computed: busy");
  // A cancelled run says so whatever it got to.
  EXPECT_EQ(rsRankText({.cancelled = true, .ranked = true}, "busy"), "RS ranks not computed: cancelled");
  // Files read, none with a row: nothing was ranked, and the way to the rows is named.
  EXPECT_EQ(rsRankText({.filesDone = 12, .filesRead = 12, .ranked = true}, "busy"),
            "No stock was ranked: none of the 12 stock files has a row in the company database; Tools > Download "
            "Company Data (or Import Company Data...) makes the rows");
  EXPECT_EQ(rsRankText({.filesDone = 12, .filesRead = 12, .withRow = 1, .ranked = true}, "busy"), "RS ranks computed");
}

// What a chart answer names the instrument fills the columns a row lacks, never one it has.
TEST(CompanyActions, InstrumentNamesFillOnlyWhatTheRowLacks) {
  const std::string longName(250, 'L');
  const struct {
    const char* before;  // an INSERT run first, or ""
    ChartInstrument instrument;
    std::string row;  // Name, Exchange, Description, EPS of the symbol afterwards; "" for no row
  } cases[] = {
      {"", {"Qazar Tools Inc.", "Qazar Tools", "NasdaqGS", "NMS"}, "Qazar Tools Inc.|NasdaqGS|NULL|NULL"},
      {"", {"", "Qazar Tools", "", "NMS"}, "Qazar Tools|NMS|NULL|NULL"},
      // Markup or a control character: the other of the two, or nothing.
      {"", {"Qazar\x07Tools", " Qazar Tools ", "<b>NasdaqGS</b>", "NMS"}, "Qazar Tools|NMS|NULL|NULL"},
      {"", {"<script>", "Bad\nName", "", ""}, ""},
      {"", {"", "", "", ""}, ""},
      {"", {longName, "", "", ""}, std::string(kMaxNameLength, 'L') + "|NULL|NULL|NULL"},
      {"INSERT INTO Stocks (Symbol, Name, Exchange, Description, EPS) VALUES ('QZAR', 'Old Name', '', 'Old', 2)",
       {"New Name", "", "NasdaqGS", ""},
       "Old Name|NasdaqGS|Old|2.0"},
      {"INSERT INTO Stocks (Symbol, Name, Exchange, EPS) VALUES ('qzar', NULL, 'NYSE', 1)",
       {"New Name", "", "NasdaqGS", ""},
       "New Name|NYSE|NULL|1.0"},
  };
  for (const auto& c : cases) {
    test::CompanyDb db;
    if (*c.before) test::sqliteExec(db.file, c.before);
    EXPECT_TRUE(storeInstrumentNames(db.store, "QZAR", c.instrument)) << c.row;
    const std::vector<std::string> rows = test::sqliteRows(
        db.file, "SELECT Name, Exchange, Description, EPS FROM Stocks WHERE Symbol = 'QZAR' COLLATE NOCASE");
    EXPECT_EQ(rows, c.row.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.row}) << c.row;
  }
}

TEST(CompanyActions, AFileImportedOrWhyNot) {
  test::TempDir dir;
  test::CompanyDb db;
  const CompanyFileImport missing = importCompanyFile(db.store, (dir / "none.csv").string());
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.text, "The file " + (dir / "none.csv").string() + " could not be read");

  test::writeFile(dir / "in.csv", "Symbol,Name\r\nQZAR,Qazar Works\r\nBZXU,Bazu\r\n");
  const CompanyFileImport done = importCompanyFile(db.store, (dir / "in.csv").string());
  EXPECT_TRUE(done.ok);
  EXPECT_EQ(done.text.find('\r'), std::string::npos) << done.text;  // for a message box
  EXPECT_NE(done.text.find('\n'), std::string::npos) << done.text;
  // Stops the test here if the import stored nothing, since the next line dereferences the record.
  ASSERT_TRUE(db.store.record("BZXU"));
  EXPECT_EQ(db.store.record("BZXU")->name, std::optional<std::string>("Bazu"));
}

TEST(CompanyActions, TheStockFilesSymbols) {
  test::TempDir dir;
  Config config = defaultConfig();
  config.stockFilePath = {};
  EXPECT_TRUE(stockFileSymbols(config).empty());  // no folder: no walk over the working folder
  config.stockFilePath = dir.path().string();
  test::writeFile(dir / "BBB.txt", "");
  // Written after BBB so that the expected AAA, BBB shows sorting by name and not the order of
  // creation.
  test::writeFile(dir / "AAA.txt", "");
  EXPECT_EQ(stockFileSymbols(config), (std::vector<std::string>{"AAA", "BBB"}));
}

}  // namespace
}  // namespace zv
