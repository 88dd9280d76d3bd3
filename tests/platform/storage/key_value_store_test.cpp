/*
 * Checks the store's contract on a working disk and on paths it cannot use: typed reads with
 * defaults, deletion, flushing, events and the fallback to memory. The round-trip tests run the
 * same changes through three stages, so a value must read the same while pending, after a flush
 * and after a reopen. Where the file's own content matters, a second SQLite connection reads or
 * changes it directly. Several tests rely on destroying the store to flush and close it before the
 * file is opened again.
 */
#include "platform/storage/key_value_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <limits>

#include "platform/storage/store_test_support.h"

namespace engine {
namespace {

using store_test::LogCapture;
using store_test::TempFolder;

class KeyValueStoreTest : public ::testing::Test {
 protected:
  TempFolder folder_;
  std::filesystem::path file_ = folder_ / "save.db";
};

// Where a change is read back from: the pending changes, the flushed file while still open, or the
// file after a close and a reopen.
enum class Stage { Pending, Flushed, Reopened };

class KeyValueStoreRoundTrip : public ::testing::TestWithParam<Stage> {
 protected:
  // Called between the changes and the checks of each round-trip test. At the Pending stage it
  // does nothing, so the reads must be answered with the last changes still unflushed.
  void Reach() {
    if (GetParam() == Stage::Flushed) {
      ASSERT_TRUE(store_->Flush());
    }
    if (GetParam() == Stage::Reopened) {
      store_->Flush();
      // The old store must be closed before the new one opens. Assigning directly would run Open
      // first, while the old store still held the file.
      store_.reset();
      store_ = KeyValueStore::Open(file_);
    }
  }

