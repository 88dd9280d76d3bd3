// The monkey's speed: user events a minute on one core, every invariant checked after each frame.
// The target is 100,000 a minute in the release build. Photos are the costly events (a software
// render of the whole screen, partly on the GL driver's own threads, and a PNG): the counters show
// how many the runs took, and the rate both for this thread and for the whole process.
#include <benchmark/benchmark.h>

#include <time.h>
#include <filesystem>

#include "sim/monkey/monkey.h"

namespace {

void BM_MonkeyEvents(benchmark::State& state) {
  sim::MonkeyOptions o;
  o.seed = static_cast<std::uint64_t>(state.range(0));
  o.events = 20000;
  o.dataRoot = std::filesystem::temp_directory_path() / "velkin-bench-monkey";
  long long events = 0, photos = 0;
  // CPU time of this thread (the simulator and the app) and of the whole process (with the GL
  // driver's rendering threads, which draw the photos).
  auto seconds = [](clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
  };
  const double threadStart = seconds(CLOCK_THREAD_CPUTIME_ID), processStart = seconds(CLOCK_PROCESS_CPUTIME_ID);
  for (auto _ : state) {
    const sim::MonkeyReport r = sim::RunMonkey(o);
    if (r.failures > 0) {
      state.SkipWithError(r.failure.c_str());
      return;
    }
    events += r.events;
    photos += r.photos;
  }
  state.counters["events"] = static_cast<double>(events);
  state.counters["photos"] = static_cast<double>(photos);
  const double threadMinutes = (seconds(CLOCK_THREAD_CPUTIME_ID) - threadStart) / 60.0;
  const double processMinutes = (seconds(CLOCK_PROCESS_CPUTIME_ID) - processStart) / 60.0;
  state.counters["events_per_thread_cpu_minute"] = static_cast<double>(events) / threadMinutes;
  state.counters["events_per_process_cpu_minute"] = static_cast<double>(events) / processMinutes;
}
BENCHMARK(BM_MonkeyEvents)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
