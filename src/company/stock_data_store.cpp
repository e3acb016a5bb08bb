/*
 * Keeps one table of company data in an SQLite file and answers lookups, updates, rankings and
 * scans from it. Init has to open the file first and brings an older table up to date; until then
 * the data methods report failure. The public methods take a recursive lock, so they can call each
 * other and can run inside inTransaction. Frequent statements are prepared once and kept, the
 * others are prepared per call. SQL errors of the data methods go through fail, which records and
 * logs the reason.
 */
#include "company/stock_data_store.h"

#include <cmath>

#include "settings/config.h"

namespace zv {

namespace {

// An existing table is left as it is, so its Symbol column may lack NOCASE. That is why the
// statements that look up a symbol name the collation themselves.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS Stocks (Symbol TEXT COLLATE NOCASE, Description TEXT, EPSRank REAL, "
    "RSRank REAL, Exchange TEXT, Industry TEXT, Name TEXT, EPS REAL, YearEPSEstimate REAL, "
    "NextYearEPSEstimate REAL, PrevAvgRS REAL, AvgRS REAL)";
// Not unique: a table may hold two rows of one symbol.
constexpr const char* kCreateIndex = "CREATE INDEX IF NOT EXISTS StocksSymbol ON Stocks (Symbol)";

// recordFromRow reads these columns by number, so a change of their order must be made there as
// well.
constexpr const char* kRecordColumns =
    "Symbol, Name, Exchange, Industry, Description, EPS, YearEPSEstimate, NextYearEPSEstimate, EPSRank, "
    "RSRank, AvgRS, PrevAvgRS";

// Keeps NULL apart from an empty text, a difference MergeCompanyData relies on: it skips an absent
// value but writes an empty one.
std::optional<std::string> textOrNull(const SqliteStatement& s, int column) {
  if (s.isNull(column)) return std::nullopt;
  return s.columnText(column);
}

// SQLite reads NULL as 0.0, so without the test a missing figure would look like a real zero.
std::optional<double> numberOrNull(const SqliteStatement& s, int column) {
  if (s.isNull(column)) return std::nullopt;
  return s.columnDouble(column);
}

// Expects the columns of kRecordColumns and a statement standing on a row.
CompanyRecord recordFromRow(const SqliteStatement& s) {
  CompanyRecord r;
  r.symbol = s.columnText(0);
  r.name = textOrNull(s, 1);
  r.exchange = textOrNull(s, 2);
  r.industry = textOrNull(s, 3);
  r.description = textOrNull(s, 4);
  r.eps = numberOrNull(s, 5);
  r.yearEPSEstimate = numberOrNull(s, 6);
  r.nextYearEPSEstimate = numberOrNull(s, 7);
  r.epsRank = numberOrNull(s, 8);
  r.rsRank = numberOrNull(s, 9);
  r.avgRS = numberOrNull(s, 10);
  r.prevAvgRS = numberOrNull(s, 11);
  return r;
}

}  // namespace

std::filesystem::path stockDataPath(const Config& config) {
  return std::filesystem::path(config.incFilePath) / kStockDataFileName;
}

// Opened and Created give an empty text, as there is nothing to tell. The reason is used for
// Failed only.
std::string stockDataInitMessage(StockDataInit result, const std::filesystem::path& dbPath, std::string_view reason) {
  switch (result) {
    case StockDataInit::NotADatabase:
      return dbPath.string() +
             " is not a company database this program can read; it was left as it is and the "
             "program runs without company data";
    case StockDataInit::Failed:
      return "The company database " + dbPath.string() + " could not be opened" +
             (reason.empty() ? std::string() : " (" + std::string(reason) + ")") +
             "; the program runs without company data";
    default:
      return {};
  }
}

// Takes SQLite's latest message, so it must run before another statement or a rollback replaces
// it. In "return fail(...)" that holds, since the text is read before a local transaction is
// destroyed. The false it returns lets callers write "step || fail(...)".
bool StockDataStore::fail(std::string_view operation) {
  lastError_ = std::string(operation) + " failed: " + db_.lastError();
  if (log_) log_->logEvent(LogKind::Error, "Company database: " + lastError_);
  return false;
}

// Returns a copy made under the lock, as another thread may replace the text meanwhile. The
// fallback appears only when no error is recorded and the database is not available.
std::string StockDataStore::lastError() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return lastError_.empty() && !available() ? "the database is not open" : lastError_;
}