  TempFolder folder_;
  std::filesystem::path file_ = folder_ / "save.db";
  // Declared last because it opens file_, which in turn needs folder_. Members are destroyed in
  // reverse order, so the store also closes before the folder object goes.
  std::unique_ptr<KeyValueStore> store_ = KeyValueStore::Open(file_);
};

TEST_P(KeyValueStoreRoundTrip, IntegersReadBack) {
  store_->SetInt("tutorial_comp", 1);
  store_->SetInt("lowest", std::numeric_limits<std::int32_t>::min());
  store_->SetInt("highest", std::numeric_limits<std::int32_t>::max());
  Reach();
  EXPECT_EQ(store_->GetInt("tutorial_comp"), 1);
  EXPECT_EQ(store_->GetInt("lowest"), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(store_->GetInt("highest"), std::numeric_limits<std::int32_t>::max());
}

// Widening a float to the double SQLite stores is exact, so narrowing it back must give the same
// value, even for 0.1f or the subnormal 1e-45f.
TEST_P(KeyValueStoreRoundTrip, FloatsReadBackExactly) {
  const std::pair<const char*, float> values[] = {{"seVolume", 0.25f}, {"voiceVolume", 1.0f},
                                                  {"tenth", 0.1f},     {"huge", 3.4e38f},
                                                  {"tiny", 1e-45f},    {"negativeZero", -0.0f},
                                                  {"infinity", std::numeric_limits<float>::infinity()},
                                                  {"minusInfinity", -std::numeric_limits<float>::infinity()}};
  for (auto [key, value] : values) store_->SetFloat(key, value);
  Reach();
  // The default 7.0f is none of the values, so a missing entry cannot pass.
  for (auto [key, value] : values) EXPECT_EQ(store_->GetFloat(key, 7.0f), value) << key;
  // -0.0f equals 0.0f in a comparison, so the sign needs a check of its own.
  EXPECT_TRUE(std::signbit(store_->GetFloat("negativeZero")));
}

// No conversion is made between the types, even where it would be exact: 1.0f read as an integer
// gives -7, not 1. HasKey ignores the type.
TEST_P(KeyValueStoreRoundTrip, ReadOfTheOtherTypeGivesTheDefault) {
  store_->SetFloat("voiceVolume", 1.0f);
  store_->SetInt("firstplay_comp", 1);
  Reach();
  EXPECT_EQ(store_->GetInt("voiceVolume", -7), -7);
  EXPECT_EQ(store_->GetFloat("firstplay_comp", 0.25f), 0.25f);
  EXPECT_TRUE(store_->HasKey("voiceVolume"));
  EXPECT_TRUE(store_->HasKey("firstplay_comp"));
}

TEST_P(KeyValueStoreRoundTrip, OverwriteReplacesValueAndType) {
  store_->SetInt("entry", 1);
  // Puts the integer in the file first, so that at the Pending stage the unflushed float has to
  // hide an older flushed value of another type.
  store_->Flush();
  store_->SetFloat("entry", 0.5f);
  Reach();
  EXPECT_EQ(store_->GetFloat("entry"), 0.5f);
  EXPECT_EQ(store_->GetInt("entry", -1), -1);
}

TEST_P(KeyValueStoreRoundTrip, DeleteKeyRemovesOnlyThatEntry) {
  store_->SetInt("allaction_play", 1);
  store_->SetInt("markermode_fp", 1);
  // With both entries already flushed, a pending deletion has to hide what the file still holds.
  // Deleting a key that was never written must do no harm.
  store_->Flush();
  store_->DeleteKey("allaction_play");
  store_->DeleteKey("never_written");
  Reach();
  EXPECT_FALSE(store_->HasKey("allaction_play"));
  EXPECT_EQ(store_->GetInt("allaction_play", 5), 5);
  EXPECT_FALSE(store_->HasKey("never_written"));
  EXPECT_EQ(store_->GetInt("markermode_fp"), 1);
}

// The deletion covers two flushed entries and one still pending, but not the entry set after it. A
// flush must therefore keep the order: clear first, then write what came later.
TEST_P(KeyValueStoreRoundTrip, DeleteAllRemovesEveryEarlierEntry) {
  store_->SetInt("tutorial_comp", 1);
  store_->SetFloat("seVolume", 0.5f);
  store_->Flush();
  store_->SetInt("pending_before", 1);
  store_->DeleteAll();
  store_->SetInt("written_after", 2);
  Reach();
  EXPECT_FALSE(store_->HasKey("tutorial_comp"));
  EXPECT_FALSE(store_->HasKey("seVolume"));
  EXPECT_FALSE(store_->HasKey("pending_before"));
  EXPECT_EQ(store_->GetInt("written_after"), 2);
}

TEST_P(KeyValueStoreRoundTrip, KeysAreTakenAsTheyAre) {
  // The quoted key would break out of an SQL statement built by joining text. The explicit length
  // 10 keeps the zero byte and the six letters after it; without it the string would end at "nul"
  // and match the last key.
  const std::string keys[] = {"", "x'); DROP TABLE kv; --", "音量", std::string("nul\0inside", 10), "nul"};
  // Each key gets its own value, 10 to 14, so two keys that were confused would show.
  for (std::size_t i = 0; i < std::size(keys); ++i)
    store_->SetInt(keys[i], static_cast<std::int32_t>(i) + 10);
  Reach();
  for (std::size_t i = 0; i < std::size(keys); ++i)
    EXPECT_EQ(store_->GetInt(keys[i]), static_cast<int>(i) + 10) << i;
}

INSTANTIATE_TEST_SUITE_P(Stages, KeyValueStoreRoundTrip,
                         ::testing::Values(Stage::Pending, Stage::Flushed, Stage::Reopened),
                         [](const ::testing::TestParamInfo<Stage>& info) {
                           switch (info.param) {
                             case Stage::Pending:
                               return "Pending";
                             case Stage::Flushed:
                               return "Flushed";
                             case Stage::Reopened:
                               return "Reopened";
                           }
                           // Reached only for a value outside the enum, since each case above
                           // returns.
                           return "Unknown";
                         });

// None of the folders a, b and c exists yet. Opening must create them and the file at once, before
// anything is written, and a missing store is no reason to log.
TEST_F(KeyValueStoreTest, FreshStoreInANewFolderIsEmpty) {
  LogCapture log;
  std::filesystem::path nested = folder_ / "a/b/c/save.db";
  auto store = KeyValueStore::Open(nested);
  EXPECT_TRUE(store->Durable());
  EXPECT_TRUE(std::filesystem::is_regular_file(nested));
  EXPECT_FALSE(store->HasKey("tutorial_comp"));
  EXPECT_EQ(store->GetInt("tutorial_comp", 0), 0);
  EXPECT_EQ(store->GetFloat("seVolume", 0.25f), 0.25f);
  EXPECT_EQ(log.Count(), 0u);
}

TEST_F(KeyValueStoreTest, NormalCloseFlushes) {
  // The temporary store dies at the end of the statement, so its destructor has flushed and closed
  // before the next line opens the file.
  KeyValueStore::Open(file_)->SetInt("firstplay_comp", 1);
  EXPECT_EQ(KeyValueStore::Open(file_)->GetInt("firstplay_comp"), 1);
}

TEST_F(KeyValueStoreTest, FlushWithNothingPendingSucceeds) {
  auto store = KeyValueStore::Open(file_);
  EXPECT_TRUE(store->Flush());
  store->SetInt("a", 1);
  EXPECT_TRUE(store->Flush());
  EXPECT_TRUE(store->Flush());
}

// A whole number such as 1.0f could end up stored as an integer, and would then give the default
// when read as a float. typeof shows the storage class in the file itself; the integer entry is
// the counterpart.
TEST_F(KeyValueStoreTest, FloatStaysAFloatInTheFile) {
  {
    auto store = KeyValueStore::Open(file_);
    store->SetFloat("voiceVolume", 1.0f);
    store->SetInt("tutorial_comp", 1);
  }
  SqliteConnection db;
  ASSERT_EQ(db.Open(file_, false), SQLITE_OK);
  std::string floatType;
  std::string intType;
  ASSERT_EQ(db.QueryText("SELECT typeof(value) FROM kv WHERE key = 'voiceVolume'", floatType), SQLITE_OK);
  ASSERT_EQ(db.QueryText("SELECT typeof(value) FROM kv WHERE key = 'tutorial_comp'", intType), SQLITE_OK);
  EXPECT_EQ(floatType, "real");
  EXPECT_EQ(intType, "integer");
}

TEST_F(KeyValueStoreTest, ValueOfAnotherTypeInTheFileIsPresentButReadsAsDefault) {
  KeyValueStore::Open(file_).reset();
  {
    SqliteConnection db;
    ASSERT_EQ(db.Open(file_, false), SQLITE_OK);
    // Plants values the setters cannot produce. 4294967296 is 2^32, beyond 32 bits: cutting it
    // down would give 0, so the expected -1 shows that the range is checked.
    ASSERT_EQ(db.Exec("INSERT INTO kv VALUES ('text', 'one'), ('wide', 4294967296)"), SQLITE_OK);
  }
  auto store = KeyValueStore::Open(file_);
  for (const char* key : {"text", "wide"}) {
    EXPECT_TRUE(store->HasKey(key)) << key;
    EXPECT_EQ(store->GetInt(key, -1), -1) << key;
    EXPECT_EQ(store->GetFloat(key, -1.0f), -1.0f) << key;
  }
}

// WAL mode is recorded in the database file, so a second connection sees it without setting it.
TEST_F(KeyValueStoreTest, StoreFileIsInWalMode) {
  auto store = KeyValueStore::Open(file_);
  SqliteConnection db;
  ASSERT_EQ(db.Open(file_, false), SQLITE_OK);
  std::string mode;
  ASSERT_EQ(db.QueryText("PRAGMA journal_mode", mode), SQLITE_OK);
  EXPECT_EQ(mode, "wal");
}

TEST_F(KeyValueStoreTest, ObserverSeesEveryWriteAndFlush) {
  auto store = KeyValueStore::Open(file_);
  std::vector<std::string> seen;
  // Events arrive at the call, not at the flush. Missing parts print as empty text, which explains
  // the spaces below: a deletion has no value, a flush has no key, and delete-all has neither.
  store->SetObserver([&seen](const StoreEvent& event) {
    seen.push_back(fmt::format("{} {} {}", StoreEventKindName(event.kind), event.key, event.value));
  });
  store->SetInt("tutorial_comp", 1);
  store->SetFloat("seVolume", 0.25f);
  store->DeleteKey("tutorial_comp");
  store->DeleteAll();
  store->Flush();
  store->SetInt("closing", 1);
  store.reset();  // the closing flush is not reported
  EXPECT_EQ(seen, (std::vector<std::string>{"set-int tutorial_comp 1", "set-float seVolume 0.25",
                                            "delete tutorial_comp ", "delete-all  ", "flush  stored",
                                            "set-int closing 1"}));
}

// Shows that a flush is all or nothing for the pending changes: one set and one deletion make the
// 2 in the message, both still shape reads after the failure, and both reach the file once the
// lock is gone.
TEST_F(KeyValueStoreTest, FailedFlushKeepsChangesPendingForTheNext) {
  auto store = KeyValueStore::Open(file_);
  store->SetInt("tutorial_comp", 1);
  store->Flush();
  SqliteConnection other;
  ASSERT_EQ(other.Open(file_, false), SQLITE_OK);
  ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), SQLITE_OK);  // holds the write lock past the busy timeout
  store->SetInt("firstplay_comp", 1);
  store->DeleteKey("tutorial_comp");
  {
    LogCapture log;
    EXPECT_FALSE(store->Flush());
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("flush failed, 2 changes stay pending: database is locked"),
              std::string::npos)
        << log.Errors()[0];
  }
  EXPECT_EQ(store->GetInt("firstplay_comp"), 1);
  EXPECT_FALSE(store->HasKey("tutorial_comp"));
  // Releases the write lock, so the same changes can go in without being made again.
  ASSERT_EQ(other.Exec("ROLLBACK"), SQLITE_OK);
  EXPECT_TRUE(store->Flush());
  store.reset();
  store = KeyValueStore::Open(file_);
  EXPECT_EQ(store->GetInt("firstplay_comp"), 1);
  EXPECT_FALSE(store->HasKey("tutorial_comp"));
}

