// One frame of the plane search in the "AR" scene on the simulated phone, the whole frame as the
// app runs it: the AR service's Tick, the anchor mark's centre hit test and move, the hint bar and
// loading message, the HUD, the tap and wake-up watches, the camera ray, and the point cloud drawn
// as 2,000 frozen particles on every frame with a new cloud (every other frame, as the service
// updates it). The save store, which the title scene would have brought, is added bare.
// The target is 30 us a frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "dense_room.h"
#include "ar/ar_core_manager.h"
#include "ar/object_anchor_manager.h"
#include "ar/sorvia_point_cloud_manager.h"
#include "core/save_data_manager.h"
#include "core/sorvia_state_manager.h"
#include "platform/loop/engine.h"
#include "platform/render/particle_system.h"
#include "platform/storage/key_value_store.h"
#include "sim/ar/ar_room_simulation.h"
#include "sim/host/app_host.h"
#include "ui/game_ui_manager.h"
#include "ui/sub_popup.h"

namespace {

using Ravo::manager::SORVIA_STATE;

template <class T>
void AddWhenMissing(engine::Engine& e, const char* name) {
  if (!T::Slot() && !e.FindFirstObjectOfType<T>()) e.CreateObject(name)->AddComponent<T>();
}

// The phone held at chest height, swaying a little, looking at the floor ahead.
void Sway(sim::ArRoomSimulation& ar, long long frame) {
  const float a = static_cast<float>(frame) * 0.05f;
  ar.Camera().LookAt({0.1f * std::sin(a), 1.4f, -1.5f}, {0.3f * std::sin(a * 0.7f), 0.0f, 0.3f});
}

// Feature points dense enough that the view always holds more than 2,000.
constexpr int kDenseRoomDensity = 400;

void PlaneSearchFrame(benchmark::State& state) {
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("velkin_ar_bench_" + std::to_string(getpid()));
  sim::SimOptions options;
  options.room = bench::DenseRoom(data.string() + "_room", kDenseRoomDensity);
  options.device = sim::DeviceProfile::For(engine::RuntimePlatform::Android, data);
  options.fresh = true;
  options.startScene = "";
  options.logEnabled = false;
  std::string error;
  std::unique_ptr<sim::AppHost> host = sim::AppHost::Create(options, &error);
  if (!host) {
    state.SkipWithError(error.c_str());
    return;
  }
  engine::Engine& e = host->Engine();
  host->Store().SetInt("tutorial_comp", 1);
  e.LoadScene("AR");
  AddWhenMissing<Ravo::manager::SaveDataManager>(e, "SaveDataManager");
  AddWhenMissing<Ravo::manager::GameUIManager>(e, "HUD");
  AddWhenMissing<SubPopup>(e, "SubPopup");
  if (!e.FindFirstObjectOfType<Ravo::manager::ARCoreManager>()) e.Instantiate("ARCoreManager");

  long long frame = 0;
  auto step = [&] {
    Sway(host->Ar(), frame++);
    host->Step();
  };
  for (int i = 0; i < 150; ++i) step();  // fairy, then the floor found
  auto* mark = Ravo::manager::ObjectAnchorManager::Slot();
  auto* cloud = Ravo::manager::SorviaPointCloudManager::Slot();
  if (Ravo::manager::SorviaStateManager::Slot()->SorviaState != SORVIA_STATE::PLANE_SEARCH || !mark ||
      !mark->particleObj->ActiveSelf() || !cloud || !cloud->particleSystem) {
    state.SkipWithError("the plane search did not reach a plane");
    return;
  }
  cloud->maxPointCount = 2000;
  const bool cloudFramesOnly = state.range(0) != 0;
  for (auto _ : state) {
    // The service has a new cloud on even frames (docs/room.md): time only those when asked.
    if (cloudFramesOnly && (e.GetTime().FrameCount() + 1) % 2 != 0) {
      state.PauseTiming();
      step();
      state.ResumeTiming();
    }
    step();
  }
  state.counters["points"] = cloud->particleSystem->ParticleCount();
  state.counters["markShown"] = mark->particleObj->ActiveSelf() ? 1 : 0;
  host.reset();
  std::error_code ec;
  std::filesystem::remove_all(data, ec);
  std::filesystem::remove_all(data.string() + "_room", ec);
}
// cloudFramesOnly 0: every frame (a new cloud every other one); 1: only frames that draw a cloud.
BENCHMARK(PlaneSearchFrame)->Arg(0)->Arg(1)->ArgName("cloudFramesOnly")->Unit(benchmark::kMicrosecond);

}  // namespace
