#pragma once
// The persistent key-value store: text keys mapped to 32-bit integers and floats, kept in one SQLite
// file. docs/store.md describes the file, the journal and sync choice, and what happens to a damaged
// file.
//
// Contract in short:
// - Writes (sets and deletes) are visible to reads at once and become durable only on Flush(), all of
//   them in one transaction with one sync. Until then they are held in memory. A normal close flushes;
//   a crash loses exactly the changes since the last flush.
// - Each entry keeps the type it was written with: reading an integer entry as a float, or the
//   reverse, gives the caller's default.
// - Nothing here throws for a bad file or a failed write. A missing, empty, truncated or corrupt file
//   reads as empty: the damage is logged, the damaged file is moved aside and a fresh store is made
//   in its place. If no file can be used at all, the store works in memory only (Durable() is
//   false) and says so in the log.
// - One thread only.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <string_view>
#include <variant>

#include "platform/storage/sqlite_connection.h"

namespace engine {

enum class StoreEventKind { SetInt, SetFloat, Delete, DeleteAll, Flush };

// "set-int", "set-float", "delete", "delete-all", "flush".
std::string_view StoreEventKindName(StoreEventKind kind);

struct StoreEvent {
  StoreEventKind kind;
  std::string key;    // empty for delete-all and flush
  std::string value;  // a set: the value as text ("1", "0.25"); a flush: "stored", "failed" or "in memory only"
};

// The journal and sync settings. The defaults are the durable choice the store is meant to run
// with; the others exist so the benchmark can measure what that choice costs.
enum class StoreJournal { Wal, Delete };
enum class StoreSync { Full, Normal };
struct StoreSettings {
  StoreJournal journal = StoreJournal::Wal;
  StoreSync sync = StoreSync::Full;
};

class KeyValueStore {
 public:
  // Opens or creates the store file, creating its folder if needed. Never returns null.
  static std::unique_ptr<KeyValueStore> Open(const std::filesystem::path& file, StoreSettings settings = {});
  ~KeyValueStore();  // flushes; the observer is not called any more
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  void SetInt(std::string_view key, std::int32_t value);
  // A NaN is refused with an error and leaves the key as it was.
  void SetFloat(std::string_view key, float value);
  std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0) const;
  bool HasKey(std::string_view key) const;
  // Every key present now (pending changes included), in order; for tools that show the store.
  std::vector<std::string> Keys() const;
  void DeleteKey(std::string_view key);
  void DeleteAll();
  // Makes every change since the last flush durable, in one transaction. If that fails the error is
  // logged and the changes stay pending, to be tried again on the next flush. Returns whether every
  // change is now stored in the file (true when there was nothing to store; false for a store in
  // memory, which keeps the changes for this run only).
  bool Flush();

  // Called after every set, delete and flush call, with the call's kind, key and value.
  void SetObserver(std::function<void(const StoreEvent&)> observer);

  const std::filesystem::path& File() const { return file_; }
  // False when the store could not use its file and keeps everything in memory.
  bool Durable() const { return durable_; }

 private:
  // An entry's value. monostate stands for a value of a type this store never writes (only found in
  // an edited file): the key is present, but reads as the default.
  using Value = std::variant<std::monostate, std::int32_t, float>;
  struct Outcome;

  KeyValueStore(std::filesystem::path file, StoreSettings settings);
  void Start();
  Outcome OpenFile();
  Outcome BuildNewFile();
  Outcome Attach();
  Outcome CheckFormat();
  Outcome Configure();
  Outcome PrepareStatements();
  void UseMemory();

  // Pending changes first, then the file. Empty when the key is absent.
  std::optional<Value> Lookup(std::string_view key) const;
  std::optional<Value> ReadStored(std::string_view key) const;
  void Stage(std::string_view key, std::optional<Value> value);
  bool Commit();
  void Notify(StoreEventKind kind, std::string_view key, std::string value);

  std::filesystem::path file_;
  StoreSettings settings_;
  bool durable_ = false;

  // Changes since the last flush, by key; an empty value is a delete. A DeleteAll clears the map and
  // sets cleared_, which hides every stored entry until the flush.
  std::map<std::string, std::optional<Value>, std::less<>> pending_;
  bool cleared_ = false;
  // What the file holds for each key read or flushed so far (empty: absent). This connection is the
  // file's only writer, so an entry stays true until the next flush updates it; reading a setting
  // again costs a map lookup, not an SQLite read transaction.
  mutable std::map<std::string, std::optional<Value>, std::less<>> known_;
  std::function<void(const StoreEvent&)> observer_;

  // Declared before the statements so that they are finalized first.
  SqliteConnection db_;
  mutable SqliteStatement select_;
  mutable SqliteStatement selectKeys_;
  SqliteStatement upsert_;
  SqliteStatement delete_;
  SqliteStatement deleteAll_;
  SqliteStatement begin_;
  SqliteStatement commit_;
  SqliteStatement rollback_;
};

}  // namespace engine
