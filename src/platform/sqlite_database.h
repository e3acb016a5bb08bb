// A thin RAII adapter over SQLite: one connection, prepared statements with bound parameters,
// transactions that roll back unless committed.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace zv {

// What the first bytes of a file say about it.
enum class SqliteFileKind {
  Missing,       // no file at the path
  Empty,         // a file of 0 bytes (SQLite takes it as an empty database)
  Database,      // starts with the SQLite header
  NotADatabase,  // anything else: never to be opened for writing
};

// Reads the header only; never opens the file with SQLite.
SqliteFileKind sqliteFileKind(const std::filesystem::path& path);

class SqliteStatement {
 public:
  enum class Step { Row, Done, Error };

  SqliteStatement() = default;
  ~SqliteStatement();
  SqliteStatement(SqliteStatement&& other) noexcept;
  SqliteStatement& operator=(SqliteStatement&& other) noexcept;
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  bool valid() const { return stmt_ != nullptr; }

  // Parameters count from 1. Texts are copied by SQLite.
  SqliteStatement& bind(int index, std::string_view text);
  SqliteStatement& bind(int index, double value);
  SqliteStatement& bind(int index, int64_t value);
  SqliteStatement& bindNull(int index);

  Step step();
  // Runs the statement to its end; false on an error.
  bool run();
  // Ready to run again, with every parameter cleared.
  void reset();

  int columnCount() const;
  std::string_view columnName(int column) const;
  bool isNull(int column) const;
  double columnDouble(int column) const;
  std::string columnText(int column) const;

 private:
  friend class SqliteDatabase;
  explicit SqliteStatement(sqlite3_stmt* stmt) : stmt_(stmt) {}
  sqlite3_stmt* stmt_ = nullptr;
};

class SqliteDatabase {
 public:
  enum class Open { ExistingOnly, CreateIfMissing };

  SqliteDatabase() = default;
  ~SqliteDatabase();
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  // Opens read-write. A locked database waits up to busyMilliseconds before an operation fails.
  // False with error set when the file cannot be opened.
  bool open(const std::filesystem::path& path, Open mode, std::string& error, int busyMilliseconds = 1000);
  bool isOpen() const { return db_ != nullptr; }
  void close();

  // An invalid statement when the text does not compile (lastError says why).
  SqliteStatement prepare(std::string_view sql);
  // Runs statements without parameters (schema changes, transaction control).
  bool execute(std::string_view sql);
  // Rows changed by the last insert, update or delete.
  int changes() const;
  std::string lastError() const;

 private:
  sqlite3* db_ = nullptr;
};

// Begins on construction (nested ones are savepoints); rolls back at destruction unless
// commit() succeeded.
class SqliteTransaction {
 public:
  explicit SqliteTransaction(SqliteDatabase& db);
  ~SqliteTransaction();
  SqliteTransaction(const SqliteTransaction&) = delete;
  SqliteTransaction& operator=(const SqliteTransaction&) = delete;
  bool begun() const { return begun_; }
  bool commit();

 private:
  SqliteDatabase& db_;
  bool begun_ = false;
  bool done_ = false;
};

}  // namespace zv
