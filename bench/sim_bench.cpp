// The simulator's speed: app time on the title screen, and whole scripted experiences.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/log/log.h"
#include "platform/loop/engine.h"
#include "sim/host/app_host.h"
#include "sim/run/script_runner.h"
#include "sim/run/trace_collector.h"
#include "sim/script/script.h"
#include "sim/trace/trace.h"

namespace {

sim::SimOptions Options(const char* name) {
  sim::SimOptions o;
  o.device = sim::DeviceProfile::For(engine::RuntimePlatform::Android,
                                     std::filesystem::temp_directory_path() / (std::string("velkin-bench-") + name));
  o.fresh = true;
  o.logEnabled = false;
  return o;
}

// Ten minutes of app time on the title screen: 18,000 frames.
void BM_TitleScreenTenMinutes(benchmark::State& state) {
  engine::Log::ClearSinks();
  for (auto _ : state) {
    std::string error;
    auto host = sim::AppHost::Create(Options("title"), &error);
    if (!host) {
      state.SkipWithError(error.c_str());
      return;
    }
    for (int i = 0; i < 18000; ++i) host->Step();
  }
}
BENCHMARK(BM_TitleScreenTenMinutes)->Unit(benchmark::kMillisecond)->Iterations(3);

// The demo's whole first play, headless, without frames.
void BM_WholeFirstPlay(benchmark::State& state) {
  engine::Log::ClearSinks();
  sim::Script script;
  std::vector<sim::ScriptError> errors;
  const std::string path = std::string(VELKIN_TEST_CONTENT) + "/scripts/demo";
  if (!sim::LoadScript(path, script, errors)) {
    state.SkipWithError("no demo script");
    return;
  }
  for (auto _ : state) {
    std::string error;
    auto host = sim::AppHost::Create(Options("demo"), &error);
    if (!host) {
      state.SkipWithError(error.c_str());
      return;
    }
    sim::Trace trace;
    sim::TraceCollector collector(*host, trace);
    sim::ScriptRunner runner(*host, trace, collector);
    auto result = runner.Run(script);
    state.counters["app_seconds"] = result.simulatedSeconds;
    if (!result.ok) state.SkipWithError(result.failure.c_str());
  }
}
BENCHMARK(BM_WholeFirstPlay)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