// The sql counts only while the slot is empty, so a slot must be given the same text at each use;
// updateEPSRank_, for one, serves both SetEPSRank and ComputeEPSRank. The reset is needed because
// SQLite refuses to bind to a statement that was stepped and not reset. A failed prepare leaves
// the slot invalid, and the next call tries again.
SqliteStatement& StockDataStore::cached(SqliteStatement& slot, std::string_view sql) {
  if (!slot.valid()) slot = db_.prepare(sql);
  slot.reset();
  return slot;
}

StockDataInit StockDataStore::Init(const std::filesystem::path& dbPath, EventLog* log, int busyMilliseconds) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  log_ = log;
  db_.close();
  std::string error;
  // Looked up before the opening, which may create the file: the return at the end needs the
  // earlier state to tell Created from Opened.
  const SqliteFileKind kind = sqliteFileKind(dbPath);
  if (kind == SqliteFileKind::NotADatabase) {
    lastError_ = "not a database";
    if (log_) log_->logEvent(LogKind::Error, stockDataInitMessage(StockDataInit::NotADatabase, dbPath));
    return StockDataInit::NotADatabase;
  }
  const auto mode =
      kind == SqliteFileKind::Missing ? SqliteDatabase::Open::CreateIfMissing : SqliteDatabase::Open::ExistingOnly;
  lastError_.clear();
  if (!db_.open(dbPath, mode, error, busyMilliseconds)) {
    lastError_ = error;
    if (log_) log_->logEvent(LogKind::Error, "Company database: opening " + dbPath.string() + " failed: " + error);
    return StockDataInit::Failed;
  }
  if (!createOrUpgrade()) {
    if (log_) log_->logEvent(LogKind::Error, "Company database: opening " + dbPath.string() + " failed: " + lastError_);
    // A database whose table could not be made ready is not left open. The reason was put into
    // lastError_ by createOrUpgrade and is logged before the close.
    db_.close();
    return StockDataInit::Failed;
  }
  return kind == SqliteFileKind::Database ? StockDataInit::Opened : StockDataInit::Created;
}

// The table when it is missing, the two average columns when an older table lacks them, the
// symbol index: a database already up to date is not changed.
bool StockDataStore::createOrUpgrade() {
  // SQLite's reason is read before the rollback of the transaction resets it ("not an error").
  const auto failed = [this] {
    lastError_ = db_.lastError();
    return false;
  };
  // For a missing table this gives no rows instead of an error, so the first row seen is what
  // proves that the table exists.
  SqliteStatement columns = db_.prepare("SELECT name FROM pragma_table_info('Stocks')");
  if (!columns.valid()) return failed();
  bool hasTable = false, hasPrev = false, hasAvg = false;
  SqliteStatement::Step step;
  while ((step = columns.step()) == SqliteStatement::Step::Row) {
    hasTable = true;
    const std::string name = columns.columnText(0);
    hasPrev = hasPrev || name == "PrevAvgRS";
    hasAvg = hasAvg || name == "AvgRS";
  }
  if (step == SqliteStatement::Step::Error) return failed();
  // Table, columns and index are committed together; an early return leaves the transaction
  // uncommitted and so undoes the steps before it.
  SqliteTransaction transaction(db_);
  if (!transaction.begun()) return failed();
  if (!hasTable) {
    if (!db_.execute(kCreateTable)) return failed();
  } else {
    // The added columns are NULL in the old rows, and ComputeRSRank passes over those rows until
    // an average is stored.
    if (!hasPrev && !db_.execute("ALTER TABLE Stocks ADD COLUMN PrevAvgRS REAL")) return failed();
    if (!hasAvg && !db_.execute("ALTER TABLE Stocks ADD COLUMN AvgRS REAL")) return failed();
  }
  if (!db_.execute(kCreateIndex)) return failed();
  return transaction.commit() || failed();
}

