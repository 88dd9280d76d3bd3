// A writer process killed at a random moment: the store must open cleanly afterwards and hold
// everything flushed before the kill.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include <array>
#include <cstdlib>
#include <chrono>
#include <random>

#include "platform/storage/key_value_store.h"
#include "platform/storage/store_test_support.h"

namespace engine {
namespace {

using store_test::LogCapture;
using store_test::TempFolder;

constexpr std::array<const char*, 6> kKeys = {"tutorial_comp", "allaction_play", "firstplay_comp",
                                              "markermode_fp", "seVolume",       "voiceVolume"};

// The child's loop: each round sets every key to the next counter, flushes, then reports the
// counter. Starting from the stored counter keeps the count rising across kills.
[[noreturn]] void WriteUntilKilled(const std::filesystem::path& file, int reportFd) {
  auto store = KeyValueStore::Open(file);
  for (std::int32_t counter = store->GetInt(kKeys[0]) + 1;; ++counter) {
    for (const char* key : kKeys) store->SetInt(key, counter);
    store->Flush();
    if (::write(reportFd, &counter, sizeof counter) != sizeof counter) ::_exit(1);
  }
}

// A child process that runs `body` with the write end of a pipe, and is killed when this goes out of
// scope, whatever happened before.
class ChildProcess {
 public:
  template <class Body>
  explicit ChildProcess(Body body) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      body(fds[1]);
      ::_exit(0);
    }
    ::close(fds[1]);
    readFd_ = fds[0];
  }
  ~ChildProcess() {
    Kill();
    if (readFd_ >= 0) ::close(readFd_);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  int ReadFd() const { return readFd_; }
  // Returns the wait status.
  int Kill() {
    if (pid_ <= 0) return 0;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = 0;
    return status;
  }

 private:
  pid_t pid_ = -1;
  int readFd_ = -1;
};

// Reads counters until `deadline`, then returns the last one seen (or `last` if none came).
std::int32_t ReadReports(int fd, std::int32_t last, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd pfd{fd, POLLIN, 0};
    if (::poll(&pfd, 1, static_cast<int>(std::max<long>(0, left.count()))) <= 0) return last;
    std::int32_t counter = 0;
    ssize_t got = ::read(fd, &counter, sizeof counter);
    if (got != sizeof counter) return last;
    last = counter;
  }
}

// A few dozen kills in a test run; scripts/soak.sh asks for a thousand with VELKIN_STORE_KILLS.
int Kills() {
  const char* kills = std::getenv("VELKIN_STORE_KILLS");
  return kills && std::atoi(kills) > 0 ? std::atoi(kills) : 36;
}

TEST(KeyValueStoreCrash, KilledWriterLeavesEveryFlushedValue) {
  TempFolder folder;
  std::filesystem::path file = folder / "save.db";
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> delayMs(0, 40);
  std::int32_t stored = 0;  // the counter every key held after the previous kill
  int roundsWithFlushes = 0;

  const int kills = Kills();
  for (int iteration = 0; iteration < kills; ++iteration) {
    SCOPED_TRACE(::testing::Message() << "iteration " << iteration);
    ChildProcess writer([&file](int reportFd) { WriteUntilKilled(file, reportFd); });
    ASSERT_TRUE(writer.Started());
    std::int32_t reported = stored;
    // Every other writer is let flush once before its random moment comes, so that most kills fall
    // among flushes however slowly a loaded machine starts a process. These rounds alone make the
    // half asked for below, so the wait is long: a synced write on a busy disk may take seconds.
    if (iteration % 2 == 1) {
      std::int32_t counter = 0;
      pollfd pfd{writer.ReadFd(), POLLIN, 0};
      if (::poll(&pfd, 1, 120000) > 0 && ::read(writer.ReadFd(), &counter, sizeof counter) == sizeof counter)
        reported = counter;
    }
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(iteration == 0 ? 0 : delayMs(random));
    reported = ReadReports(writer.ReadFd(), reported, deadline);
    int status = writer.Kill();
    // Reports written before the kill are still in the pipe.
    reported = ReadReports(writer.ReadFd(), reported, std::chrono::steady_clock::now());
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself, status " << status;
    if (reported > stored) ++roundsWithFlushes;

    if (std::filesystem::exists(file)) {  // a writer killed at once may not have made it
      // The whole file, every page, before the store's own (quick) check on opening.
      SqliteConnection db;
      ASSERT_EQ(db.Open(file, false), SQLITE_OK) << db.ErrorMessage();
      std::string check;
      ASSERT_EQ(db.QueryText("PRAGMA integrity_check", check), SQLITE_OK) << db.ErrorMessage();
      ASSERT_EQ(check, "ok");
    }
    LogCapture log;
    auto store = KeyValueStore::Open(file);
    EXPECT_TRUE(store->Durable());
    EXPECT_EQ(log.Count(), 0u) << (log.Count() > 0 ? log.Errors().front() : "");
    // One flush is one transaction: every key holds the same counter, the reported one or, if the
    // kill fell between a flush and its report, the next.
    std::int32_t value = store->GetInt(kKeys[0]);
    for (const char* key : kKeys) ASSERT_EQ(store->GetInt(key), value) << key;
    ASSERT_GE(value, reported);
    ASSERT_LE(value, reported + 1);
    stored = value;
  }
  // The delays must have let most writers flush, or the test shows little.
  EXPECT_GE(roundsWithFlushes, kills / 2);
  RecordProperty("final_counter", stored);
}

TEST(KeyValueStoreCrash, UnflushedChangesAreLost) {
  TempFolder folder;
  std::filesystem::path file = folder / "save.db";
  ChildProcess writer([&file](int reportFd) {
    auto store = KeyValueStore::Open(file);
    store->SetInt("tutorial_comp", 1);
    store->Flush();
    store->SetInt("firstplay_comp", 1);
    store->DeleteKey("tutorial_comp");
    char done = 1;
    if (::write(reportFd, &done, 1) != 1) ::_exit(1);
    ::pause();
  });
  ASSERT_TRUE(writer.Started());
  char done = 0;
  ASSERT_EQ(::read(writer.ReadFd(), &done, 1), 1);
  writer.Kill();

  auto store = KeyValueStore::Open(file);
  EXPECT_EQ(store->GetInt("tutorial_comp"), 1);
  EXPECT_FALSE(store->HasKey("firstplay_comp"));
}

}  // namespace
}  // namespace engine
