/*
 * Pausing and resuming, for one effect or for all, go through one lookup from enumerator to
 * particle system, so an unset field turns the call into a no-op. The object's active flag is the
 * only memory of a stop: PauseEffect clears it and ResumeEffect tests it.
 */
#include "character/sorvia_timeline_effect_manager.h"

#include "platform/render/particle_system.h"

namespace Ravo::manager {
namespace {
// Written out by hand: an enumerator missing from this list would be skipped by both the pause-all
// and the resume-all loop.
constexpr std::array<TIMELINE_EFFECT, 4> kAllEffects{TIMELINE_EFFECT::SNOW, TIMELINE_EFFECT::BEAM,
                                                     TIMELINE_EFFECT::APPEARANCE, TIMELINE_EFFECT::GATE};
}  // namespace

void SorviaTimelineEffectManager::DescribeFields(engine::Fields<SorviaTimelineEffectManager>& f) {
  f.Add("snowEffect", &SorviaTimelineEffectManager::snowEffect)
      .Add("beamEffect", &SorviaTimelineEffectManager::beamEffect)
      .Add("appearanceEffect", &SorviaTimelineEffectManager::appearanceEffect)
      .Add("gateEffect", &SorviaTimelineEffectManager::gateEffect);
}

engine::ParticleSystem* SorviaTimelineEffectManager::Effect(TIMELINE_EFFECT eff) const {
  switch (eff) {
    case TIMELINE_EFFECT::SNOW: return snowEffect.Get();
    case TIMELINE_EFFECT::BEAM: return beamEffect.Get();
    case TIMELINE_EFFECT::APPEARANCE: return appearanceEffect.Get();
    case TIMELINE_EFFECT::GATE: return gateEffect.Get();
  }
  return nullptr;
}

void SorviaTimelineEffectManager::PauseAllEffect(bool isStop) {
  for (TIMELINE_EFFECT e : kAllEffects) PauseEffect(e, isStop);
}

void SorviaTimelineEffectManager::ResumeAllEffect() {
  for (TIMELINE_EFFECT e : kAllEffects) ResumeEffect(e);
}

void SorviaTimelineEffectManager::PauseEffect(TIMELINE_EFFECT eff, bool isStop) {
  engine::ParticleSystem* effect = Effect(eff);
  if (!effect) return;
  if (!isStop) {
    effect->Pause();
    return;
  }
  // StopEmitting ends only the emission and leaves live particles flying, which is why the rewind
  // and the switch-off follow.
  effect->Stop(true, engine::ParticleStop::StopEmitting);
  effect->SetTime(0);
  // Switching the object off clears what is still flying.
  effect->GetObject().SetActive(false);
}

void SorviaTimelineEffectManager::ResumeEffect(TIMELINE_EFFECT eff) {
  engine::ParticleSystem* effect = Effect(eff);
  // The test covers the whole hierarchy, so a switched-off parent also keeps the effect from
  // playing.
  if (effect && effect->GetObject().ActiveInHierarchy()) effect->Play();
}

}  // namespace Ravo::manager
