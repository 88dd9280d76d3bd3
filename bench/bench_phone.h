/*
 * Constructing a phone creates the host, builds the scene and the cloud in its engine, then steps
 * once, so a benchmark starts from a scene that has already run a frame. If the host cannot be
 * created, it stays null and the rest of the setup is skipped. Capture turns that into a skipped
 * benchmark, so its callers must return on null, and code that uses the host directly must test it
 * first.
 */
#pragma once
// The simulated phone showing the sample AR scene (sim/frames/sample_ar_scene.h) with a 2,000-point
// cloud, for the benchmarks that draw real frames.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/loop/engine.h"
#include "platform/render/particle_system.h"
#include "platform/render/screen_capture.h"
#include "sim/frames/sample_ar_scene.h"
#include "sim/host/app_host.h"

namespace bench {

struct Phone {
  std::filesystem::path folder;
  std::unique_ptr<sim::AppHost> host;
  sim::SampleArScene scene;

  Phone(int width, int height) {
    folder = std::filesystem::temp_directory_path() /
             ("capture_bench_" + std::to_string(width) + "x" + std::to_string(height));
    sim::SimOptions options;
    options.device = sim::DeviceProfile::For(engine::RuntimePlatform::Android, folder / "data");
    options.startScene = "";
    options.contentDir = VELKIN_TEST_CONTENT;
    options.screenWidth = width;
    options.screenHeight = height;
    options.fresh = true;
    std::string error;
    host = sim::AppHost::Create(options, &error);
    if (!host) return;
    engine::Engine& e = host->Engine();
    scene = sim::BuildSampleArScene(e, host->Ar());
    engine::ObjectHandle cloud = e.CreateObject("PointCloud");
    auto& ps = cloud->AddComponent<engine::ParticleSystem>();
    ps.Pause();
    std::vector<engine::Particle> points(2000);
    for (size_t i = 0; i < points.size(); ++i) {
      // Lays the points on the floor as 50 columns by 40 rows: i = 1234 is column 34 of row 24, so
      // u = 0.68, v = 0.6 and the point lands at x = 0.54, z = 1.3.
      const float u = static_cast<float>(i % 50) / 50.0f, v = static_cast<float>(i / 50) / 40.0f;
      points[i].position = {u * 3 - 1.5f, 0.0f, v * 3 - 0.5f};
      points[i].size = 0.01f;
      points[i].color = {1, 1, 0.6f, 0.8f};
    }
    ps.SetParticles(points);
    host->Step();
  }
  ~Phone() {
    // The host is destroyed while its data folder still exists; the error code keeps a failed
    // removal from throwing out of the destructor.
    host.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  engine::ScreenCapture* Capture(benchmark::State& state) {
    if (!host) {
      state.SkipWithError("the simulated phone could not be made");
      return nullptr;
    }
    engine::ScreenCapture& c = engine::ScreenCapture::Of(host->Engine());
    if (!c.Available()) {
      state.SkipWithError(c.UnavailableReason().c_str());
      return nullptr;
    }
    return &c;
  }
};

}  // namespace bench