// Holds the lock from the beginning to the commit, so calls from other threads wait and cannot
// slip into the transaction. work runs on the same thread and may call the store's methods,
// including those that begin a transaction themselves.
bool StockDataStore::inTransaction(const std::function<bool()>& work) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (!available()) return false;
  SqliteTransaction transaction(db_);
  if (!transaction.begun()) return fail("a transaction");
  // Leaving without a commit undoes what work did. No error is recorded here, since the store
  // method that failed inside work has done so.
  if (!work()) return false;
  return transaction.commit() || fail("committing");
}

// True also when the symbol has no row; false means a failed read or no open database. A NULL
// column leaves the caller's variable untouched, and without a row RSRank, EPSRank and name stay
// as they were, so callers should set them beforehand. Of two rows with one symbol the older rowid
// is read.
bool StockDataStore::GetStockData(std::string_view symbol, std::string& summary, double& RSRank, double& EPSRank,
                                  std::string& industry, std::string& Exchange, std::string& name) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  auto noRow = [&] {
    summary = "Not yet downloaded";
    Exchange = "N/A";
    industry = "N/A";
  };
  if (!available()) {
    noRow();
    return false;
  }
  SqliteStatement& s = cached(selectRow_,
                              "SELECT Description, EPSRank, RSRank, Industry, Exchange, Name FROM Stocks "
                              "WHERE Symbol = ? COLLATE NOCASE ORDER BY rowid LIMIT 1");
  s.bind(1, symbol);
  const auto step = s.step();
  if (step != SqliteStatement::Step::Row) {
    noRow();
    return step == SqliteStatement::Step::Done || fail("reading " + std::string(symbol));
  }
  if (!s.isNull(0)) summary = s.columnText(0);
  if (!s.isNull(1)) EPSRank = s.columnDouble(1);
  if (!s.isNull(2)) RSRank = s.columnDouble(2);
  if (!s.isNull(3)) industry = s.columnText(3);
  if (!s.isNull(4)) Exchange = s.columnText(4);
  if (!s.isNull(5)) name = s.columnText(5);
  // The statement is kept for later calls and still stands on its row; the reset ends the read,
  // which would otherwise hold a shared lock on the file.
  s.reset();
  return true;
}

// Overwrites the whole set of given values in an existing row, where AddStockData leaves such a
// row alone. The parameters have RSRank before EPSRank, but the statements bind EPSRank first, so
// take care when changing either order.
bool StockDataStore::SetStockData(std::string_view symbol, std::string_view summary, double RSRank, double EPSRank,
                                  std::string_view industry, std::string_view Exchange, std::string_view name,
                                  double eps, double yeps, double nyeps) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (!available()) return false;
  SqliteTransaction transaction(db_);
  SqliteStatement& update = cached(updateRow_,
                                   "UPDATE Stocks SET Description = ?, EPSRank = ?, RSRank = ?, EPS = ?, "
                                   "YearEPSEstimate = ?, NextYearEPSEstimate = ?, Name = ?, Exchange = ?, "
                                   "Industry = ? WHERE Symbol = ? COLLATE NOCASE");
  update.bind(1, summary).bind(2, EPSRank).bind(3, RSRank).bind(4, eps).bind(5, yeps).bind(6, nyeps);
  update.bind(7, name).bind(8, Exchange).bind(9, industry).bind(10, symbol);
  if (!update.run()) return fail("storing " + std::string(symbol));
  // Anything but exactly one row updated inserts: two rows of a symbol get a third.
  if (db_.changes() != 1) {
    // PrevAvgRS and AvgRS are not listed and stay NULL, so a new row gets no RS rank from
    // ComputeRSRank until its averages are stored.
    SqliteStatement& insert = cached(insertRow_,
                                     "INSERT INTO Stocks (Symbol, Description, EPSRank, RSRank, Exchange, "
                                     "Industry, Name, EPS, YearEPSEstimate, NextYearEPSEstimate) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, symbol).bind(2, summary).bind(3, EPSRank).bind(4, RSRank).bind(5, Exchange);
    insert.bind(6, industry).bind(7, name).bind(8, eps).bind(9, yeps).bind(10, nyeps);
    if (!insert.run()) return fail("storing " + std::string(symbol));
  }
  return transaction.commit() || fail("storing " + std::string(symbol));
}

