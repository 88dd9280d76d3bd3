#include "sim/monkey/planted_fault.h"

#ifdef VELKIN_PLANTED_FAULT
#include "audio/audio_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/loop/engine.h"
#include "sim/host/app_host.h"
#include "sim/run/app_probe.h"
#endif

namespace sim {

std::function<void(AppHost&)>& PlantedFault() {
  static std::function<void(AppHost&)> fault;
  return fault;
}

#ifdef VELKIN_PLANTED_FAULT
void PlantBackKeyLeak(AppHost& host) {
  engine::Engine& e = host.Engine();
  e.AddPhaseHook(engine::Phase::Late, [&e] {
    if (!e.GetInput().GetKeyDown(engine::Key::Escape) || TakeSnapshot(e).popups.empty()) return;
    auto* audio = Ravo::manager::AudioManager::Slot();
    if (!audio || !audio->SEObj) return;
    engine::AudioSource& leaked = audio->SEObj->AddComponent<engine::AudioSource>();
    audio->SeAudioSourceList.emplace_back(leaked);
  });
}
#endif

}  // namespace sim
