// StockDataStore: the company database "stockdata.mdb" (table Stocks), its reads and writes,
// the EPS and RS ranks and the four rank scans.
#pragma once
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/event_log.h"
#include "platform/sqlite_database.h"

namespace zv {

inline constexpr const char* kStockDataFileName = "stockdata.mdb";

struct Config;
// incFilePath + "/stockdata.mdb".
std::filesystem::path stockDataPath(const Config& config);

// How Init found the database file.
enum class StockDataInit {
  Opened,        // an existing database (its schema brought up to date)
  Created,       // no file was there: a new one with the table Stocks
  NotADatabase,  // the file is something else: left untouched, no company data this run
  Failed,        // could not be opened or upgraded (locked, damaged, no permission)
};

// The text start-up shows once when Init did not give a usable database, with the reason when
// one is given (lastError); empty otherwise.
std::string stockDataInitMessage(StockDataInit result, const std::filesystem::path& dbPath,
                                 std::string_view reason = {});

// One row of Stocks as the import, the export and the command line see it; an absent value is NULL.
struct CompanyRecord {
  std::string symbol;
  std::optional<std::string> name, exchange, industry, description;
  std::optional<double> eps, yearEPSEstimate, nextYearEPSEstimate;
  std::optional<double> epsRank, rsRank, avgRS, prevAvgRS;
};

// The averages of one stock for SetRSAvg.
struct RSAverages {
  std::string symbol;
  double avg = 0;      // rsAverage
  double prevAvg = 0;  // rsAveragePartial
};

enum class MergeOutcome { Updated, Inserted, Failed };

// Every operation may be called from any thread (a lock guards the connection). An operation on
// a store without a database, or one the engine refuses (locked, damaged), returns false and, in
// the latter case, writes an error entry to the log.
class StockDataStore {
 public:
  StockDataStore() = default;
  StockDataStore(const StockDataStore&) = delete;
  StockDataStore& operator=(const StockDataStore&) = delete;

  // Opens dbPath (an existing file is never created or replaced): a missing file is created
  // with the table Stocks, an older table gains whichever of PrevAvgRS and AvgRS it lacks, and a
  // file that is not a database is left alone. log (may be null) gets the entries of every later
  // operation's failures too. An operation on a database another program has locked waits up to
  // busyMilliseconds before it fails.
  StockDataInit Init(const std::filesystem::path& dbPath, EventLog* log = nullptr, int busyMilliseconds = 1000);
  bool available() const { return db_.isOpen(); }
  // What the last failure was, with SQLite's reason ("storing QZAR failed: database is locked");
  // after a failed Init, why the file could not be opened.
  std::string lastError();

  // The first row of symbol: Description, EPSRank, RSRank, Industry, Exchange and Name into the
  // outputs, a NULL value leaving its output as it was. No row: summary "Not yet downloaded",
  // Exchange and industry "N/A", the others untouched. False (with the no-row texts) when the
  // database could not be read.
  bool GetStockData(std::string_view symbol, std::string& summary, double& RSRank, double& EPSRank,
                    std::string& industry, std::string& Exchange, std::string& name);

  // Updates every row of symbol; unless exactly one row changed, inserts a new one.
  bool SetStockData(std::string_view symbol, std::string_view summary, double RSRank, double EPSRank,
                    std::string_view industry, std::string_view Exchange, std::string_view name, double eps,
                    double yeps, double nyeps);
  // The same row inserted only when symbol has none; inserted says whether it was. A symbol with
  // a row keeps every column.
  bool AddStockData(std::string_view symbol, std::string_view summary, double RSRank, double EPSRank,
                    std::string_view industry, std::string_view Exchange, std::string_view name, double eps,
                    double yeps, double nyeps, bool* inserted = nullptr);
  // The name and the exchange where the rows of symbol have none (NULL or empty), an empty value
  // changing nothing; a symbol without a row gets one with just these. Nothing else is touched.
  bool FillNames(std::string_view symbol, std::string_view name, std::string_view Exchange);
  bool SetEPSRank(std::string_view symbol, double EPSRank);
  bool SetRSRank(std::string_view symbol, double RSRank);
  // Never inserts: a symbol without a row changes nothing.
  bool SetRSAvg(std::string_view symbol, double avg, double prevAvg);
  // SetRSAvg for each, in order, inside one transaction; withRow (may be null) gets how many of
  // them had a row.
  bool SetRSAverages(const std::vector<RSAverages>& averages, int* withRow = nullptr);

  // Rank = the percentage of ranked rows whose value is at or below the row's own, cut down to a
  // whole number. EPS ranks rows with EPS > 0; RS ranks rows that have an AvgRS. Rows not ranked
  // keep their rank. One transaction each.
  bool ComputeEPSRank();
  bool ComputeRSRank();

  // The symbols with a rank of at least 100 - percentage, each + CR LF appended to result, in
  // table order.
  bool EPSRankScan(int percentage, std::string& result);
  bool RSRankScan(int percentage, std::string& result);
  // Rising averages (AvgRS >= PrevAvgRS) or a rising estimate (YearEPSEstimate > EPS), EPS > 0 and
  // the rank at least 100 - percentage; the largest rise first, ties by rank, highest first.
  bool IncreasingRSScan(std::string& result, int percentage);
  bool IncreasingEPSScan(std::string& result, int percentage);

  // Every row in table order (export); nullopt when the table could not be read.
  std::optional<std::vector<CompanyRecord>> allRecords();
  // The first row of symbol as stored; nullopt when there is none (or on a failure).
  std::optional<CompanyRecord> record(std::string_view symbol);
  // Import: sets the given columns of every row of symbol (absent values leave their column
  // alone), or inserts a row when there is none. Ranks and averages are never touched.
  MergeOutcome MergeCompanyData(const CompanyRecord& record);
  // Runs work inside one transaction (rolled back when work returns false).
  bool inTransaction(const std::function<bool()>& work);

 private:
  bool fail(std::string_view operation);
  bool createOrUpgrade();
  SqliteStatement& cached(SqliteStatement& slot, std::string_view sql);
  bool updateBySymbol(SqliteStatement& slot, std::string_view sql, std::string_view symbol, double value);
  bool computeRank(std::string_view operation, std::string_view countSql, std::string_view groupSql,
                   std::string_view symbolSql, SqliteStatement& update, std::string_view updateSql);
  bool scan(std::string_view operation, std::string_view sql, int percentage, std::string& result);

  SqliteDatabase db_;
  EventLog* log_ = nullptr;
  std::string lastError_;
  std::recursive_mutex lock_;
  SqliteStatement selectRow_, updateRow_, insertRow_, addRow_, fillNames_, insertNames_, updateEPSRank_, updateRSRank_,
      updatePrevAvg_, updateAvg_;
};

}  // namespace zv