// An existing row is no failure: the result is true with inserted false. The numbered parameter ?1
// serves twice, as the value to insert and as the symbol to look for.
bool StockDataStore::AddStockData(std::string_view symbol, std::string_view summary, double RSRank, double EPSRank,
                                  std::string_view industry, std::string_view Exchange, std::string_view name,
                                  double eps, double yeps, double nyeps, bool* inserted) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (inserted) *inserted = false;
  if (!available()) return false;
  // One statement, so a row another run adds meanwhile is never joined by a second.
  SqliteStatement& insert = cached(addRow_,
                                   "INSERT INTO Stocks (Symbol, Description, EPSRank, RSRank, Exchange, Industry, "
                                   "Name, EPS, YearEPSEstimate, NextYearEPSEstimate) "
                                   "SELECT ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10 WHERE NOT EXISTS "
                                   "(SELECT 1 FROM Stocks WHERE Symbol = ?1 COLLATE NOCASE)");
  insert.bind(1, symbol).bind(2, summary).bind(3, EPSRank).bind(4, RSRank).bind(5, Exchange);
  insert.bind(6, industry).bind(7, name).bind(8, eps).bind(9, yeps).bind(10, nyeps);
  if (!insert.run()) return fail("storing " + std::string(symbol));
  // When the NOT EXISTS test fails, the statement succeeds with no row inserted and the count is
  // 0.
  if (inserted) *inserted = db_.changes() == 1;
  return true;
}

// Fills gaps only. A row with an empty Name and Exchange "X", given "N" and "Y", ends with "N" and
// "X". NULL and an empty text both count as a gap.
bool StockDataStore::FillNames(std::string_view symbol, std::string_view name, std::string_view Exchange) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (!available()) return false;
  // With nothing to fill in, no row is added for an unknown symbol either.
  if (name.empty() && Exchange.empty()) return true;
  SqliteTransaction transaction(db_);
  SqliteStatement& update = cached(fillNames_,
                                   "UPDATE Stocks SET "
                                   "Name = CASE WHEN coalesce(Name, '') = '' AND ?1 <> '' THEN ?1 ELSE Name END, "
                                   "Exchange = CASE WHEN coalesce(Exchange, '') = '' AND ?2 <> '' THEN ?2 "
                                   "ELSE Exchange END WHERE Symbol = ?3 COLLATE NOCASE");
  update.bind(1, name).bind(2, Exchange).bind(3, symbol);
  if (!update.run()) return fail("storing the name of " + std::string(symbol));
  // SQLite counts the rows the WHERE clause matched, even when their values stay the same, so 0
  // means that the symbol has no row.
  if (db_.changes() == 0) {
    SqliteStatement& insert = cached(insertNames_, "INSERT INTO Stocks (Symbol, Name, Exchange) VALUES (?, ?, ?)");
    insert.bind(1, symbol);
    // An empty argument is stored as NULL, so record gives no value for it instead of an empty
    // text.
    if (name.empty())
      insert.bindNull(2);
    else
      insert.bind(2, name);
    if (Exchange.empty())
      insert.bindNull(3);
    else
      insert.bind(3, Exchange);
    if (!insert.run()) return fail("storing the name of " + std::string(symbol));
  }
  return transaction.commit() || fail("storing the name of " + std::string(symbol));
}

// A symbol without a row is a success with nothing changed; SetRSAverages looks at db_.changes()
// to notice it. When a symbol has two rows, both are updated.
bool StockDataStore::updateBySymbol(SqliteStatement& slot, std::string_view sql, std::string_view symbol,
                                    double value) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (!available()) return false;
  SqliteStatement& s = cached(slot, sql);
  s.bind(1, value).bind(2, symbol);
  return s.run() || fail("updating " + std::string(symbol));
}

bool StockDataStore::SetEPSRank(std::string_view symbol, double EPSRank) {
  return updateBySymbol(updateEPSRank_, "UPDATE Stocks SET EPSRank = ? WHERE Symbol = ? COLLATE NOCASE", symbol,
                        EPSRank);
}