// SQLite stores a NaN as NULL, which would lose the number. The store refuses it in SetFloat,
// before it becomes pending, so the earlier 0.5f stays and the next flush is not held up.
TEST_F(KeyValueStoreTest, ANotANumberIsRefusedAndTheOtherChangesStillFlush) {
  auto store = KeyValueStore::Open(file_);
  store->SetFloat("seVolume", 0.5f);
  store->Flush();
  {
    LogCapture log;
    store->SetFloat("seVolume", std::numeric_limits<float>::quiet_NaN());
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("\"seVolume\" is not a number"), std::string::npos) << log.Errors()[0];
  }
  store->SetFloat("voiceVolume", 0.75f);
  EXPECT_EQ(store->GetFloat("seVolume"), 0.5f);
  EXPECT_TRUE(store->Flush());
  store.reset();
  store = KeyValueStore::Open(file_);
  EXPECT_EQ(store->GetFloat("seVolume"), 0.5f);
  EXPECT_EQ(store->GetFloat("voiceVolume"), 0.75f);
}

TEST_F(KeyValueStoreTest, UnusablePathKeepsWorkingInMemory) {
  // A regular file stands where the parent folder should be, so the folder cannot be created and
  // the store falls back to memory.
  store_test::WriteBytes(folder_ / "not_a_folder", "x");
  LogCapture log;
  std::filesystem::path file = folder_ / "not_a_folder" / "save.db";
  auto store = KeyValueStore::Open(file);
  EXPECT_FALSE(store->Durable());
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_NE(log.Errors()[0].find(file.string()), std::string::npos) << log.Errors()[0];
  store->SetInt("a", 3);
  EXPECT_FALSE(store->Flush());  // kept for this run, but not stored
  EXPECT_EQ(store->GetInt("a"), 3);
}

// A folder at the path is not treated as a damaged store: it is neither renamed aside nor
// replaced, and the store runs in memory after one logged error.
TEST_F(KeyValueStoreTest, FolderAtThePathIsLeftAlone) {
  std::filesystem::create_directories(file_);
  LogCapture log;
  auto store = KeyValueStore::Open(file_);
  EXPECT_FALSE(store->Durable());
  EXPECT_EQ(log.Errors().size(), 1u);
  EXPECT_TRUE(std::filesystem::is_directory(file_));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "save.db.corrupt-1"));
  store->SetFloat("seVolume", 0.5f);
  EXPECT_EQ(store->GetFloat("seVolume"), 0.5f);
}

}  // namespace
}  // namespace engine
