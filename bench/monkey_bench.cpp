// The monkey's speed: user events a minute on one core, every invariant checked after each frame.
// The target is 100,000 a minute in the release build, on one core (scripts/bench.sh runs this
// program again under `taskset -c 0`, "@1core"). The time a benchmark reports is the CPU time of the
// whole process for its 20,000 events (the GL driver's threads included): under 12 s meets the
// target. Photos are the costly events (a software render and a PNG): the monkey draws them at an
// eighth of the screen's size; fullPhotos:1 draws every pixel, for comparison. The counters show how
// many photos the runs took, and the rate both for this thread and for the whole process.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "process_cpu.h"
#include "sim/monkey/monkey.h"

namespace {

void BM_MonkeyEvents(benchmark::State& state) {
  sim::MonkeyOptions o;
  o.seed = static_cast<std::uint64_t>(state.range(0));
  o.events = 20000;
  o.dataRoot = std::filesystem::temp_directory_path() / "velkin-bench-monkey";
  if (state.range(1)) o.photoScale = 1;
  long long events = 0, photos = 0;
  double threadSeconds = 0, processSeconds = 0;
  for (auto _ : state) {
    const double threadStart = bench::ThreadCpuSeconds(), processStart = bench::ProcessCpuSeconds();
    const sim::MonkeyReport r = sim::RunMonkey(o);
    const double process = bench::ProcessCpuSeconds() - processStart;
    threadSeconds += bench::ThreadCpuSeconds() - threadStart;
    processSeconds += process;
    state.SetIterationTime(process);
    if (r.failures > 0) {
      state.SkipWithError(r.failure.c_str());
      return;
    }
    events += r.events;
    photos += r.photos;
  }
  state.counters["events"] = static_cast<double>(events);
  state.counters["photos"] = static_cast<double>(photos);
  state.counters["events_per_thread_cpu_minute"] = static_cast<double>(events) / (threadSeconds / 60.0);
  state.counters["events_per_process_cpu_minute"] = static_cast<double>(events) / (processSeconds / 60.0);
}
BENCHMARK(BM_MonkeyEvents)
    ->ArgNames({"seed", "fullPhotos"})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({3, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseManualTime();

}  // namespace
