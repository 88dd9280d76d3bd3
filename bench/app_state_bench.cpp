// A frame of the real app in each steady state of a first play (the shipped scenes reached through
// a run session): its heap allocations and the app's own time. The simulated phone's share of
// the frame (input polling, the AR service's Tick with its point gathering, the followers it
// moves) is measured apart, from the frame's start to the end of its AR phase, and left out of
// "app_us". Plane search runs over rooms dense enough for 2,000 to 32,000 cloud points.
// Targets: 0 allocations a frame; the plane search's app time under 15 us with 2,000 points and
// linear in the points.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "allocation_count.h"
#include "dense_room.h"
#include "ar/sorvia_point_cloud_manager.h"
#include "platform/loop/engine.h"
#include "platform/render/particle_system.h"
#include "sim/host/app_host.h"
#include "sim/run/steady_states.h"

namespace {

using Clock = std::chrono::steady_clock;

void Frames(benchmark::State& state, const sim::SteadyState& steady, int points) {
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("velkin_state_bench_" + std::to_string(getpid()));
  const std::string room = points > 0 ? bench::DenseRoom(data.string() + "_room", points / 3).string() : "";
  std::string error;
  auto run = sim::SteadyStateRun::Start(steady, data.string(), &error, [&](sim::SimOptions& o) {
    if (room.empty()) return;
    o.room = room;
    o.arConfig.maxFeaturePoints = points * 2;
  });
  if (!run) {
    state.SkipWithError(error.c_str());
    return;
  }
  auto* cloud = Ravo::manager::SorviaPointCloudManager::Slot();
  if (points > 0 && cloud && cloud->particleSystem) {
    cloud->maxPointCount = points;
    cloud->particleSystem->maxParticles = points;
  }
  engine::Engine& e = run->Session().Host().Engine();
  Clock::time_point arDone;
  e.AddPhaseHook(engine::Phase::AR, [&] { arDone = Clock::now(); });
  for (int i = 0; i < 60; ++i) run->Step();
  double appSeconds = 0, phoneSeconds = 0;
  long long frames = 0;
  const long long before = g_allocations;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    run->Step();
    const Clock::time_point end = Clock::now();
    appSeconds += std::chrono::duration<double>(end - arDone).count();
    phoneSeconds += std::chrono::duration<double>(arDone - start).count();
    ++frames;
  }
  const double n = static_cast<double>(frames ? frames : 1);
  state.counters["allocs_per_frame"] = static_cast<double>(g_allocations - before) / n;
  state.counters["app_us"] = appSeconds / n * 1e6;
  state.counters["phone_us"] = phoneSeconds / n * 1e6;
  if (points > 0 && cloud && cloud->particleSystem) state.counters["points"] = cloud->particleSystem->ParticleCount();
  run.reset();
  std::error_code ec;
  std::filesystem::remove_all(data, ec);
  std::filesystem::remove_all(data.string() + "_room", ec);
}

const sim::SteadyState& Named(std::string_view name) {
  for (const sim::SteadyState& s : sim::SteadyStates())
    if (s.name == name) return s;
  return sim::SteadyStates().front();
}

void PlaneSearch(benchmark::State& state) { Frames(state, Named("plane_search"), static_cast<int>(state.range(0))); }
BENCHMARK(PlaneSearch)->Arg(2000)->Arg(8000)->Arg(32000)->ArgName("points")->Unit(benchmark::kMicrosecond);

void PopupOpen(benchmark::State& state) { Frames(state, Named("popup_open"), 0); }
void MotionMenu(benchmark::State& state) { Frames(state, Named("motion_menu"), 0); }
void MotionPlaying(benchmark::State& state) { Frames(state, Named("motion_playing"), 0); }
BENCHMARK(PopupOpen)->Unit(benchmark::kMicrosecond);
BENCHMARK(MotionMenu)->Unit(benchmark::kMicrosecond);
BENCHMARK(MotionPlaying)->Unit(benchmark::kMicrosecond);

}  // namespace