bool StockDataStore::SetRSRank(std::string_view symbol, double RSRank) {
  return updateBySymbol(updateRSRank_, "UPDATE Stocks SET RSRank = ? WHERE Symbol = ? COLLATE NOCASE", symbol, RSRank);
}

// Both updates match the same rows, so db_.changes() after the second also tells whether the
// symbol has a row.
bool StockDataStore::SetRSAvg(std::string_view symbol, double avg, double prevAvg) {
  return updateBySymbol(updatePrevAvg_, "UPDATE Stocks SET PrevAvgRS = ? WHERE Symbol = ? COLLATE NOCASE", symbol,
                        prevAvg) &&
         updateBySymbol(updateAvg_, "UPDATE Stocks SET AvgRS = ? WHERE Symbol = ? COLLATE NOCASE", symbol, avg);
}

bool StockDataStore::SetRSAverages(const std::vector<RSAverages>& averages, int* withRow) {
  int found = 0;
  const bool stored = inTransaction([&] {
    for (const RSAverages& a : averages) {
      if (!SetRSAvg(a.symbol, a.avg, a.prevAvg)) return false;
      // Must directly follow SetRSAvg, since the next statement that changes rows replaces the
      // count.
      if (db_.changes() > 0) ++found;
    }
    return true;
  });
  // Set on failure too, when the rows counted were rolled back; it is meaningful only together
  // with a true result.
  if (withRow) *withRow = found;
  return stored;
}

// The walk of the group rows (count per value, ascending) against the symbols in the same
// order: the k-th symbol gets the rank of the group holding position k.
bool StockDataStore::computeRank(std::string_view operation, std::string_view countSql, std::string_view groupSql,
                                 std::string_view symbolSql, SqliteStatement& update, std::string_view updateSql) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (!available()) return false;
  const std::string op(operation);
  SqliteStatement count = db_.prepare(countSql);
  const auto counted = count.step();
  if (counted == SqliteStatement::Step::Error) return fail(op);
  // No rows to rank is a success, and the test of total also keeps a zero out of the division
  // below.
  if (counted != SqliteStatement::Step::Row) return true;
  const double total = count.columnDouble(0);
  if (total <= 0) return true;

  // Groups and symbols are read completely before the first update, so no query is still walking
  // the table while it changes. Both must come in the same order and from the same rows, or the
  // positions would not match.
  std::vector<long long> groups;
  SqliteStatement group = db_.prepare(groupSql);
  SqliteStatement::Step step;
  while ((step = group.step()) == SqliteStatement::Step::Row) groups.push_back(std::llround(group.columnDouble(0)));
  if (step == SqliteStatement::Step::Error) return fail(op);
  std::vector<std::string> symbols;
  SqliteStatement symbol = db_.prepare(symbolSql);
  while ((step = symbol.step()) == SqliteStatement::Step::Row) symbols.push_back(symbol.columnText(0));
  if (step == SqliteStatement::Step::Error) return fail(op);

  return inTransaction([&] {
    long long cumulative = 0;
    size_t k = 0;
    for (long long c : groups) {
      cumulative += c;
      // The rank is the share of rows at or below the value, rounded down. For the values 1, 2, 2,
      // 5 the total is 4 and the groups are 1, 2, 1, so the ranks are 25, 75, 75 and 100. The top
      // group gets 100, and with 200 rows a single lowest one gets 0.
      const double rank = std::floor(static_cast<double>(cumulative) * 100.0 / total);
      for (long long j = 0; j < c; ++j) {
        if (k >= symbols.size()) return true;  // the symbols ran out first
        // The update goes by symbol, not by row: when a symbol has two rows in the walk, both end
        // with the rank of the later one.
        if (!updateBySymbol(update, updateSql, symbols[k++], rank)) return false;
      }
    }
    return true;
  });
}

