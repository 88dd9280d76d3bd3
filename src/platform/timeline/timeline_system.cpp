#include "platform/timeline/timeline_system.h"

#include <algorithm>

#include "platform/log/log.h"
#include "platform/loop/engine.h"
#include "platform/rx/guard.h"
#include "platform/timeline/hook_table.h"
#include "platform/timeline/timeline_player.h"

namespace engine {
namespace {

// One engine exists at a time, so one slot suffices; the system clears it when the engine's phase
// hooks (its owners) go.
struct Installed {
  const Engine* engine = nullptr;
  TimelineSystem* system = nullptr;
};
Installed g_installed;

}  // namespace

TimelineSystem& TimelineSystem::Of(Engine& engine) {
  if (g_installed.engine == &engine && g_installed.system) return *g_installed.system;
  std::shared_ptr<TimelineSystem> system(new TimelineSystem(engine));
  g_installed = {&engine, system.get()};
  auto advance = [system] { system->Advance(); };
  if (engine.CurrentPhase() != Phase::Timelines) {
    engine.AddPhaseHook(Phase::Timelines, std::move(advance));
  } else {
    // The engine is walking its timeline hooks right now: adding one would move them under its feet.
    auto pending = std::make_shared<bool>(true);
    engine.AddPhaseHook(Phase::Tweens, [&engine, pending, advance]() mutable {
      if (!*pending) return;
      *pending = false;
      engine.AddPhaseHook(Phase::Timelines, std::move(advance));
    });
  }
  return *system;
}

TimelineSystem* TimelineSystem::Find(const Engine& engine) {
  return g_installed.engine == &engine ? g_installed.system : nullptr;
}

TimelineSystem::TimelineSystem(Engine& engine) : engine_(engine), hooks_(std::make_shared<HookTable>()) {}

TimelineSystem::~TimelineSystem() {
  if (g_installed.system == this) g_installed = {};
}

void TimelineSystem::SetHooks(std::shared_ptr<HookTable> hooks) {
  if (hooks) hooks_ = std::move(hooks);
}

std::shared_ptr<const TimelineAsset> TimelineSystem::Load(const std::string& path) const {
  if (!loader_) {
    Log::Error("timeline {}: no timeline loader is set", path);
    return nullptr;
  }
  auto asset = loader_(path);
  if (!asset) Log::Error("timeline {}: not loaded", path);
  return asset;
}

void TimelineSystem::Add(ComponentHandle player) {
  if (std::find(players_.begin(), players_.end(), player) == players_.end()) players_.push_back(player);
}

void TimelineSystem::Remove(ComponentHandle player) {
  auto it = std::find(players_.begin(), players_.end(), player);
  if (it == players_.end()) return;
  if (advancing_)
    *it = ComponentHandle();
  else
    players_.erase(it);
}

void TimelineSystem::Advance() {
  const double now = engine_.GetTime().Seconds();
  advancing_ = true;
  // Players enabled from a hook start with the next frame.
  const size_t count = players_.size();
  for (size_t i = 0; i < count; ++i) {
    auto* player = static_cast<TimelinePlayer*>(players_[i].Get());
    if (!player) continue;
    Guarded("TimelinePlayer", [&] { player->Advance(now); });
    // The pose follows the playhead wherever it stands, paused or not; a hook may have removed it.
    if (auto* still = static_cast<TimelinePlayer*>(players_[i].Get()))
      Guarded("TimelinePlayer", [&] { still->SampleAnimation(); });
  }
  advancing_ = false;
  std::erase_if(players_, [](const ComponentHandle& h) { return h.Id().generation == 0 || !h; });
}

}  // namespace engine
