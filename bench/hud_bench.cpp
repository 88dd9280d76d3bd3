// The HUD's reaction to one published experience state (buttons enabled and disabled, the action
// list closed, the stored go-back flag read), on the real HUD template. The state alternates
// between the idle state and a running motion, so every call changes buttons.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/save_data_manager.h"
#include "core/sorvia_state_manager.h"
#include "platform/log/log.h"
#include "platform/loop/engine.h"
#include "sim/host/app_host.h"
#include "ui/game_ui_manager.h"

namespace Ravo::manager {
struct GameUIManagerProbe {
  static void ApplyState(GameUIManager& h, SORVIA_STATE s) { h.ApplyState(s); }
};
}  // namespace Ravo::manager

namespace {

using Ravo::manager::SORVIA_STATE;

struct HudApp {
  HudApp() {
    data = std::filesystem::temp_directory_path() / ("velkin-hud-bench-" + std::to_string(::getpid()));
    sim::SimOptions options;
    options.device = sim::DeviceProfile::For(engine::RuntimePlatform::Android, data);
    options.contentDir = VELKIN_TEST_CONTENT;
    options.startScene = "";
    options.fresh = true;
    std::string error;
    host = sim::AppHost::Create(options, &error);
    if (!host) throw std::runtime_error(error);
    engine::Engine& e = host->Engine();
    e.CreateObject("Save")->AddComponent<Ravo::manager::SaveDataManager>();
    e.CreateObject("State")->AddComponent<Ravo::manager::SorviaStateManager>();
    e.Instantiate("HUD");
    host->Step();
    host->Step();
    hud = Ravo::manager::GameUIManager::Slot();
    if (!hud) throw std::runtime_error("the HUD template made no HUD");
  }
  ~HudApp() {
    host.reset();
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
  }
  std::filesystem::path data;
  std::unique_ptr<sim::AppHost> host;
  Ravo::manager::GameUIManager* hud = nullptr;
};

void ReactToStates(benchmark::State& state, bool logOn) {
  engine::Log::ClearSinks();
  HudApp app;
  engine::Log::SetEnabled(logOn);  // the release app switches the log off at start-up
  const SORVIA_STATE states[] = {SORVIA_STATE::VELKIN_MOTION_SELECT, SORVIA_STATE::VELKIN_PLAYING_MOTION};
  int i = 0;
  for (auto _ : state) {
    Ravo::manager::GameUIManagerProbe::ApplyState(*app.hud, states[i]);
    i ^= 1;
  }
  engine::Log::SetEnabled(false);
}

void BM_HudReactionToAState(benchmark::State& state) {
  ReactToStates(state, false);
}
void BM_HudReactionToAStateWithTheLogOn(benchmark::State& state) {
  ReactToStates(state, true);
}

}  // namespace

BENCHMARK(BM_HudReactionToAState)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_HudReactionToAStateWithTheLogOn)->Unit(benchmark::kNanosecond);