// Rows with an EPS of 0, below 0 or NULL take no part: they are missing from the total, and their
// EPSRank keeps its old value.
bool StockDataStore::ComputeEPSRank() {
  return computeRank("computing the EPS ranks", "SELECT count(*) FROM Stocks WHERE EPS > 0",
                     "SELECT count(EPS), EPS FROM Stocks WHERE EPS > 0 GROUP BY EPS ORDER BY EPS",
                     "SELECT Symbol FROM Stocks WHERE EPS > 0 ORDER BY EPS, rowid", updateEPSRank_,
                     "UPDATE Stocks SET EPSRank = ? WHERE Symbol = ? COLLATE NOCASE");
}

// Rows without an average are not ranked: they would shift every rank of the walk.
bool StockDataStore::ComputeRSRank() {
  // An average of 0 is ranked like the others. If all averages are equal they form one group, and
  // each row gets 100.
  return computeRank("computing the RS ranks", "SELECT count(*) FROM Stocks WHERE AvgRS IS NOT NULL",
                     "SELECT count(AvgRS), AvgRS FROM Stocks WHERE AvgRS IS NOT NULL GROUP BY AvgRS ORDER BY AvgRS",
                     "SELECT Symbol FROM Stocks WHERE AvgRS IS NOT NULL ORDER BY AvgRS, rowid", updateRSRank_,
                     "UPDATE Stocks SET RSRank = ? WHERE Symbol = ? COLLATE NOCASE");
}

// Appends to result without clearing it, one symbol and CR LF per row; rows read before an error
// stay there. The percentage becomes a lower bound for the rank: 10 binds 90. With the ranks 25,
// 75, 75 and 100, a percentage of 25 binds 75 and finds three rows.
bool StockDataStore::scan(std::string_view operation, std::string_view sql, int percentage, std::string& result) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (!available()) return false;
  SqliteStatement s = db_.prepare(sql);
  s.bind(1, static_cast<int64_t>(100 - percentage));
  SqliteStatement::Step step;
  while ((step = s.step()) == SqliteStatement::Step::Row) {
    result += s.columnText(0);
    result += "\r\n";
  }
  return step == SqliteStatement::Step::Done || fail(operation);
}

// The symbols come in table order, not by rank. A row with no rank is left out, as a comparison
// with NULL is not true.
bool StockDataStore::EPSRankScan(int percentage, std::string& result) {
  return scan("the top EPS rank scan", "SELECT Symbol FROM Stocks WHERE EPSRank >= ? ORDER BY rowid", percentage,
              result);
}

bool StockDataStore::RSRankScan(int percentage, std::string& result) {
  return scan("the top RS rank scan", "SELECT Symbol FROM Stocks WHERE RSRank >= ? ORDER BY rowid", percentage, result);
}

// The largest rise of the average comes first, then the higher rank. An unchanged average still
// qualifies, but a row lacking either average does not.
bool StockDataStore::IncreasingRSScan(std::string& result, int percentage) {
  return scan("the increasing RS scan",
              "SELECT Symbol FROM Stocks WHERE AvgRS >= PrevAvgRS AND RSRank >= ? AND EPS > 0 "
              "ORDER BY (AvgRS - PrevAvgRS) DESC, RSRank DESC, rowid",
              percentage, result);
}

// Unlike the RS scan this needs a real increase: an estimate equal to the EPS does not qualify.
// The order is by the absolute difference, not by the percentage.
bool StockDataStore::IncreasingEPSScan(std::string& result, int percentage) {
  return scan("the increasing EPS scan",
              "SELECT Symbol FROM Stocks WHERE YearEPSEstimate > EPS AND EPSRank >= ? AND EPS > 0 "
              "ORDER BY (YearEPSEstimate - EPS) DESC, EPSRank DESC, rowid",
              percentage, result);
}

// An empty table gives an empty vector; nullopt means that the database is not open or the reading
// failed.
std::optional<std::vector<CompanyRecord>> StockDataStore::allRecords() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (!available()) return std::nullopt;
  SqliteStatement s = db_.prepare(std::string("SELECT ") + kRecordColumns + " FROM Stocks ORDER BY rowid");
  std::vector<CompanyRecord> records;
  SqliteStatement::Step step;
  while ((step = s.step()) == SqliteStatement::Step::Row) records.push_back(recordFromRow(s));
  if (step == SqliteStatement::Step::Error) {
    fail("reading the table");
    return std::nullopt;
  }
  return records;
}

