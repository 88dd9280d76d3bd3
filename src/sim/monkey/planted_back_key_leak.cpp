// Compiled to nothing unless VELKIN_PLANTED_FAULT is defined (see planted_fault.h).
#ifdef VELKIN_PLANTED_FAULT
#include "audio/audio_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/loop/engine.h"
#include "sim/host/app_host.h"
#include "sim/monkey/planted_fault.h"
#include "sim/run/app_probe.h"

namespace sim {

void PlantBackKeyLeak(AppHost& host) {
  engine::Engine& e = host.Engine();
  // The key is tested before the snapshot is taken, so frames without Escape skip that work. The
  // lambda keeps a reference to the engine, which must still exist whenever the hook runs.
  e.AddPhaseHook(engine::Phase::Late, [&e] {
    if (!e.GetInput().GetKeyDown(engine::Key::Escape)) return;
    const AppSnapshot now = TakeSnapshot(e);
    if (now.scene != "Title" || now.popups.empty()) return;
    auto* audio = Ravo::manager::AudioManager::Slot();
    if (!audio || !audio->SEObj) return;
    // Nothing here takes the source out again, so three such presses leave the list three entries
    // longer.
    engine::AudioSource& leaked = audio->SEObj->AddComponent<engine::AudioSource>();
    audio->SeAudioSourceList.emplace_back(leaked);
  });
}

}  // namespace sim
#endif
