#pragma once
// The CPU time of the whole process (every thread, llvmpipe's rasterizer threads included), for
// the rendering benchmarks' "cpu_ms" counter: on a shared machine the work per frame is disturbed
// less by the load than the wall clock is.
#include <benchmark/benchmark.h>

#include <ctime>

namespace bench {

inline double CpuSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
inline double ProcessCpuSeconds() { return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID); }
inline double ThreadCpuSeconds() { return CpuSeconds(CLOCK_THREAD_CPUTIME_ID); }

// Measures from construction to destruction; the counter is per iteration, in milliseconds.
class ProcessCpuCounter {
 public:
  explicit ProcessCpuCounter(benchmark::State& state) : state_(state), start_(ProcessCpuSeconds()) {}
  ~ProcessCpuCounter() {
    if (state_.iterations() > 0)
      state_.counters["cpu_ms"] = (ProcessCpuSeconds() - start_) * 1e3 / static_cast<double>(state_.iterations());
  }
  ProcessCpuCounter(const ProcessCpuCounter&) = delete;
  ProcessCpuCounter& operator=(const ProcessCpuCounter&) = delete;

 private:
  benchmark::State& state_;
  double start_;
};

}  // namespace bench
