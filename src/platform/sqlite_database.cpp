/*
 * Wraps SQLite's C interface in owning objects for a connection, a prepared statement and a
 * savepoint, and tells from a file's first bytes whether it is a database. A statement comes from
 * an open connection, gets its values bound, and is then stepped row by row or run to its end.
 * Failures come back as return values; a failed prepare yields an empty statement, which reports
 * the error when stepped.
 */
#include "platform/sqlite_database.h"

#include <sqlite3.h>

#include <cstring>
#include <fstream>
#include <system_error>

namespace zv {

SqliteFileKind sqliteFileKind(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return SqliteFileKind::Missing;
  if (!std::filesystem::is_regular_file(path, ec)) return SqliteFileKind::NotADatabase;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return SqliteFileKind::NotADatabase;
  // SQLite accepts a file of zero bytes as a new database, so it is told apart from foreign
  // content.
  if (size == 0) return SqliteFileKind::Empty;
  static constexpr char kHeader[16] = "SQLite format 3";  // with its NUL: 16 bytes
  char head[16] = {};
  std::ifstream in(path, std::ios::binary);
  // A file shorter than the 16-byte header fails here.
  if (!in.read(head, sizeof head)) return SqliteFileKind::NotADatabase;
  return std::memcmp(head, kHeader, sizeof head) == 0 ? SqliteFileKind::Database : SqliteFileKind::NotADatabase;
}

// ---- statement ----

SqliteStatement::~SqliteStatement() {
  if (stmt_) sqlite3_finalize(stmt_);
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept : stmt_(other.stmt_) { other.stmt_ = nullptr; }

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
  if (this != &other) {
    // The statement held so far is finalized before the other is taken over; the self-check above
    // keeps an object from finalizing what it is about to keep.
    if (stmt_) sqlite3_finalize(stmt_);
    stmt_ = other.stmt_;
    other.stmt_ = nullptr;
  }
  return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::string_view text) {
  // Parameters count from 1. SQLITE_TRANSIENT makes SQLite copy the text, so the view may end
  // after this call.
  sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  return *this;
}

SqliteStatement& SqliteStatement::bind(int index, double value) {
  sqlite3_bind_double(stmt_, index, value);
  return *this;
}

SqliteStatement& SqliteStatement::bind(int index, int64_t value) {
  sqlite3_bind_int64(stmt_, index, value);
  return *this;
}

SqliteStatement& SqliteStatement::bindNull(int index) {
  sqlite3_bind_null(stmt_, index);
  return *this;
}

SqliteStatement::Step SqliteStatement::step() {
  if (!stmt_) return Step::Error;
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return Step::Row;
  // A finished or failed statement holds no lock and keeps no transaction from ending.
  sqlite3_reset(stmt_);
  // The result comes from rc, taken before the reset. Bindings survive that reset, so the
  // statement can be stepped again with the same values.
  return rc == SQLITE_DONE ? Step::Done : Step::Error;
}

bool SqliteStatement::run() {
  Step s;
  while ((s = step()) == Step::Row) {
  }
  return s == Step::Done;
}

void SqliteStatement::reset() {
  if (!stmt_) return;
  sqlite3_reset(stmt_);
  // Unlike the reset inside step(), this also sets the parameters back to NULL.
  sqlite3_clear_bindings(stmt_);
}

int SqliteStatement::columnCount() const { return stmt_ ? sqlite3_column_count(stmt_) : 0; }

std::string_view SqliteStatement::columnName(int column) const {
  const char* name = sqlite3_column_name(stmt_, column);
  return name ? std::string_view(name) : std::string_view();
}

// Ask this before reading the value: after a type conversion SQLite no longer defines the column's
// type.
bool SqliteStatement::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

double SqliteStatement::columnDouble(int column) const { return sqlite3_column_double(stmt_, column); }

std::string SqliteStatement::columnText(int column) const {
  // The text is fetched before its length, because fetching may convert the value and the byte
  // count must match the converted form.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  if (!text) return {};
  return std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

// ---- database ----

SqliteDatabase::~SqliteDatabase() { close(); }

bool SqliteDatabase::open(const std::filesystem::path& path, Open mode, std::string& error, int busyMilliseconds) {
  close();
  // NOMUTEX leaves out the connection's own locking, so two threads must not use it at the same
  // time.
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
  if (mode == Open::CreateIfMissing) flags |= SQLITE_OPEN_CREATE;
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open usually still gives a handle; it holds the message and must be closed after
    // reading it.
    error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    // SQLite's "unable to open database file" does not say why; the system does.
    if (const int system = db ? sqlite3_system_errno(db) : 0; system != 0)
      error += std::string(": ") + std::strerror(system);
    sqlite3_close(db);
    return false;
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, busyMilliseconds);
  db_ = db;
  return true;
}

void SqliteDatabase::close() {
  // With close_v2, statements that are still alive keep the connection until the last of them is
  // finalized.
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

SqliteStatement SqliteDatabase::prepare(std::string_view sql) {
  if (!db_) return SqliteStatement();
  sqlite3_stmt* stmt = nullptr;
  // The length is passed because a view need not end in NUL. Only the first statement of the text
  // is compiled.
  if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
      SQLITE_OK) {
    sqlite3_finalize(stmt);
    return SqliteStatement();
  }
  return SqliteStatement(stmt);
}

bool SqliteDatabase::execute(std::string_view sql) {
  if (!db_) return false;
  const std::string text(sql);
  return sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

int SqliteDatabase::changes() const { return db_ ? sqlite3_changes(db_) : 0; }

std::string SqliteDatabase::lastError() const { return db_ ? sqlite3_errmsg(db_) : "the database is not open"; }

// ---- transaction ----

// A savepoint: a transaction of its own at the outside, a nested one inside another.
SqliteTransaction::SqliteTransaction(SqliteDatabase& db) : db_(db) { begun_ = db_.execute("SAVEPOINT zv"); }

SqliteTransaction::~SqliteTransaction() {
  if (begun_ && !done_) {
    // ROLLBACK TO undoes the changes but leaves the savepoint open; RELEASE then removes it. The
    // shared name means the innermost one, so nested transactions must end in reverse order.
    db_.execute("ROLLBACK TO zv");
    db_.execute("RELEASE zv");
  }
}

bool SqliteTransaction::commit() {
  if (!begun_ || done_) return false;
  // If the release fails, done_ stays false and the destructor rolls back.
  done_ = db_.execute("RELEASE zv");
  return done_;
}

}  // namespace zv
