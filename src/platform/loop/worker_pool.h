#pragma once
// A few threads kept for work that splits into independent pieces (encoding a photo's stripes):
// Run(n, f) calls f(0) … f(n - 1) on the workers and the caller and returns when all are done.
// One pool for the process, made on first use with one thread per core the process may run on,
// less the caller's. Runs do not nest; one runs at a time (others wait their turn).
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class WorkerPool {
 public:
  static WorkerPool& Shared();

  explicit WorkerPool(int threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Threads that take part in a run, the caller's included.
  int Parallelism() const { return static_cast<int>(threads_.size()) + 1; }
  void Run(int n, const std::function<void(int)>& f);

  // Cores this process may run on (its affinity mask), at least 1.
  static int AvailableCores();

 private:
  void Work();
  void TakePieces();

  std::mutex runMutex_;  // one run at a time
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::vector<std::thread> threads_;
  const std::function<void(int)>* job_ = nullptr;
  int pieces_ = 0;
  int next_ = 0;  // the next piece to take (under mutex_)
  int busy_ = 0;  // workers still in the current run
  unsigned generation_ = 0;
  bool stopping_ = false;
};

}  // namespace engine
