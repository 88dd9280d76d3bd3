// The simulator's speed: app time on the title screen, and whole scripted experiences.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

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

// Runs velkin-sim with these arguments in a process of its own, its output thrown away, once per
// iteration; reports the process's own CPU time (user_ms, sys_ms) beside the real time.
void TimeProcess(benchmark::State& state, std::vector<std::string> words, const char* failure) {
  words.insert(words.begin(), VELKIN_SIM_BINARY);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  double user = 0, system = 0;
  for (auto _ : state) {
    pid_t pid = 0;
    int status = 0;
    rusage usage{};
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0 ||
        wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError(failure);
      break;
    }
    user += static_cast<double>(usage.ru_utime.tv_sec) * 1e3 + static_cast<double>(usage.ru_utime.tv_usec) / 1e3;
    system += static_cast<double>(usage.ru_stime.tv_sec) * 1e3 + static_cast<double>(usage.ru_stime.tv_usec) / 1e3;
  }
  posix_spawn_file_actions_destroy(&actions);
  state.counters["user_ms"] = benchmark::Counter(user, benchmark::Counter::kAvgIterations);
  state.counters["sys_ms"] = benchmark::Counter(system, benchmark::Counter::kAvgIterations);
}

// The same first play as a user starts it: `velkin-sim run` of the shipped flow in a process of its
// own, so the program's start (loading its libraries) and its end count too.
void BM_WholeFirstPlayProcess(benchmark::State& state) {
  const std::string script = std::string(VELKIN_FLOWS_DIR) + "/first_play_android.script";
  const std::string data = (std::filesystem::temp_directory_path() / "velkin-bench-first-play").string();
  TimeProcess(state, {"run", script, "--fresh", "--quiet", "--data", data}, "velkin-sim run of the first play failed");
}
BENCHMARK(BM_WholeFirstPlayProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// The program's start and end alone (`velkin-sim --version`): what every run, matrix job and
// monkey process pays before and after its work, its libraries' loading above all.
void BM_ProcessStart(benchmark::State& state) {
  TimeProcess(state, {"--version"}, "velkin-sim --version failed");
}
BENCHMARK(BM_ProcessStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

}  // namespace
