/*
 * Splits a job of n numbered pieces among standing threads and the calling thread. Run publishes
 * the job under mutex_ and raises generation_ to wake the threads; all then draw piece numbers
 * from next_ until none are left. Run returns once each thread has checked out through busy_.
 */
#include "platform/loop/worker_pool.h"

#include <sched.h>

#include <algorithm>

namespace engine {

int WorkerPool::AvailableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

WorkerPool& WorkerPool::Shared() {
  // The thread calling Run works too, so 8 cores get 7 threads, and a single core gets none and
  // runs its pieces inline.
  static WorkerPool pool(std::min(AvailableCores(), 32) - 1);
  return pool;
}

WorkerPool::WorkerPool(int threads) {
  for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

// Pieces are few and large (a stripe of a photo), so one lock per piece costs nothing.
void WorkerPool::TakePieces() {
  for (;;) {
    int piece;
    {
      std::lock_guard lock(mutex_);
      if (next_ >= pieces_) return;
      piece = next_++;
    }
    (*job_)(piece);
  }
}

void WorkerPool::Work() {
  unsigned seen = 0;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
      if (stopping_) return;
      seen = generation_;
    }
    TakePieces();
    {
      std::lock_guard lock(mutex_);
      if (--busy_ == 0) done_.notify_all();
    }
  }
}

void WorkerPool::Run(int n, const std::function<void(int)>& f) {
  if (n <= 0) return;
  if (threads_.empty() || n == 1) {
    for (int i = 0; i < n; ++i) f(i);
    return;
  }
  std::lock_guard run(runMutex_);
  {
    std::lock_guard lock(mutex_);
    job_ = &f;
    pieces_ = n;
    next_ = 0;
    // Counts even a thread that will find no piece left: job_ points at the caller's f, so none
    // may still be in TakePieces when Run returns.
    busy_ = static_cast<int>(threads_.size());
    ++generation_;
  }
  wake_.notify_all();
  TakePieces();
  std::unique_lock lock(mutex_);
  done_.wait(lock, [&] { return busy_ == 0; });
  job_ = nullptr;
}

}  // namespace engine
