/*
 * Tests StockDataStore on real SQLite files in scratch folders: how Init creates, upgrades or
 * turns down a file, how rows are stored and merged, and how ranks are computed and scanned.
 * Several tests open the same file through the plain SQLite interface beside the store, to build
 * unusual tables, add rows with NULL columns or hold a lock. The failure tests expect a false
 * result or a failed Init, with the reason in the log or in lastError.
 */
#include "company/stock_data_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "company/company_fixture.h"

namespace zv {
namespace {

using test::CompanyDb;

// Holds the outputs of one GetStockData call together with its result.
struct Panel {
  std::string summary, industry, exchange, name;
  double rsRank = 0, epsRank = 0;
  bool ok = false;
};
// The outputs begin with the values in start, so a test can see which of them the call left alone.
Panel read(StockDataStore& store, const std::string& symbol, Panel start = {}) {
  Panel p = start;
  p.ok = store.GetStockData(symbol, p.summary, p.rsRank, p.epsRank, p.industry, p.exchange, p.name);
  return p;
}

// Runs raw SQL on the file beside the store (to build older tables and NULL columns).
void sql(const std::filesystem::path& file, const std::string& text) {
  sqlite3* db = nullptr;
  // A failed ASSERT returns from this helper only; the test that called it goes on.
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, text.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

// Reads the column names in table order over a connection of its own, so the answer does not
// depend on the store. Without a Stocks table the list is empty.
std::vector<std::string> columnsOf(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('Stocks')", -1, &s, nullptr);
  std::vector<std::string> names;
  while (sqlite3_step(s) == SQLITE_ROW) names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
  sqlite3_finalize(s);
  sqlite3_close(db);
  return names;
}

TEST(StockDataStoreTest, MissingFileIsCreatedWithTheTwelveColumns) {
  test::TempDir dir;
  StockDataStore store;
  EXPECT_EQ(store.Init(dir / "stockdata.mdb"), StockDataInit::Created);
  EXPECT_TRUE(store.available());
  // The comparison fixes the order of the columns as well as their names.
  EXPECT_EQ(columnsOf(dir / "stockdata.mdb"),
            (std::vector<std::string>{"Symbol", "Description", "EPSRank", "RSRank", "Exchange", "Industry", "Name",
                                      "EPS", "YearEPSEstimate", "NextYearEPSEstimate", "PrevAvgRS", "AvgRS"}));
}

TEST(StockDataStoreTest, OlderTableGainsTheMissingAverageColumnsOnce) {
  // The old table lacks both average columns or just one of them. SQLite rejects adding a column
  // that exists, so the upgrade has to check for each one separately.
  for (const char* existing : {"", ", PrevAvgRS REAL", ", AvgRS REAL"}) {
    test::TempDir dir;
    const auto file = dir / "stockdata.mdb";
    sql(file, std::string("CREATE TABLE Stocks (Symbol TEXT, Description TEXT, EPSRank REAL, RSRank REAL, "
                          "Exchange TEXT, Industry TEXT, Name TEXT, EPS REAL, YearEPSEstimate REAL, "
                          "NextYearEPSEstimate REAL") +
                  existing +
                  ");"
                  "INSERT INTO Stocks (Symbol, Name) VALUES ('OLDA', 'Old Row');");
    {
      // The inner block closes the store, and with it its connection, before the file is looked
      // at.
      StockDataStore store;
      EXPECT_EQ(store.Init(file), StockDataInit::Opened) << existing;
    }
    const auto afterFirst = columnsOf(file);
    EXPECT_EQ(std::count(afterFirst.begin(), afterFirst.end(), "PrevAvgRS"), 1) << existing;
    EXPECT_EQ(std::count(afterFirst.begin(), afterFirst.end(), "AvgRS"), 1) << existing;
    // The second start changes nothing.
    const std::string bytes = test::readFile(file);
    {
      StockDataStore again;
      EXPECT_EQ(again.Init(file), StockDataInit::Opened);
      Panel p = read(again, "OLDA");
      EXPECT_EQ(p.name, "Old Row");
    }
    EXPECT_EQ(columnsOf(file), afterFirst);
    // Comparing the bytes proves that opening an up-to-date file writes nothing at all, which the
    // list of columns alone would not show.
    EXPECT_EQ(test::readFile(file), bytes) << existing;
  }
}

TEST(StockDataStoreTest, FileOfAnotherKindIsNeverModified) {
  test::TempDir dir;
  const auto file = dir / "stockdata.mdb";
  // The length is given because the text contains zero bytes; built from the bare literal, the
  // string would end before the first of them and be empty.
  const std::string foreign = std::string("\x00\x01\x00\x00Another Engine!\x00", 20) + std::string(2000, 'x');
  test::writeFile(file, foreign);
  test::RecordingLog log;
  StockDataStore store;
  EXPECT_EQ(store.Init(file, &log), StockDataInit::NotADatabase);
  EXPECT_FALSE(store.available());
  EXPECT_EQ(log.entries.size(), 1u);
  EXPECT_FALSE(stockDataInitMessage(StockDataInit::NotADatabase, file).empty());
  // Every operation fails quietly; the panel shows the texts of a symbol without a row.
  EXPECT_FALSE(store.SetStockData("ABC", "s", 0, 0, "i", "e", "n", 1, 2, 3));
  EXPECT_FALSE(store.ComputeEPSRank());
  Panel p = read(store, "ABC");
  EXPECT_FALSE(p.ok);
  EXPECT_EQ(p.summary, "Not yet downloaded");
  EXPECT_EQ(test::readFile(file), foreign);
  // Still the single entry from Init: operations on a store that is not available do not add to
  // the log.
  EXPECT_EQ(log.entries.size(), 1u);
}

TEST(StockDataStoreTest, DamagedDatabaseFailsWithALogEntry) {
  test::TempDir dir;
  const auto file = dir / "stockdata.mdb";
  {
    StockDataStore store;
    store.Init(file);
    // Two hundred rows with 300 characters each give at least 60,000 bytes, so there are plenty of
    // pages to damage.
    for (int i = 0; i < 200; ++i)
      store.SetStockData("S" + std::to_string(i), std::string(300, 'd'), 0, 0, "", "", "", 1, 0, 0);
  }
  // Keep the header, wreck the pages behind it.
  std::string bytes = test::readFile(file);
  // The header of an SQLite file is its first 100 bytes. Keeping it lets the file still pass for a
  // database, so the damage is met only when the pages are read.
  for (size_t i = 100; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  test::writeFile(file, bytes);
  test::RecordingLog log;
  StockDataStore store;
  const StockDataInit result = store.Init(file, &log);
  // Where SQLite first notices the damage is left open: either Init fails, or it succeeds and the
  // ranking fails. Both ways must leave a log entry.
  if (result == StockDataInit::Failed) {
    EXPECT_TRUE(log.has("Company database"));
  } else {
    EXPECT_FALSE(store.ComputeEPSRank());
    EXPECT_TRUE(log.has("Company database"));
  }
}

TEST(StockDataStoreTest, ADatabaseOfAnotherSchemaSaysWhyItCannotBeOpened) {
  test::TempDir dir;
  const auto file = dir / "stockdata.mdb";
  // The table has the expected name but other columns, so the failure comes from SQL and not from
  // the kind of file.
  sql(file, "CREATE TABLE Stocks (Ticker TEXT, Price REAL)");
  test::RecordingLog log;
  StockDataStore store;
  const StockDataInit result = store.Init(file, &log);
  EXPECT_EQ(result, StockDataInit::Failed);
  EXPECT_EQ(stockDataInitMessage(result, file, store.lastError()),
            "The company database " + file.string() +
                " could not be opened (no such column: Symbol); the program runs without company data");
  EXPECT_TRUE(log.has("no such column: Symbol"));
  EXPECT_EQ(columnsOf(file), (std::vector<std::string>{"Ticker", "Price"}));  // the upgrade rolled back
}

TEST(StockDataStoreTest, LockedDatabaseFailsAnOperationWithALogEntry) {
  CompanyDb db;
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(db.file.c_str(), &other), SQLITE_OK);
  constexpr int kBusyMilliseconds = 20;  // the wait for the lock: this test's own, short
  // Opens the file a second time with the same store, only to shorten the wait for a lock to 20
  // milliseconds.
  ASSERT_EQ(db.store.Init(db.file, &db.log, kBusyMilliseconds), StockDataInit::Opened);
  // Holds the lock from the other connection until the ROLLBACK, so the calls in between run into
  // it.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_FALSE(db.store.SetStockData("ABC", "", 0, 0, "", "", "", 1, 0, 0));
  EXPECT_TRUE(db.log.has("storing ABC"));
  EXPECT_EQ(db.store.lastError(), "storing ABC failed: database is locked");
  // A start on the locked file says why it could not open it.
  StockDataStore second;
  const StockDataInit result = second.Init(db.file, nullptr, kBusyMilliseconds);
  EXPECT_EQ(result, StockDataInit::Failed);
  // The start message carries the bare reason, without a prefix such as "storing ABC failed" that
  // lastError has after a failed operation.
  EXPECT_EQ(stockDataInitMessage(result, db.file, second.lastError()),
            "The company database " + db.file.string() +
                " could not be opened (database is locked); the program runs without company data");
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // The store works again as soon as the lock is gone, without another Init.
  EXPECT_TRUE(db.store.SetStockData("ABC", "", 0, 0, "", "", "", 1, 0, 0));
}

TEST(StockDataStoreTest, SymbolsMatchWithoutCaseInADatabaseMadeElsewhere) {
  test::TempDir dir;
  const auto file = dir / "stockdata.mdb";
  // A table whose Symbol column compares case-sensitively.
  sql(file,
      "CREATE TABLE Stocks (Symbol TEXT, Description TEXT, EPSRank REAL, RSRank REAL, Exchange TEXT, "
      "Industry TEXT, Name TEXT, EPS REAL, YearEPSEstimate REAL, NextYearEPSEstimate REAL, PrevAvgRS REAL, "
      "AvgRS REAL); INSERT INTO Stocks (Symbol, Name, EPS) VALUES ('QZAR', 'Qazar Tools', 2);");
  // SQLite compares TEXT case-sensitively unless the table says otherwise, so the store's own
  // queries have to ignore case. Each call below spells the symbol in its own way or in lower
  // case.
  StockDataStore store;
  ASSERT_EQ(store.Init(file), StockDataInit::Opened);
  EXPECT_EQ(read(store, "qzar").name, "Qazar Tools");
  ASSERT_TRUE(store.record("Qzar"));
  EXPECT_TRUE(store.SetEPSRank("qZar", 40));
  EXPECT_TRUE(store.SetRSRank("qzar", 30));
  EXPECT_TRUE(store.SetRSAvg("QZar", 1.5, 1.25));
  CompanyRecord merged;
  merged.symbol = "qzar";
  merged.industry = "Tools";
  EXPECT_EQ(store.MergeCompanyData(merged), MergeOutcome::Updated);
  EXPECT_TRUE(store.SetStockData("qzar", "s", 1, 2, "Tools", "NYSE", "Qazar Tools Inc", 3, 4, 5));
  const auto rows = store.allRecords();
  // One row means that none of the calls took its spelling for a new symbol; a miss in
  // SetStockData or MergeCompanyData would have added a second.
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ(rows->at(0).symbol, "QZAR");
  EXPECT_EQ(rows->at(0).name, "Qazar Tools Inc");
  EXPECT_EQ(rows->at(0).avgRS, 1.5);
  EXPECT_EQ(rows->at(0).prevAvgRS, 1.25);
}

TEST(StockDataStoreTest, SymbolWithoutRowShowsNotYetDownloaded) {
  CompanyDb db;
  Panel start;
  start.rsRank = 7;
  start.epsRank = 8;
  start.name = "kept";
  Panel p = read(db.store, "NONE", start);
  // A symbol without a row is not an error. The summary, exchange and industry get placeholder
  // texts, while the ranks and the name keep what the caller passed in.
  EXPECT_TRUE(p.ok);
  EXPECT_EQ(p.summary, "Not yet downloaded");
  EXPECT_EQ(p.exchange, "N/A");
  EXPECT_EQ(p.industry, "N/A");
  EXPECT_EQ(p.rsRank, 7);
  EXPECT_EQ(p.epsRank, 8);
  EXPECT_EQ(p.name, "kept");
}

TEST(StockDataStoreTest, NullColumnsLeaveTheOutputsAlone) {
  CompanyDb db;
  // The columns not named here are NULL. Since the row exists, the summary stays empty and does
  // not become the "Not yet downloaded" text.
  sql(db.file, "INSERT INTO Stocks (Symbol, Name, EPSRank) VALUES ('NUL', 'Null Works', 42)");
  Panel p = read(db.store, "NUL");
  EXPECT_EQ(p.name, "Null Works");
  EXPECT_EQ(p.epsRank, 42);
  EXPECT_EQ(p.rsRank, 0);
  EXPECT_EQ(p.industry, "");
  EXPECT_EQ(p.exchange, "");
  EXPECT_EQ(p.summary, "");
}

TEST(StockDataStoreTest, ApostrophesAndQuotesStoreUnchanged) {
  CompanyDb db;
  // Pasted into an SQL text, this name would end its string and start a DROP TABLE. It must arrive
  // in the table as plain data.
  const std::string name = "Marlow's Kitchens'; DROP TABLE Stocks; --";
  ASSERT_TRUE(db.store.SetStockData("O'K", "It's the owner's \"best\" firm", 1, 2, "Bakers' Goods", "NYSE", name, 1.5,
                                    1.6, 1.7));
  Panel p = read(db.store, "O'K");
  EXPECT_EQ(p.name, name);
  EXPECT_EQ(p.summary, "It's the owner's \"best\" firm");
  EXPECT_EQ(p.industry, "Bakers' Goods");
  // Two different ranks, so that swapping the arguments would be caught: SetStockData takes the RS
  // rank before the EPS rank.
  EXPECT_EQ(p.rsRank, 1);
  EXPECT_EQ(p.epsRank, 2);
}

TEST(StockDataStoreTest, StoringTwiceUpdatesAndTwoRowsGetAThird) {
  CompanyDb db;
  db.store.SetStockData("ABC", "first", 0, 0, "", "", "One", 1, 0, 0);
  db.store.SetRSAvg("ABC", 1.25, 1.5);
  // The lower-case spelling finds the row of ABC and updates it.
  db.store.SetStockData("abc", "second", 0, 0, "", "", "Two", 2, 0, 0);
  auto rows = db.store.allRecords();
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ(rows->at(0).name, "Two");
  EXPECT_EQ(rows->at(0).avgRS, 1.25);  // an update leaves the averages
  sql(db.file, "INSERT INTO Stocks (Symbol, Name) VALUES ('ABC', 'Copy')");
  db.store.SetStockData("ABC", "third", 0, 0, "", "", "Three", 3, 0, 0);
  rows = db.store.allRecords();
  // With one matching row SetStockData updates it. With two it updates both and adds another,
  // which makes three rows, all named "Three".
  ASSERT_EQ(rows->size(), 3u);
  for (const auto& r : *rows) EXPECT_EQ(r.name, "Three");
  EXPECT_FALSE(rows->at(2).avgRS.has_value());  // a new row has no averages
}

TEST(StockDataStoreTest, SetRSAvgNeverInserts) {
  CompanyDb db;
  db.store.SetRSAvg("GHOST", 1, 2);
  EXPECT_TRUE(db.store.allRecords()->empty());
  db.addEps("REAL", 1);
  // The unknown symbol is passed over, and the rest of the batch is still stored.
  db.store.SetRSAverages({{"GHOST", 1, 2}, {"REAL", 1.5, 0.5}});
  const auto rows = *db.store.allRecords();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].avgRS, 1.5);
  EXPECT_EQ(rows[0].prevAvgRS, 0.5);
}

// A NULL rank becomes -1, so it cannot be mistaken for a stored 0.
std::vector<double> epsRanks(StockDataStore& store) {
  std::vector<double> ranks;
  const auto rows = store.allRecords();
  for (const auto& r : *rows) ranks.push_back(r.epsRank.value_or(-1));
  return ranks;
}

// A rank is the share of rows with a positive EPS whose EPS is no higher than the row's own, cut
// to a whole number. For 1, 2, 2, 3 the value 2 has three of four at or below it and gets 75; for
// 1, 2, 3 it gets 66 from 66.67.
TEST(StockDataStoreTest, EPSRanksAreTheCutPercentages) {
  const struct {
    std::vector<double> eps;
    std::vector<double> ranks;
  } cases[] = {
      {{1, 2, 2, 3}, {25, 75, 75, 100}}, {{1, 2, 3, 4, 5}, {20, 40, 60, 80, 100}},
      {{1, 2, 3}, {33, 66, 100}},        {{3, 0, 1, -2, 2}, {100, 9, 33, 9, 66}},  // EPS at or below 0 keep their rank
      {{5, 5, 5}, {100, 100, 100}},
  };
  for (const auto& c : cases) {
    CompanyDb db;
    for (size_t i = 0; i < c.eps.size(); ++i) {
      db.addEps("S" + std::to_string(i), c.eps[i]);
      // The 9 marks a rank that was not recomputed: it must survive in rows with an EPS of 0 or
      // less.
      db.store.SetEPSRank("S" + std::to_string(i), 9);
    }
    ASSERT_TRUE(db.store.ComputeEPSRank());
    EXPECT_EQ(epsRanks(db.store), c.ranks) << c.eps.size();
  }
}

TEST(StockDataStoreTest, RSRanksLeaveRowsWithoutAverageOut) {
  CompanyDb db;
  for (const char* s : {"A", "B", "C", "D"}) db.addEps(s, 1);
  db.store.SetRSRank("D", 55);
  db.store.SetRSAverages({{"A", 1.2, 0}, {"B", 0.8, 0}, {"C", 1.2, 0}});
  ASSERT_TRUE(db.store.ComputeRSRank());
  std::vector<double> ranks;
  const auto rows = db.store.allRecords();
  for (const auto& r : *rows) ranks.push_back(r.rsRank.value_or(-1));
  // Three rows have an average, so B gets 1 of 3, cut to 33, and the tied A and C get 100.
  // Counting D would have given B 25; D keeps its 55.
  EXPECT_EQ(ranks, (std::vector<double>{100, 33, 100, 55}));
}

TEST(StockDataStoreTest, EmptyTableRanksNothing) {
  CompanyDb db;
  // Having nothing to rank counts as success.
  EXPECT_TRUE(db.store.ComputeEPSRank());
  EXPECT_TRUE(db.store.ComputeRSRank());
}

TEST(StockDataStoreTest, RankScansUseTheThreshold) {
  CompanyDb db;
  const struct {
    const char* symbol;
    double epsRank;
  } rows[] = {{"R100", 100}, {"R79", 79}, {"R80", 80}, {"R99", 99}};
  for (const auto& r : rows) {
    db.addEps(r.symbol, 1);
    db.store.SetEPSRank(r.symbol, r.epsRank);
    db.store.SetRSRank(r.symbol, r.epsRank);
  }
  std::string result = "kept\r\n";
  // The threshold is the top share: 20 takes ranks from 80 up, so R80 is in and R79 is out. The
  // symbols are appended to what the string already holds.
  ASSERT_TRUE(db.store.EPSRankScan(20, result));
  EXPECT_EQ(result, "kept\r\nR100\r\nR80\r\nR99\r\n");
  std::string top;
  // A share of 0 leaves only the rank of 100.
  db.store.RSRankScan(0, top);
  EXPECT_EQ(top, "R100\r\n");
}

// The rise is a difference and not a ratio. BIGLO goes from 1 to 3 and BIGHI from 2 to 4, both by
// 2, so the higher rank decides and BIGHI comes first; by ratio BIGLO would lead.
TEST(StockDataStoreTest, IncreasingScansOrderByRiseThenRank) {
  CompanyDb db;
  const struct {
    const char* symbol;
    double eps, yearEstimate, rank, avg, prevAvg;
  } rows[] = {
      {"SMALL", 1, 1.5, 90, 1.1, 1.0},  // rise 0.5 / 0.1
      {"BIGLO", 1, 3.0, 85, 1.5, 1.0},  // rise 2 / 0.5, lower rank
      {"BIGHI", 2, 4.0, 95, 2.0, 1.5},  // rise 2 / 0.5, higher rank
      {"FALL", 2, 1.0, 99, 0.9, 1.0},   // falling
      {"LOWRK", 1, 5.0, 50, 3.0, 1.0},  // rank below the threshold
      {"NOEPS", 0, 5.0, 99, 3.0, 1.0},  // EPS 0
  };
  for (const auto& r : rows) {
    // The same rank goes into both rank columns, so the EPS and the RS scan admit the same rows.
    db.store.SetStockData(r.symbol, "", r.rank, r.rank, "", "", r.symbol, r.eps, r.yearEstimate, 0);
    db.store.SetRSAvg(r.symbol, r.avg, r.prevAvg);
  }
  std::string eps, rs;
  ASSERT_TRUE(db.store.IncreasingEPSScan(eps, 20));
  EXPECT_EQ(eps, "BIGHI\r\nBIGLO\r\nSMALL\r\n");
  ASSERT_TRUE(db.store.IncreasingRSScan(rs, 20));
  // NOEPS is missing here too, although its average rises from 1 to 3 and its rank is 99.
  EXPECT_EQ(rs, "BIGHI\r\nBIGLO\r\nSMALL\r\n");
}

TEST(StockDataStoreTest, MergeSetsOnlyTheGivenColumns) {
  CompanyDb db;
  db.store.SetStockData("ABC", "old summary", 40, 50, "Old Industry", "NYSE", "Old Name", 1, 2, 3);
  // Fields that are not set mean "leave the column as it is", so only the name and the EPS of the
  // row may change.
  CompanyRecord change;
  change.symbol = "ABC";
  change.name = "New Name";
  change.eps = 4;
  EXPECT_EQ(db.store.MergeCompanyData(change), MergeOutcome::Updated);
  CompanyRecord fresh;
  fresh.symbol = "NEW";
  fresh.industry = "Tools";
  EXPECT_EQ(db.store.MergeCompanyData(fresh), MergeOutcome::Inserted);
  const auto abc = *db.store.record("ABC");
  EXPECT_EQ(abc.name, "New Name");
  EXPECT_EQ(abc.eps, 4);
  EXPECT_EQ(abc.description, "old summary");
  EXPECT_EQ(abc.yearEPSEstimate, 2);
  EXPECT_EQ(abc.epsRank, 50);
  EXPECT_EQ(db.store.record("NEW")->industry, "Tools");
}

}  // namespace
}  // namespace zv
