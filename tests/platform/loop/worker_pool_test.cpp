#include "platform/loop/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Every piece runs exactly once per run, on however many threads, and runs started from two threads at
// once each get all of their own pieces done before they return.
TEST(WorkerPool, RunsEachPieceOnceAndRunsFromTwoThreadsTakeTurns) {
  for (int threads : {0, 1, 3}) {
    engine::WorkerPool pool(threads);
    EXPECT_EQ(pool.Parallelism(), threads + 1);
    for (int n : {0, 1, 2, 7, 100}) {
      std::vector<std::atomic<int>> hits(static_cast<size_t>(n));
      pool.Run(n, [&](int i) { hits[static_cast<size_t>(i)]++; });
      for (int i = 0; i < n; ++i)
        EXPECT_EQ(hits[static_cast<size_t>(i)].load(), 1) << threads << " threads, piece " << i;
    }
    // Each run sees only its own pieces: a run's count reaches exactly 8 when it returns.
    std::atomic<int> total{0}, wrong{0};
    auto runner = [&] {
      for (int k = 0; k < 50; ++k) {
        std::atomic<int> mine{0};
        pool.Run(8, [&](int) {
          mine++;
          total++;
        });
        if (mine.load() != 8) wrong++;
      }
    };
    std::thread a(runner), b(runner);
    a.join();
    b.join();
    EXPECT_EQ(total.load(), 2 * 50 * 8);
    EXPECT_EQ(wrong.load(), 0);
  }
  EXPECT_GE(engine::WorkerPool::AvailableCores(), 1);
}

}  // namespace
