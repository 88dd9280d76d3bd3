/*
 * Wraps SQLite's C API in owning types that release their handles by scope and report failures as
 * result codes. SQL becomes a SqliteStatement through one shared helper: one-off calls finalize it
 * on return, while Prepare hands it to the caller to bind, step, reset and run again. Those kept
 * statements must be finalized before the connection closes, or SQLite refuses the close.
 */
#include "platform/storage/sqlite_connection.h"

#include <sqlite3.h>

#include <utility>

namespace engine {
namespace {

// On failure SQLite leaves `raw` null, so `statement` drops what it held and ends up empty.
int PrepareWith(sqlite3* db, std::string_view sql, unsigned flags, SqliteStatement& statement) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), flags, &raw, nullptr);
  statement = SqliteStatement(raw);
  return rc;
}

// Runs a one-off statement and hands its first row, if any, to `read`.
template <class Read>
int QueryFirst(sqlite3* db, std::string_view sql, Read read) {
  SqliteStatement statement;
  int rc = PrepareWith(db, sql, 0, statement);
  if (rc != SQLITE_OK) return rc;
  rc = statement.Step();
  if (rc == SQLITE_ROW) read(statement);
  // No row also counts as success: the caller's variable then keeps its earlier value.
  return rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
}

}  // namespace

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : statement_(std::exchange(other.statement_, nullptr)) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
  // Without this check a self-move would finalize the handle and then keep it.
  if (this != &other) {
    sqlite3_finalize(statement_);
    statement_ = std::exchange(other.statement_, nullptr);
  }
  return *this;
}

SqliteStatement::~SqliteStatement() {
  sqlite3_finalize(statement_);
}

void SqliteStatement::BindText(int index, std::string_view text) {
  sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

void SqliteStatement::BindInt(int index, std::int64_t value) {
  sqlite3_bind_int64(statement_, index, value);
}

void SqliteStatement::BindDouble(int index, double value) {
  sqlite3_bind_double(statement_, index, value);
}

int SqliteStatement::Step() {
  return sqlite3_step(statement_);
}

void SqliteStatement::Reset() {
  // The code of sqlite3_reset only repeats the last step's failure, so callers take theirs from
  // Step(). A reset alone keeps the bindings, hence the second call.
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

int SqliteStatement::ColumnType(int column) const {
  return sqlite3_column_type(statement_, column);
}

std::int64_t SqliteStatement::ColumnInt(int column) const {
  return sqlite3_column_int64(statement_, column);
}

double SqliteStatement::ColumnDouble(int column) const {
  return sqlite3_column_double(statement_, column);
}

std::string_view SqliteStatement::ColumnText(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  if (text == nullptr) return {};
  // The length is asked for after the text, because fetching the text may convert the value and
  // change its byte count.
  return {text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))};
}

int SqliteConnection::Open(const std::filesystem::path& file, bool create) {
  Close();
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
  int rc = sqlite3_open_v2(file.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open usually still yields a handle; its message must be copied before the close
    // frees it.
    openError_ = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close(db_);
    db_ = nullptr;
    return rc;
  }
  sqlite3_extended_result_codes(db_, 1);
  return rc;
}

int SqliteConnection::OpenInMemory() {
  return Open(":memory:", true);
}

int SqliteConnection::Close() {
  int rc = sqlite3_close(db_);
  // With statements still alive the close returns SQLITE_BUSY and the handle stays valid, so it is
  // kept for another try.
  if (rc == SQLITE_OK) db_ = nullptr;
  return rc;
}

void SqliteConnection::KeepLogOnClose() {
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}

int SqliteConnection::SetBusyTimeout(int milliseconds) {
  return sqlite3_busy_timeout(db_, milliseconds);
}

int SqliteConnection::Exec(std::string_view sql) {
  SqliteStatement statement;
  int rc = PrepareWith(db_, sql, 0, statement);
  if (rc != SQLITE_OK) return rc;
  while ((rc = statement.Step()) == SQLITE_ROW) {
  }
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int SqliteConnection::QueryInt(std::string_view sql, std::int64_t& value) {
  return QueryFirst(db_, sql, [&value](const SqliteStatement& row) { value = row.ColumnInt(0); });
}

int SqliteConnection::QueryText(std::string_view sql, std::string& value) {
  return QueryFirst(db_, sql, [&value](const SqliteStatement& row) { value = row.ColumnText(0); });
}

int SqliteConnection::Prepare(std::string_view sql, SqliteStatement& statement) {
  return PrepareWith(db_, sql, SQLITE_PREPARE_PERSISTENT, statement);
}

bool SqliteConnection::InTransaction() const {
  return db_ != nullptr && sqlite3_get_autocommit(db_) == 0;
}

bool SqliteConnection::ReadOnly() const {
  // A file without write permission can still open, as read-only, despite the read-write flag.
  return db_ != nullptr && sqlite3_db_readonly(db_, "main") == 1;
}

std::string SqliteConnection::ErrorMessage() const {
  return db_ != nullptr ? sqlite3_errmsg(db_) : openError_;
}

bool IsDamageCode(int code) {
  // The low byte holds the primary code: SQLITE_CORRUPT_VTAB is 267, and 267 & 0xff gives 11,
  // SQLITE_CORRUPT.
  int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

}  // namespace engine
