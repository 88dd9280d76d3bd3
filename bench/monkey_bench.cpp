// The monkey's speed: user events a minute on one core, every invariant checked after each frame.
// The target is 100,000 a minute in the release build. Photos are the costly events (a software
// render of the whole screen and a PNG): the counters show how many the runs took.
#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>

#include "sim/monkey/monkey.h"

namespace {

void BM_MonkeyEvents(benchmark::State& state) {
  sim::MonkeyOptions o;
  o.seed = static_cast<std::uint64_t>(state.range(0));
  o.events = 20000;
  o.dataRoot = std::filesystem::temp_directory_path() / "velkin-bench-monkey";
  long long events = 0, photos = 0;
  const std::clock_t cpuStart = std::clock();  // the process's CPU time: the app's and the GL driver's threads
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
  const double cpuMinutes = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC / 60.0;
  state.counters["events_per_cpu_minute"] = static_cast<double>(events) / cpuMinutes;
}
BENCHMARK(BM_MonkeyEvents)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
