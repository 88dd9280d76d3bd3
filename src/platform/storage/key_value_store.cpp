#include "platform/storage/key_value_store.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include <set>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <limits>
#include <system_error>

#include "platform/log/log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// Marks a file as this store's (the "application id" field of the SQLite header), and the layout's
// version (the "user version" field).
constexpr std::int32_t kApplicationId = 0x564B5653;  // "VKVS"
constexpr std::int64_t kFormatVersion = 1;

// The value column has no declared type, so SQLite keeps each value as written: an integer stays an
// integer and a float, even 1.0, stays a float.
constexpr std::string_view kCreateTable =
    "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID";
// The table's columns as kColumnsQuery lists them (name, declared type, primary-key position).
constexpr std::string_view kColumns = "key TEXT 1,value  0";
constexpr std::string_view kColumnsQuery =
    "SELECT group_concat(name || ' ' || type || ' ' || pk, ',') FROM (SELECT * FROM pragma_table_info('kv') "
    "ORDER BY cid)";

fs::path WithSuffix(const fs::path& file, std::string_view suffix) {
  fs::path result = file;
  result += std::string(suffix);
  return result;
}

bool Exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

void RemoveIfPresent(const fs::path& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

// Makes a rename in `folder` survive a power cut.
void SyncFolder(const fs::path& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Writes a file's data to the disk; returns why that failed, or nothing.
std::string SyncFile(const fs::path& file) {
  int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return fmt::format("cannot open {}: {}", file.string(), std::strerror(errno));
  std::string failure;
  if (::fsync(fd) != 0) failure = fmt::format("cannot sync {}: {}", file.string(), std::strerror(errno));
  ::close(fd);
  return failure;
}

// Moves a damaged store file and its write-ahead log to the first free "<name>.corrupt-<n>" (the log
// to "<name>.corrupt-<n>-wal", so SQLite reads the pair as one database again). An empty log holds
// nothing (SQLite makes one when it opens a file marked for WAL) and the shared-memory index is
// derived data: both are removed. Returns the new name of the file, or nothing if the move failed.
std::optional<fs::path> SetAside(const fs::path& file, std::string& error) {
  for (int n = 1; n < 100000; ++n) {
    fs::path aside = WithSuffix(file, ".corrupt-" + std::to_string(n));
    if (Exists(aside) || Exists(WithSuffix(aside, "-wal"))) continue;
    std::error_code ec;
    if (fs::file_size(WithSuffix(file, "-wal"), ec) == 0 && !ec) RemoveIfPresent(WithSuffix(file, "-wal"));
    for (std::string_view companion : {"", "-wal"}) {
      fs::path from = WithSuffix(file, companion);
      if (!Exists(from)) continue;
      fs::rename(from, WithSuffix(aside, companion), ec);
      if (ec) {
        error = fmt::format("cannot rename {}: {}", from.string(), ec.message());
        return std::nullopt;
      }
    }
    RemoveIfPresent(WithSuffix(file, "-shm"));
    SyncFolder(file.parent_path());
    return aside;
  }
  error = "no free name to keep the file aside";
  return std::nullopt;
}

std::string_view JournalPragma(StoreJournal journal) {
  return journal == StoreJournal::Wal ? "PRAGMA journal_mode = WAL" : "PRAGMA journal_mode = DELETE";
}

std::string_view JournalName(StoreJournal journal) {
  return journal == StoreJournal::Wal ? "wal" : "delete";
}

std::string_view SyncPragma(StoreSync sync) {
  return sync == StoreSync::Full ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = NORMAL";
}

int CreateSchema(SqliteConnection& db) {
  static const std::string applicationId = fmt::format("PRAGMA application_id = {}", kApplicationId);
  static const std::string userVersion = fmt::format("PRAGMA user_version = {}", kFormatVersion);
  for (std::string_view sql : {std::string_view("BEGIN"), kCreateTable, std::string_view(applicationId),
                               std::string_view(userVersion), std::string_view("COMMIT")}) {
    if (int rc = db.Exec(sql); rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

std::string ValueText(std::int32_t value) {
  return fmt::format("{}", value);
}
std::string ValueText(float value) {
  return fmt::format("{}", value);
}

}  // namespace

struct KeyValueStore::Outcome {
  enum Kind { Ok, Damaged, Unavailable };
  Kind kind = Ok;
  std::string message;

  static Outcome Success() { return {}; }
  // A failed SQLite call: damage if the code says the file is bad, otherwise the file is unusable
  // for now (busy, I/O error, no permission) and must not be touched.
  static Outcome FromCode(int code, std::string message) {
    return {IsDamageCode(code) ? Damaged : Unavailable, std::move(message)};
  }
};

std::string_view StoreEventKindName(StoreEventKind kind) {
  switch (kind) {
    case StoreEventKind::SetInt:
      return "set-int";
    case StoreEventKind::SetFloat:
      return "set-float";
    case StoreEventKind::Delete:
      return "delete";
    case StoreEventKind::DeleteAll:
      return "delete-all";
    case StoreEventKind::Flush:
      return "flush";
  }
  return "?";
}

KeyValueStore::KeyValueStore(fs::path file, StoreSettings settings)
    : file_(std::move(file)), settings_(settings) {}

std::unique_ptr<KeyValueStore> KeyValueStore::Open(const fs::path& file, StoreSettings settings) {
  std::unique_ptr<KeyValueStore> store(new KeyValueStore(file, settings));
  store->Start();
  return store;
}

KeyValueStore::~KeyValueStore() {
  observer_ = nullptr;
  Flush();
}

void KeyValueStore::Start() {
  Outcome outcome = OpenFile();
  if (outcome.kind == Outcome::Damaged) {
    std::string error;
    std::optional<fs::path> aside = SetAside(file_, error);
    if (!aside) {
      Log::Error("key-value store {}: {}; {}, so changes are kept in memory only", file_.string(),
                 outcome.message, error);
      UseMemory();
      return;
    }
    Log::Error("key-value store {}: {}; kept aside as {}, starting empty", file_.string(), outcome.message,
               aside->filename().string());
    outcome = OpenFile();
  }
  if (outcome.kind != Outcome::Ok) {
    Log::Error("key-value store {}: {}; changes are kept in memory only", file_.string(), outcome.message);
    UseMemory();
    return;
  }
  durable_ = true;
  if (db_.ReadOnly())
    Log::Error("key-value store {}: the file is read-only; flushes will fail", file_.string());
}

KeyValueStore::Outcome KeyValueStore::OpenFile() {
  std::error_code ec;
  if (file_.has_parent_path()) {
    fs::create_directories(file_.parent_path(), ec);
    if (ec) return {Outcome::Unavailable, fmt::format("cannot create the folder: {}", ec.message())};
  }
  if (!Exists(file_)) {
    // A log without its database belongs to a file that is gone; SQLite would replay it into the new one.
    if (Exists(WithSuffix(file_, "-wal"))) {
      return {Outcome::Damaged, "found a write-ahead log (-wal) without its database file"};
    }
    if (Outcome created = BuildNewFile(); created.kind != Outcome::Ok) return created;
  } else if (fs::is_regular_file(file_, ec) && fs::file_size(file_, ec) == 0 && !ec) {
    // SQLite would take an empty file for an empty database; this store never leaves one behind.
    return {Outcome::Damaged, "the file is empty"};
  }
  return Attach();
}

// Builds the new store under a temporary name and renames it into place, so that a crash during the
// first start never leaves a half-made store where the next start would take it for damage. Nobody
// reads the temporary file before the rename, so SQLite need not sync its steps (nine syncs, half the
// cost of a first start): the finished file is synced once, before the rename makes it the store.
KeyValueStore::Outcome KeyValueStore::BuildNewFile() {
  fs::path temp = WithSuffix(file_, ".new");
  for (std::string_view companion : {"", "-journal", "-wal", "-shm"})
    RemoveIfPresent(WithSuffix(temp, companion));
  SqliteConnection fresh;
  int rc = fresh.Open(temp, /*create=*/true);
  if (rc == SQLITE_OK) rc = fresh.Exec("PRAGMA synchronous = OFF");
  if (rc == SQLITE_OK) rc = fresh.Exec(JournalPragma(settings_.journal));
  if (rc == SQLITE_OK) rc = CreateSchema(fresh);
  std::string failure = rc == SQLITE_OK ? std::string() : fresh.ErrorMessage();
  if (rc == SQLITE_OK && fresh.Close() != SQLITE_OK) failure = "cannot close the new file";
  if (failure.empty()) failure = SyncFile(temp);
  if (!failure.empty()) {
    fresh.Close();
    for (std::string_view companion : {"", "-journal", "-wal", "-shm"})
      RemoveIfPresent(WithSuffix(temp, companion));
    return {Outcome::Unavailable, fmt::format("cannot create the store: {}", failure)};
  }
  std::error_code ec;
  fs::rename(temp, file_, ec);
  if (ec) return {Outcome::Unavailable, fmt::format("cannot create the store: {}", ec.message())};
  SyncFolder(file_.parent_path());
  return Outcome::Success();
}

KeyValueStore::Outcome KeyValueStore::Attach() {
  if (int rc = db_.Open(file_, /*create=*/false); rc != SQLITE_OK)
    return Outcome::FromCode(rc, db_.ErrorMessage());
  db_.SetBusyTimeout(1000);
  Outcome outcome = CheckFormat();
  if (outcome.kind == Outcome::Ok) outcome = Configure();
  if (outcome.kind == Outcome::Ok) outcome = PrepareStatements();
  if (outcome.kind != Outcome::Ok) {
    for (SqliteStatement* statement :
         {&select_, &upsert_, &delete_, &deleteAll_, &begin_, &commit_, &rollback_}) {
      *statement = SqliteStatement();
    }
    db_.KeepLogOnClose();
    db_.Close();
  }
  return outcome;
}

KeyValueStore::Outcome KeyValueStore::CheckFormat() {
  // The integrity check first, so that a truncated store is reported as damaged, not as foreign.
  std::string check;
  if (int rc = db_.QueryText("PRAGMA quick_check(1)", check); rc != SQLITE_OK) {
    return Outcome::FromCode(rc, db_.ErrorMessage());
  }
  if (check != "ok") return {Outcome::Damaged, fmt::format("integrity check failed: {}", check)};

  std::int64_t applicationId = 0;
  std::int64_t version = 0;
  std::int64_t schemaEntries = 0;
  std::string columns;
  int rc = db_.QueryInt("PRAGMA application_id", applicationId);
  if (rc == SQLITE_OK) rc = db_.QueryInt("PRAGMA user_version", version);
  if (rc == SQLITE_OK) rc = db_.QueryInt("SELECT count(*) FROM sqlite_schema", schemaEntries);
  if (rc == SQLITE_OK) rc = db_.QueryText(kColumnsQuery, columns);
  if (rc != SQLITE_OK) return Outcome::FromCode(rc, db_.ErrorMessage());
  if (applicationId != kApplicationId || version != kFormatVersion) {
    return {Outcome::Damaged,
            fmt::format("not a key-value store file (application id {:#x}, format version {})", applicationId,
                        version)};
  }
  if (schemaEntries != 1 || columns != kColumns) {
    return {Outcome::Damaged,
            fmt::format("wrong schema ({} schema entries, table kv columns \"{}\", expected \"{}\")",
                        schemaEntries, columns, kColumns)};
  }
  return Outcome::Success();
}

KeyValueStore::Outcome KeyValueStore::Configure() {
  std::string mode;
  int rc = db_.QueryText(JournalPragma(settings_.journal), mode);
  if (rc == SQLITE_OK) rc = db_.Exec(SyncPragma(settings_.sync));
  if (rc != SQLITE_OK) return Outcome::FromCode(rc, db_.ErrorMessage());
  if (mode != JournalName(settings_.journal)) {
    Log::Warning("key-value store {}: journal mode is {}, not {}", file_.string(), mode,
                 JournalName(settings_.journal));
  }
  return Outcome::Success();
}

KeyValueStore::Outcome KeyValueStore::PrepareStatements() {
  const std::pair<SqliteStatement*, std::string_view> statements[] = {
      {&select_, "SELECT value FROM kv WHERE key = ?1"},
      {&selectKeys_, "SELECT key FROM kv ORDER BY key"},
      {&upsert_, "INSERT OR REPLACE INTO kv (key, value) VALUES (?1, ?2)"},
      {&delete_, "DELETE FROM kv WHERE key = ?1"},
      {&deleteAll_, "DELETE FROM kv"},
      {&begin_, "BEGIN IMMEDIATE"},
      {&commit_, "COMMIT"},
      {&rollback_, "ROLLBACK"},
  };
  for (auto [statement, sql] : statements) {
    if (int rc = db_.Prepare(sql, *statement); rc != SQLITE_OK)
      return Outcome::FromCode(rc, db_.ErrorMessage());
  }
  return Outcome::Success();
}

// The last resort: a store in memory, so that every call still works for this run.
void KeyValueStore::UseMemory() {
  durable_ = false;
  if (db_.OpenInMemory() != SQLITE_OK || CreateSchema(db_) != SQLITE_OK ||
      PrepareStatements().kind != Outcome::Ok) {
    Log::Error("key-value store {}: cannot make a store in memory: {}", file_.string(), db_.ErrorMessage());
  }
}

void KeyValueStore::SetInt(std::string_view key, std::int32_t value) {
  Stage(key, Value(value));
  Notify(StoreEventKind::SetInt, key, ValueText(value));
}

void KeyValueStore::SetFloat(std::string_view key, float value) {
  // The file cannot hold a NaN (it would be written as NULL and refused), and a refused change
  // would keep every later flush failing: it is turned away here, and the old value kept.
  if (std::isnan(value)) {
    Log::Error("key-value store {}: \"{}\" is not a number; the value is not changed", file_.string(), key);
    return;
  }
  Stage(key, Value(value));
  Notify(StoreEventKind::SetFloat, key, ValueText(value));
}

std::int32_t KeyValueStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
  std::optional<Value> value = Lookup(key);
  const auto* stored = value ? std::get_if<std::int32_t>(&*value) : nullptr;
  return stored != nullptr ? *stored : defaultValue;
}

float KeyValueStore::GetFloat(std::string_view key, float defaultValue) const {
  std::optional<Value> value = Lookup(key);
  const auto* stored = value ? std::get_if<float>(&*value) : nullptr;
  return stored != nullptr ? *stored : defaultValue;
}

bool KeyValueStore::HasKey(std::string_view key) const {
  return Lookup(key).has_value();
}

void KeyValueStore::DeleteKey(std::string_view key) {
  Stage(key, std::nullopt);
  Notify(StoreEventKind::Delete, key, {});
}

void KeyValueStore::DeleteAll() {
  pending_.clear();
  cleared_ = true;
  Notify(StoreEventKind::DeleteAll, {}, {});
}

bool KeyValueStore::Flush() {
  // A store in memory keeps the changes for this run, but nothing of them is stored.
  const bool stored = Commit() && durable_;
  Notify(StoreEventKind::Flush, {}, stored ? "stored" : durable_ ? "failed" : "in memory only");
  return stored;
}

void KeyValueStore::SetObserver(std::function<void(const StoreEvent&)> observer) {
  observer_ = std::move(observer);
}

std::vector<std::string> KeyValueStore::Keys() const {
  std::set<std::string> keys;
  if (selectKeys_ && !cleared_) {
    while (selectKeys_.Step() == SQLITE_ROW) keys.emplace(selectKeys_.ColumnText(0));
    selectKeys_.Reset();
  }
  for (const auto& [key, value] : pending_) {
    if (value) keys.insert(key);
    else keys.erase(key);
  }
  return {keys.begin(), keys.end()};
}

std::optional<KeyValueStore::Value> KeyValueStore::Lookup(std::string_view key) const {
  if (auto it = pending_.find(key); it != pending_.end()) return it->second;
  if (cleared_) return std::nullopt;
  return ReadStored(key);
}

std::optional<KeyValueStore::Value> KeyValueStore::ReadStored(std::string_view key) const {
  if (!select_) return std::nullopt;
  if (auto it = known_.find(key); it != known_.end()) return it->second;
  select_.BindText(1, key);
  int rc = select_.Step();
  std::optional<Value> value;
  if (rc == SQLITE_ROW) {
    value = Value();
    if (select_.ColumnType(0) == SQLITE_INTEGER) {
      std::int64_t stored = select_.ColumnInt(0);
      if (stored >= std::numeric_limits<std::int32_t>::min() &&
          stored <= std::numeric_limits<std::int32_t>::max()) {
        value = Value(static_cast<std::int32_t>(stored));
      }
    } else if (select_.ColumnType(0) == SQLITE_FLOAT) {
      value = Value(static_cast<float>(select_.ColumnDouble(0)));
    }
  } else if (rc != SQLITE_DONE) {
    Log::Error("key-value store {}: cannot read \"{}\": {}", file_.string(), key, db_.ErrorMessage());
  }
  select_.Reset();
  if (rc == SQLITE_ROW || rc == SQLITE_DONE) known_.emplace(std::string(key), value);
  return value;
}

void KeyValueStore::Stage(std::string_view key, std::optional<Value> value) {
  if (auto it = pending_.find(key); it != pending_.end()) {
    it->second = value;
  } else {
    pending_.emplace(std::string(key), value);
  }
}

bool KeyValueStore::Commit() {
  if (pending_.empty() && !cleared_) return true;
  if (!begin_) return false;
  auto run = [](SqliteStatement& statement) {
    int rc = statement.Step();
    statement.Reset();
    return rc == SQLITE_DONE;
  };
  bool ok = run(begin_) && (!cleared_ || run(deleteAll_));
  for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) {
    const auto& [key, value] = *it;
    SqliteStatement& statement = value ? upsert_ : delete_;
    statement.BindText(1, key);
    if (value && std::holds_alternative<std::int32_t>(*value))
      statement.BindInt(2, std::get<std::int32_t>(*value));
    if (value && std::holds_alternative<float>(*value)) statement.BindDouble(2, std::get<float>(*value));
    ok = run(statement);
  }
  ok = ok && run(commit_);
  if (!ok) {
    std::string message = db_.ErrorMessage();
    if (db_.InTransaction()) run(rollback_);
    Log::Error("key-value store {}: flush failed, {} changes stay pending: {}", file_.string(),
               pending_.size() + (cleared_ ? 1 : 0), message);
    return false;
  }
  if (cleared_) known_.clear();
  for (auto& [key, value] : pending_) known_.insert_or_assign(key, value);
  pending_.clear();
  cleared_ = false;
  return true;
}

void KeyValueStore::Notify(StoreEventKind kind, std::string_view key, std::string value) {
  if (observer_) observer_(StoreEvent{kind, std::string(key), std::move(value)});
}

}  // namespace engine
