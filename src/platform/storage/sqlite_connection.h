#pragma once
// A thin owner of one SQLite connection and of prepared statements on it. Codes are SQLite's own
// (SQLITE_OK, SQLITE_ROW, SQLITE_DONE, ...); ErrorMessage() gives the text of the last failure.
// sqlite3.h stays out of this header: callers that compare codes include it themselves.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SqliteStatement {
 public:
  SqliteStatement() = default;
  explicit SqliteStatement(sqlite3_stmt* statement) : statement_(statement) {}
  SqliteStatement(SqliteStatement&& other) noexcept;
  SqliteStatement& operator=(SqliteStatement&& other) noexcept;
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;
  ~SqliteStatement();

  explicit operator bool() const { return statement_ != nullptr; }

  // Text is bound without a copy: it must stay alive until Reset().
  void BindText(int index, std::string_view text);
  void BindInt(int index, std::int64_t value);
  void BindDouble(int index, double value);
  int Step();
  // Call after every use. A statement left stepped keeps a read transaction open, which in WAL mode
  // stops the log from being checkpointed. Also drops the bindings.
  void Reset();

  int ColumnType(int column) const;
  std::int64_t ColumnInt(int column) const;
  double ColumnDouble(int column) const;
  // Valid until the next Step() or Reset().
  std::string_view ColumnText(int column) const;

 private:
  sqlite3_stmt* statement_ = nullptr;
};

class SqliteConnection {
 public:
  SqliteConnection() = default;
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;
  ~SqliteConnection() { Close(); }

  // Opens for reading and writing; `create` also makes a missing file. On failure the connection stays
  // closed and ErrorMessage() tells why. The connection is for one thread only.
  int Open(const std::filesystem::path& file, bool create);
  int OpenInMemory();
  // Closes, finishing any open transaction's rollback; statements must be finalized first.
  int Close();
  bool IsOpen() const { return db_ != nullptr; }

  int SetBusyTimeout(int milliseconds);
  // Makes Close() leave the write-ahead log as it is. Without this the last connection to close copies
  // the log into the database file and deletes it, which must not happen to a file about to be kept
  // aside as damaged.
  void KeepLogOnClose();
  // Runs one statement of fixed text to its end, ignoring rows.
  int Exec(std::string_view sql);
  // Runs one statement of fixed text and reads the first column of its first row.
  int QueryInt(std::string_view sql, std::int64_t& value);
  int QueryText(std::string_view sql, std::string& value);
  // For statements kept and run many times.
  int Prepare(std::string_view sql, SqliteStatement& statement);

  bool InTransaction() const;
  bool ReadOnly() const;
  std::string ErrorMessage() const;

 private:
  sqlite3* db_ = nullptr;
  std::string openError_;  // the message of a failed Open, kept after the handle is gone
};

// SQLITE_CORRUPT and SQLITE_NOTADB, with their extended codes: the file is damaged or not a database.
// Other failures (busy, I/O, permissions) say nothing about the file's content.
bool IsDamageCode(int code);

}  // namespace engine
