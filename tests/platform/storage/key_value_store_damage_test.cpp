/*
 * Feeds damaged, foreign or leftover files to the key-value store and checks that opening one
 * still yields a working store. Most tests plant bytes at the store's path or beside it, start a
 * log capture, open the store, and then check the values, the log and the files set aside. A
 * damaged file must be kept under a numbered name rather than deleted, and its replacement must
 * hold new changes across a reopen. The capture starts after the setup where log entries are
 * counted, so that only the open under test is measured.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <random>

#include "platform/storage/key_value_store.h"
#include "platform/storage/store_test_support.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using store_test::LogCapture;
using store_test::ReadBytes;
using store_test::TempFolder;
using store_test::WriteBytes;

// A fixed seed gives the same bytes on each call, so a test can build the expected content again
// instead of keeping a copy. Different seeds tell apart the files of one test.
std::string RandomBytes(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(count, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xff);
  return bytes;
}

// Appends to the file name itself, where operator/ would add a path component: "save.db" with
// "-wal" gives "save.db-wal", the name SQLite uses for the log beside a database.
fs::path WithSuffix(const fs::path& file, const std::string& suffix) {
  fs::path result = file;
  result += suffix;
  return result;
}

// A closed store of several pages: 300 entries, flushed and checkpointed into the file.
void WriteValidStore(const fs::path& file) {
  auto store = KeyValueStore::Open(file);
  for (int i = 0; i < 300; ++i) store->SetInt(fmt::format("entry_{:04}", i), i);
}

// The size check proves that the cut removes something. 50 bytes is less than SQLite's 100-byte
// header, and 4096 * 3 + 1000 = 13288 bytes does not end on a 4096-byte boundary. A failed ASSERT
// leaves only this helper, not the test that called it.
void Truncate(const fs::path& file, std::uintmax_t size) {
  WriteValidStore(file);
  ASSERT_LT(size, fs::file_size(file));
  fs::resize_file(file, size);
}

// Works on a missing file as well as on a store that WriteValidStore has just closed, so a row can
// build a database from nothing or alter a valid one.
void WriteDatabase(const fs::path& file, std::initializer_list<std::string_view> statements) {
  SqliteConnection db;
  ASSERT_EQ(db.Open(file, true), SQLITE_OK);
  for (std::string_view sql : statements) ASSERT_EQ(db.Exec(sql), SQLITE_OK) << sql;
}

struct DamageRow {
  const char* name;
  std::function<void(const fs::path&)> make;
  const char* logged;  // a part of the error line that names the damage
};

// The rows go from bytes SQLite cannot read to sound databases that are not a usable store. The
// logged text pins down which check refused the file, so a row fails if another check catches it
// first. Names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
const DamageRow kDamageRows[] = {
    {"EmptyFile", [](const fs::path& f) { WriteBytes(f, ""); }, "the file is empty"},
    {"GarbageBytes", [](const fs::path& f) { WriteBytes(f, RandomBytes(8192, 1)); },
     "file is not a database"},
    {"ShortTextFile", [](const fs::path& f) { WriteBytes(f, "not a database\n"); }, "file is not a database"},
    {"TruncatedInsideTheHeader", [](const fs::path& f) { Truncate(f, 50); }, "malformed"},
    {"TruncatedToTheFirstPage", [](const fs::path& f) { Truncate(f, 4096); }, "malformed"},
    {"TruncatedMidPage", [](const fs::path& f) { Truncate(f, 4096 * 3 + 1000); }, "integrity check failed"},
    {"ForeignDatabase",
     [](const fs::path& f) { WriteDatabase(f, {"CREATE TABLE settings (name TEXT, value)"}); },
     "not a key-value store file (application id 0x0, format version 0)"},
    {"ValueColumnOfTypeReal",
     [](const fs::path& f) {
       // The id and version are set so that the schema is what gets refused; without them the
       // error would be that of ForeignDatabase. WITHOUT ROWID keeps the schema at one entry,
       // since an ordinary table with a TEXT primary key adds an automatic index.
       WriteDatabase(f, {"CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, value REAL) WITHOUT ROWID",
                         "PRAGMA application_id = 1447777875", "PRAGMA user_version = 1"});
     },
     "wrong schema (1 schema entries, table kv columns \"key TEXT 1,value REAL 0\""},
    {"MissingTable",
     [](const fs::path& f) {
       // One schema entry is present, but it is not kv, so the column list in the message is
       // empty.
       WriteDatabase(
           f, {"CREATE TABLE other (a)", "PRAGMA application_id = 1447777875", "PRAGMA user_version = 1"});
     },
     "wrong schema (1 schema entries, table kv columns \"\""},
    {"ExtraTable",
     [](const fs::path& f) {
       // Starting from a valid store leaves the id, version and kv table right; the added table
       // raises the schema count from 1 to 2.
       WriteValidStore(f);
       WriteDatabase(f, {"CREATE TABLE extra (a)"});
     },
     "wrong schema (2 schema entries"},
    {"NewerFormatVersion",
     [](const fs::path& f) {
       WriteValidStore(f);
       WriteDatabase(f, {"PRAGMA user_version = 2"});
     },
     "format version 2"},
};

class KeyValueStoreDamage : public ::testing::TestWithParam<DamageRow> {
 protected:
  // Must stay declared before file_, whose initializer uses it.
  TempFolder folder_;
  fs::path file_ = folder_ / "save.db";
};

TEST_P(KeyValueStoreDamage, ReadsAsEmptyLogsAndKeepsTheFileAside) {
  GetParam().make(file_);
  ASSERT_TRUE(fs::exists(file_));
  // Read before the store opens, because opening moves these bytes to the aside name and puts a
  // new store at file_.
  std::string damaged = ReadBytes(file_);

  LogCapture log;
  auto store = KeyValueStore::Open(file_);
  EXPECT_TRUE(store->Durable());
  EXPECT_FALSE(store->HasKey("entry_0000"));
  EXPECT_EQ(store->GetInt("entry_0001", -1), -1);

  ASSERT_EQ(log.Errors().size(), 1u);
  const std::string line = log.Errors()[0];
  EXPECT_NE(line.find(file_.string()), std::string::npos) << line;
  EXPECT_NE(line.find(GetParam().logged), std::string::npos) << line;
  EXPECT_NE(line.find("kept aside as save.db.corrupt-1"), std::string::npos) << line;
  EXPECT_EQ(ReadBytes(folder_ / "save.db.corrupt-1"), damaged);

  store->SetInt("tutorial_comp", 1);
  store.reset();
  // Cleared so that the count below covers only the reopen, which must find a valid file and log
  // nothing.
  log.Clear();
  EXPECT_EQ(KeyValueStore::Open(file_)->GetInt("tutorial_comp"), 1);
  EXPECT_EQ(log.Count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Inputs, KeyValueStoreDamage, ::testing::ValuesIn(kDamageRows),
                         [](const ::testing::TestParamInfo<DamageRow>& info) { return info.param.name; });

class KeyValueStoreDamageTest : public ::testing::Test {
 protected:
  TempFolder folder_;
  fs::path file_ = folder_ / "save.db";
};

// The name ending in 1 is taken beforehand, so the seed 2 file must go to 2 and the seed 3 file to
// 3. Each reset closes the new store before its file is overwritten with garbage again.
TEST_F(KeyValueStoreDamageTest, AsideNamesNeverOverwriteEarlierOnes) {
  WriteBytes(folder_ / "save.db.corrupt-1", "kept by an earlier run");
  WriteBytes(file_, RandomBytes(4096, 2));
  KeyValueStore::Open(file_).reset();
  WriteBytes(file_, RandomBytes(4096, 3));
  LogCapture log;
  KeyValueStore::Open(file_).reset();
  EXPECT_EQ(ReadBytes(folder_ / "save.db.corrupt-1"), "kept by an earlier run");
  EXPECT_EQ(ReadBytes(folder_ / "save.db.corrupt-2"), RandomBytes(4096, 2));
  EXPECT_EQ(ReadBytes(folder_ / "save.db.corrupt-3"), RandomBytes(4096, 3));
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_NE(log.Errors()[0].find("kept aside as save.db.corrupt-3"), std::string::npos) << log.Errors()[0];
}

TEST_F(KeyValueStoreDamageTest, DamagedFileTakesItsLogAlong) {
  WriteBytes(file_, RandomBytes(4096, 4));
  // A log left at this name would lie beside the replacement database, so it has to move with the
  // file it belongs to.
  WriteBytes(WithSuffix(file_, "-wal"), "log of the damaged file");
  WriteBytes(WithSuffix(file_, "-shm"), RandomBytes(32768, 5));
  auto store = KeyValueStore::Open(file_);
  EXPECT_EQ(ReadBytes(folder_ / "save.db.corrupt-1-wal"), "log of the damaged file");
  store->SetInt("a", 1);
  store.reset();
  EXPECT_EQ(KeyValueStore::Open(file_)->GetInt("a"), 1);
}

// No store exists at file_, only the ".new" file. Opening must create the store despite it, log
// nothing and leave no ".new" behind.
TEST_F(KeyValueStoreDamageTest, LeftoverOfAnInterruptedCreationIsReplaced) {
  WriteBytes(WithSuffix(file_, ".new"), RandomBytes(4096, 6));
  LogCapture log;
  auto store = KeyValueStore::Open(file_);
  EXPECT_TRUE(store->Durable());
  EXPECT_EQ(log.Count(), 0u);
  EXPECT_FALSE(fs::exists(WithSuffix(file_, ".new")));
}

// A copy of the write-ahead log of a store that is still open, so that the log holds its changes.
std::string LiveLogOf(const fs::path& file, std::string_view key, std::int32_t value) {
  auto store = KeyValueStore::Open(file);
  store->SetInt(key, value);
  store->Flush();
  // The bytes are read before the local store is destroyed. Closing the last connection normally
  // checkpoints the log and deletes it.
  return ReadBytes(WithSuffix(file, "-wal"));
}

// Garbage in the files SQLite keeps beside a store: it checks a log's header and checksums, and
// rebuilds the shared-memory index.
class KeyValueStoreGarbageCompanion : public ::testing::TestWithParam<const char*> {
 protected:
  TempFolder folder_;
  fs::path file_ = folder_ / "save.db";
};

TEST_P(KeyValueStoreGarbageCompanion, IsIgnored) {
  KeyValueStore::Open(file_)->SetInt("tutorial_comp", 1);
  // Written after the temporary store above has closed, so the garbage meets a complete database
  // at the next open.
  WriteBytes(WithSuffix(file_, GetParam()), RandomBytes(32768, 7));
  LogCapture log;
  auto store = KeyValueStore::Open(file_);
  EXPECT_EQ(store->GetInt("tutorial_comp"), 1);
  EXPECT_EQ(log.Count(), 0u);
  store->SetInt("firstplay_comp", 1);
  store.reset();
  EXPECT_EQ(KeyValueStore::Open(file_)->GetInt("firstplay_comp"), 1);
}

INSTANTIATE_TEST_SUITE_P(Files, KeyValueStoreGarbageCompanion, ::testing::Values("-wal", "-shm"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           // Skips the leading dash, which a test name may not contain: "-wal"
                           // becomes "wal".
                           return std::string(info.param + 1);
                         });

TEST_F(KeyValueStoreDamageTest, LogWithoutItsDatabaseIsKeptAside) {
  std::string log = LiveLogOf(folder_ / "other.db", "tutorial_comp", 1);
  // An empty log would hold no change to replay, and the test would show nothing.
  ASSERT_FALSE(log.empty());
  WriteBytes(WithSuffix(file_, "-wal"), log);
  LogCapture capture;
  auto store = KeyValueStore::Open(file_);
  EXPECT_TRUE(store->Durable());
  EXPECT_FALSE(store->HasKey("tutorial_comp"));
  ASSERT_EQ(capture.Errors().size(), 1u);
  EXPECT_NE(capture.Errors()[0].find("write-ahead log"), std::string::npos) << capture.Errors()[0];
  EXPECT_EQ(ReadBytes(folder_ / "save.db.corrupt-1-wal"), log);
  store->SetInt("markermode_fp", 1);
  store.reset();
  EXPECT_EQ(KeyValueStore::Open(file_)->GetInt("markermode_fp"), 1);
}

// SQLite cannot tell a log of another database from this one's, so whatever it replays, the store
// must open, read and take new changes.
TEST_F(KeyValueStoreDamageTest, LogOfAnotherStoreBesideAValidStoreStillOpens) {
  KeyValueStore::Open(file_)->SetInt("tutorial_comp", 1);
  WriteBytes(WithSuffix(file_, "-wal"), LiveLogOf(folder_ / "other.db", "allaction_play", 1));
  auto store = KeyValueStore::Open(file_);
  EXPECT_TRUE(store->Durable());
  // The value is not checked, since a replayed foreign log may change it; the read only has to
  // return.
  store->GetInt("tutorial_comp");
  store->SetInt("firstplay_comp", 1);
  store.reset();
  EXPECT_EQ(KeyValueStore::Open(file_)->GetInt("firstplay_comp"), 1);
}

}  // namespace
}  // namespace engine