// nullopt stands for no row as well as for a failure, and only a failed read is recorded through
// fail. Of two rows with one symbol the older rowid is returned.
std::optional<CompanyRecord> StockDataStore::record(std::string_view symbol) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (!available()) return std::nullopt;
  SqliteStatement s = db_.prepare(std::string("SELECT ") + kRecordColumns +
                                  " FROM Stocks WHERE Symbol = ? COLLATE NOCASE ORDER BY rowid LIMIT 1");
  s.bind(1, symbol);
  const auto step = s.step();
  if (step == SqliteStatement::Step::Row) return recordFromRow(s);
  if (step == SqliteStatement::Step::Error) fail("reading " + std::string(symbol));
  return std::nullopt;
}

// Writes only the values r has: in an existing row the other columns keep their content, in a new
// row they are NULL. The ranks and averages of r are not taken over, as they are missing from the
// column list. When a symbol has two rows, both are updated.
MergeOutcome StockDataStore::MergeCompanyData(const CompanyRecord& r) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (!available()) return MergeOutcome::Failed;
  // The column names come from this list only; every value is bound.
  struct Column {
    const char* name;
    const std::optional<std::string>* text;
    const std::optional<double>* number;
  };
  const Column columns[] = {{"Name", &r.name, nullptr},
                            {"Exchange", &r.exchange, nullptr},
                            {"Industry", &r.industry, nullptr},
                            {"Description", &r.description, nullptr},
                            {"EPS", nullptr, &r.eps},
                            {"YearEPSEstimate", nullptr, &r.yearEPSEstimate},
                            {"NextYearEPSEstimate", nullptr, &r.nextYearEPSEstimate}};
  // This one list gives both the column names in the SQL and the values bound to it, so their
  // order cannot differ.
  std::vector<const Column*> given;
  for (const Column& c : columns)
    if ((c.text && c.text->has_value()) || (c.number && c.number->has_value())) given.push_back(&c);
  // first is the parameter number of the first value: 1 in the UPDATE, 2 in the INSERT, where the
  // symbol comes first.
  auto bindValues = [&](SqliteStatement& s, int first) {
    for (const Column* c : given) {
      if (c->text)
        s.bind(first++, **c->text);
      else
        s.bind(first++, **c->number);
    }
  };

  SqliteStatement exists = db_.prepare("SELECT count(*) FROM Stocks WHERE Symbol = ? COLLATE NOCASE");
  exists.bind(1, r.symbol);
  // A count(*) gives a row even when nothing matches, so no row here means an error.
  if (exists.step() != SqliteStatement::Step::Row) {
    fail("importing " + r.symbol);
    return MergeOutcome::Failed;
  }
  const bool found = exists.columnDouble(0) > 0;
  std::string sql;
  if (found) {
    // Without values the SET list would be empty and the SQL invalid; the row exists, so the
    // outcome is still Updated.
    if (given.empty()) return MergeOutcome::Updated;
    sql = "UPDATE Stocks SET ";
    // With a name and an EPS given this becomes "UPDATE Stocks SET Name = ?, EPS = ? WHERE Symbol
    // = ? COLLATE NOCASE", and the symbol is parameter 3, the number of values plus one.
    for (size_t i = 0; i < given.size(); ++i) sql += std::string(i ? ", " : "") + given[i]->name + " = ?";
    sql += " WHERE Symbol = ? COLLATE NOCASE";
  } else {
    sql = "INSERT INTO Stocks (Symbol";
    for (const Column* c : given) sql += std::string(", ") + c->name;
    sql += ") VALUES (?";
    for (size_t i = 0; i < given.size(); ++i) sql += ", ?";
    sql += ")";
  }
  SqliteStatement s = db_.prepare(sql);
  if (found) {
    bindValues(s, 1);
    s.bind(static_cast<int>(given.size()) + 1, r.symbol);
  } else {
    s.bind(1, r.symbol);
    bindValues(s, 2);
  }
  if (!s.run()) {
    fail("importing " + r.symbol);
    return MergeOutcome::Failed;
  }
  return found ? MergeOutcome::Updated : MergeOutcome::Inserted;
}

}  // namespace zv
