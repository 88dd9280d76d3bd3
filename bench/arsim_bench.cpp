// One plane-search frame of the simulated AR service as the app sees it: the frame's Tick, a hit
// test at the screen centre, and reading a point cloud of 2,000 points when it was updated.
#include "sim/ar/room_loader.h"
#include "sim/ar/sim_arcore_service.h"
#include "sim/ar/sim_arkit_service.h"

#include <benchmark/benchmark.h>
#include <glm/trigonometric.hpp>

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

constexpr int kCloudPoints = 2000;

sim::Room BenchRoom() {
  auto loaded = sim::LoadRoomFile(std::filesystem::path(VELKIN_TEST_CONTENT) / "rooms" / "living_room.json");
  if (!loaded.ok()) std::abort();
  sim::Room room = std::move(*loaded.room);
  // Dense enough that the view always holds more than the cloud's cap.
  room.featureDensity = 300.0f;
  for (sim::RoomPlane& p : room.planes) p.featureDensity.reset();
  return room;
}

sim::ArSimConfig BenchConfig(int cloudEvery) {
  sim::ArSimConfig c;
  c.maxFeaturePoints = kCloudPoints;
  c.pointCloudEveryFrames = cloudEvery;
  return c;
}

// The phone held at chest height, swaying a little, looking at the floor ahead.
void Sway(sim::SimCamera& camera, std::int64_t frame) {
  const float a = static_cast<float>(frame) * 0.05f;
  camera.LookAt({0.1f * std::sin(a), 1.4f, -1.5f}, {0.3f * std::sin(a * 0.7f), 0.0f, 0.3f});
}

// byPoint: the app reads the cloud with count and point i instead of taking the span.
template <bool byPoint>
void PlaneSearchFrameAndroid(benchmark::State& state) {
  sim::SimArCoreService service(BenchRoom(), {}, BenchConfig(static_cast<int>(state.range(0))));
  engine::ar::ArCoreService& ar = service;
  ar.StartSession();
  std::int64_t frame = 0;
  for (; frame < 60; ++frame) {
    Sway(service.Simulation().Camera(), frame);
    ar.Tick(frame, static_cast<double>(frame) / 30.0);
  }
  const glm::vec2 centre(service.Simulation().Camera().screenSize / 2);
  if (!ar.HitTest(centre)) state.SkipWithError("no plane under the centre");
  int points = 0;
  std::vector<glm::vec3> particles(kCloudPoints);
  for (auto _ : state) {
    Sway(service.Simulation().Camera(), frame);
    ar.Tick(frame, static_cast<double>(frame) / 30.0);
    ++frame;
    auto hit = ar.HitTest(centre);
    benchmark::DoNotOptimize(hit);
    if (ar.PointCloudUpdatedThisFrame()) {
      // As the point cloud manager does: its particles take the points' positions.
      if constexpr (byPoint) {
        points = ar.PointCloudCount();
        for (int i = 0; i < points; ++i) particles[static_cast<size_t>(i)] = ar.PointCloudPoint(i);
      } else {
        const auto cloud = ar.PointCloudPoints();
        points = static_cast<int>(cloud.size());
        std::copy(cloud.begin(), cloud.end(), particles.begin());
      }
      benchmark::DoNotOptimize(particles.data());
    }
  }
  state.counters["points"] = points;
}
BENCHMARK(PlaneSearchFrameAndroid<false>)->Arg(2)->Arg(1)->ArgName("cloudEvery");
BENCHMARK(PlaneSearchFrameAndroid<true>)->Arg(2)->Arg(1)->ArgName("cloudEvery");

void PlaneSearchFrameArKit(benchmark::State& state) {
  sim::SimArKitService service(BenchRoom(), {}, BenchConfig(static_cast<int>(state.range(0))));
  engine::ar::ArKitService& ar = service;
  ar.StartSession();
  // The point cloud manager keeps a copy of the latest cloud.
  std::vector<glm::vec3> kept;
  auto connection = ar.OnFrame([&](const engine::ar::ArKitFrame& f) {
    if (f.hasPointCloud) kept.assign(f.pointCloud.begin(), f.pointCloud.end());
  });
  std::int64_t frame = 0;
  for (; frame < 60; ++frame) {
    Sway(service.Simulation().Camera(), frame);
    ar.Tick(frame, static_cast<double>(frame) / 30.0);
  }
  if (ar.HitTest({0.5, 0.5}).empty()) state.SkipWithError("no plane under the centre");
  for (auto _ : state) {
    Sway(service.Simulation().Camera(), frame);
    ar.Tick(frame, static_cast<double>(frame) / 30.0);
    ++frame;
    auto hits = ar.HitTest({0.5, 0.5});
    benchmark::DoNotOptimize(hits);
  }
  state.counters["points"] = static_cast<double>(kept.size());
}
BENCHMARK(PlaneSearchFrameArKit)->Arg(2)->Arg(1)->ArgName("cloudEvery");

}  // namespace
