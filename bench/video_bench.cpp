// The whole first play as a film with sound: how fast (frames a second, and the split among
// drawing, converting, encoding, mixing and muxing), and the peak memory of `velkin-sim demo`,
// which writes the frames, the film and the report.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "platform/log/log.h"
#include "platform/loop/engine.h"
#include "sim/host/app_host.h"
#include "sim/run/front_end.h"
#include "sim/run/script_runner.h"
#include "sim/run/trace_collector.h"
#include "sim/script/script.h"
#include "sim/trace/trace.h"
#include "sim/video/video_sink.h"

namespace {

namespace fs = std::filesystem;

// Measures film making inside this process, then the memory of the built program run as a child.
// In the first benchmark the runner steps the host, and after each frame a callback lets the front
// end pass picture and sound to the film, which acts as both sinks. The callback also sums the
// drawing and mixing times, while the film's report supplies the other stages once it is finished.
// The second benchmark forks, executes the program and reads the resources it used when it ends.
void BM_FirstPlayFilm(benchmark::State& state) {
  engine::Log::ClearSinks();
  sim::Script script;
  std::vector<sim::ScriptError> errors;
  if (!sim::LoadScript(std::string(VELKIN_TEST_CONTENT) + "/scripts/demo", script, errors)) {
    state.SkipWithError("no demo script");
    return;
  }
  const fs::path dir = fs::temp_directory_path() / "velkin-bench-film";
  for (auto _ : state) {
    sim::SimOptions o;
    o.device = sim::DeviceProfile::For(engine::RuntimePlatform::Android, dir / "data");
    o.fresh = true;
    o.keepAudioSamples = true;
    std::string error;
    auto host = sim::AppHost::Create(o, &error);
    if (!host) {
      state.SkipWithError(error.c_str());
      return;
    }
    sim::Trace trace;
    trace.KeepEvents(false);
    sim::TraceCollector collector(*host, trace);
    sim::ScriptRunner runner(*host, trace, collector);
    sim::VideoRequest request;
    request.file = dir / "first_play.mp4";
    // Declared before the front end, which is given its address twice, so it is destroyed after
    // it.
    sim::VideoSink film(request, host->Engine().Screen().nativeWidth, host->Engine().Screen().nativeHeight);
    sim::FrontEnd frontEnd(*host);
    frontEnd.SetRenderScale(static_cast<float>(request.scale));
    frontEnd.AddFrameSink(&film);
    frontEnd.AddAudioSink(&film);
    double render = 0, mix = 0;
    long long seen = 0;
    runner.SetAfterFrame([&] {
      // Must come first: the frame count and times read below are those this call has just
      // updated.
      frontEnd.AfterStep();
      // Drawing time counts only when the film has grown. If seen is 5 and the report still says
      // 5, nothing is added; mixing time is added after every step.
      if (film.Report().frames > seen) render += frontEnd.Times().renderSeconds;
      seen = film.Report().frames;
      mix += frontEnd.Times().audioSeconds;
    });
    const auto start = std::chrono::steady_clock::now();
    const sim::RunResult result = runner.Run(script);
    // Finished before the clock is read, so closing the film counts in wall_s and fps.
    if (!film.Finish()) {
      state.SkipWithError(frontEnd.RenderError().empty() ? "the film could not be written" : frontEnd.RenderError().c_str());
      return;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!result.ok) state.SkipWithError(result.failure.c_str());
    const sim::VideoReport& r = film.Report();
    state.counters["frames"] = static_cast<double>(r.frames);
    // Production speed, not the film's own frame rate: 900 frames made in 30 s give 30.
    state.counters["fps"] = static_cast<double>(r.frames) / wall;
    state.counters["wall_s"] = wall;
    state.counters["render_s"] = render;
    state.counters["convert_s"] = r.convert;
    state.counters["encode_s"] = r.encode;
    state.counters["mix_s"] = mix;
    state.counters["mux_s"] = r.mux;
    state.counters["film_s"] = r.seconds;
  }
}
BENCHMARK(BM_FirstPlayFilm)->Unit(benchmark::kSecond)->Iterations(1);

// `velkin-sim demo` in a folder of its own: peak resident memory of the process (wait4).
void BM_DemoPeakMemory(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / "velkin-bench-demo";
  // The child changes into this folder, so it has to exist before the fork.
  fs::create_directories(dir);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
      // The child leaves through _exit, so it does not run the exit handlers or flush the buffers
      // copied from the parent. The parent sees 127 as a failure.
      if (chdir(dir.c_str()) != 0) _exit(127);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      execl(VELKIN_SIM_BINARY, VELKIN_SIM_BINARY, "demo", "--quiet", static_cast<char*>(nullptr));
      // Reached only if execl fails, since on success it does not return.
      _exit(127);
    }
    int status = 0;
    rusage usage{};
    // The order matters: a failed fork stops here before wait4, and the status is examined only
    // once this very child was reaped.
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("velkin-sim demo failed");
      return;
    }
    // Linux gives ru_maxrss in kilobytes, so 512000 is reported as 500.
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.counters["wall_s"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
}
BENCHMARK(BM_DemoPeakMemory)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
