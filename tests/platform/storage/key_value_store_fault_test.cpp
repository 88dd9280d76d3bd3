// The store over a disk that fails: the n-th write or sync of a flush fails (an I/O error, a full
// disk, a short write), or the folder is read-only or cannot be made. In every case the app keeps
// running, the failure is logged, a flush is never reported stored unless it is, and nothing
// flushed before the fault is lost.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/storage/fault_vfs.h"
#include "platform/storage/key_value_store.h"
#include "platform/storage/sqlite_connection.h"
#include "platform/storage/store_test_support.h"

namespace engine {
namespace {

using store_test::Fault;
using store_test::FaultVfs;
using store_test::LogCapture;
using store_test::TempFolder;

struct FaultCase {
  Fault fault;
  int n;  // the n-th write or sync of the flush fails
};

class StoreFaults : public ::testing::TestWithParam<FaultCase> {
 protected:
  // What the file holds once the disk is well again, read by a fresh store after a full check.
  void ExpectFileHolds(std::int32_t kept, std::optional<std::int32_t> a) {
    {
      SqliteConnection db;
      ASSERT_EQ(db.Open(file_, false), SQLITE_OK) << db.ErrorMessage();
      std::string check;
      ASSERT_EQ(db.QueryText("PRAGMA integrity_check", check), SQLITE_OK);
      EXPECT_EQ(check, "ok");
    }
    LogCapture log;
    auto store = KeyValueStore::Open(file_);
    EXPECT_EQ(log.Count(), 0u) << (log.Count() ? log.Errors().front() : "");
    EXPECT_EQ(store->GetInt("kept"), kept);
    if (a) {
      EXPECT_EQ(store->GetInt("a", -1), *a);
      EXPECT_EQ(store->GetFloat("b", -1), 0.5f) << "one flush is one transaction";
    }
  }

  TempFolder folder_;
  std::filesystem::path file_ = folder_ / "save.db";
};

TEST_P(StoreFaults, AFailedFlushIsNeverReportedStoredAndLosesNothingFlushedBefore) {
  const FaultCase c = GetParam();
  FaultVfs vfs;
  auto store = KeyValueStore::Open(file_);
  ASSERT_TRUE(store->Durable());
  store->SetInt("kept", 1);
  ASSERT_TRUE(store->Flush());
  std::vector<std::string> outcomes;
  store->SetObserver([&](const StoreEvent& e) {
    if (e.kind == StoreEventKind::Flush) outcomes.push_back(e.value);
  });

  vfs.Arm(c.fault, c.n);
  store->SetInt("a", 2);
  store->SetFloat("b", 0.5f);
  bool stored = true;
  {
    LogCapture log;
    stored = store->Flush();
    ASSERT_GT(vfs.FaultsGiven(), 0) << "the fault never came: the row shows nothing";
    EXPECT_FALSE(stored);
    ASSERT_FALSE(log.Errors().empty());
    EXPECT_NE(log.Errors()[0].find("flush failed"), std::string::npos) << log.Errors()[0];
  }
  EXPECT_EQ(outcomes, std::vector<std::string>{"failed"});
  // The app goes on: its changes still read back, and more can be made.
  EXPECT_EQ(store->GetInt("a"), 2);
  store->SetInt("a", 3);

  // The disk is well again: the pending changes go in with the next flush.
  vfs.Disarm();
  EXPECT_TRUE(store->Flush());
  EXPECT_EQ(outcomes.back(), "stored");
  store.reset();
  ExpectFileHolds(1, 3);
}

INSTANTIATE_TEST_SUITE_P(Table, StoreFaults,
                         ::testing::Values(FaultCase{Fault::WriteIoError, 1}, FaultCase{Fault::WriteIoError, 2},
                                           FaultCase{Fault::WriteDiskFull, 1}, FaultCase{Fault::WriteDiskFull, 2},
                                           FaultCase{Fault::ShortWrite, 1}, FaultCase{Fault::ShortWrite, 2},
                                           FaultCase{Fault::SyncIoError, 1}),
                         [](const auto& info) {
                           std::string name = store_test::FaultName(info.param.fault) + "_" + std::to_string(info.param.n);
                           for (char& ch : name)
                             if (ch == '-') ch = '_';
                           return name;
                         });

// A disk that fails on every write from the first flush on: the store never claims a value stored,
// and the file it leaves behind is whole.
TEST(StoreFaultsFromTheStart, NothingIsClaimedAndTheFileStaysWhole) {
  TempFolder folder;
  const std::filesystem::path file = folder / "save.db";
  { KeyValueStore::Open(file)->SetInt("kept", 1); }
  FaultVfs vfs;
  auto store = KeyValueStore::Open(file);
  vfs.Arm(Fault::WriteDiskFull, 1);
  LogCapture log;
  for (int i = 0; i < 5; ++i) {
    store->SetInt("counter", i);
    EXPECT_FALSE(store->Flush());
  }
  store.reset();  // the closing flush fails too
  vfs.Disarm();
  auto again = KeyValueStore::Open(file);
  EXPECT_EQ(again->GetInt("kept"), 1);
  EXPECT_FALSE(again->HasKey("counter"));
}

// A read-only folder: the store cannot write, says so, and reports no flush as stored; the file
// keeps what it held.
TEST(StoreFaultsReadOnly, SaysSoAndNeverClaimsAFlush) {
  TempFolder folder;
  const std::filesystem::path file = folder / "save.db";
  { KeyValueStore::Open(file)->SetInt("kept", 1); }
  FaultVfs vfs;
  vfs.Arm(Fault::ReadOnly, 0);
  {
    LogCapture log;
    auto store = KeyValueStore::Open(file);
    ASSERT_FALSE(log.Errors().empty());
    EXPECT_NE(log.Errors()[0].find(file.string()), std::string::npos) << log.Errors()[0];
    store->SetInt("kept", 2);
    EXPECT_FALSE(store->Flush());
    EXPECT_EQ(store->GetInt("kept"), 2) << "the run goes on with its own changes";
  }
  vfs.Disarm();
  EXPECT_EQ(KeyValueStore::Open(file)->GetInt("kept"), 1);
}

// A data folder that cannot be made (a file stands where it should be).
TEST(StoreFaultsMissingFolder, WorksInMemoryAndNeverClaimsAFlush) {
  TempFolder folder;
  store_test::WriteBytes(folder / "data", "x");
  LogCapture log;
  auto store = KeyValueStore::Open(folder / "data" / "save.db");
  EXPECT_FALSE(store->Durable());
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_NE(log.Errors()[0].find("in memory only"), std::string::npos) << log.Errors()[0];
  std::string outcome;
  store->SetObserver([&](const StoreEvent& e) { outcome = e.value; });
  store->SetInt("kept", 1);
  EXPECT_FALSE(store->Flush());
  EXPECT_EQ(outcome, "in memory only");
}

}  // namespace
}  // namespace engine
