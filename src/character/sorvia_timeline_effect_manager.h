#pragma once
// Freezes, stops and resumes the four particle effects of the character's world in step with the
// timeline player. The timelines themselves switch the effects' objects on and off; nothing here
// starts an effect from scratch.
#include <array>
#include <string_view>

#include "core/singleton_behaviour.h"
#include "platform/content/fields.h"

namespace engine {
class ParticleSystem;
}

namespace Ravo::manager {

enum class TIMELINE_EFFECT : int { SNOW = 0, BEAM = 1, APPEARANCE = 2, GATE = 3 };

}  // namespace Ravo::manager

template <>
struct engine::EnumNames<Ravo::manager::TIMELINE_EFFECT> {
  static constexpr std::array<std::string_view, 4> names{"SNOW", "BEAM", "APPEARANCE", "GATE"};
};

namespace Ravo::manager {

class SorviaTimelineEffectManager : public SingletonBehaviour<SorviaTimelineEffectManager> {
 public:
  // Every effect in declaration order.
  void PauseAllEffect(bool isStop);
  void ResumeAllEffect();
  // isStop false freezes the particles where they are; true stops, rewinds and switches the
  // effect's object off, so it disappears at once and starts from 0 when a timeline brings it back.
  void PauseEffect(TIMELINE_EFFECT eff, bool isStop);
  // Plays the effect only if its object is active: a stopped effect stays off.
  void ResumeEffect(TIMELINE_EFFECT eff);

  static void DescribeFields(engine::Fields<SorviaTimelineEffectManager>& f);

  engine::Ref<engine::ParticleSystem> snowEffect;
  engine::Ref<engine::ParticleSystem> beamEffect;
  engine::Ref<engine::ParticleSystem> appearanceEffect;
  engine::Ref<engine::ParticleSystem> gateEffect;

 private:
  // Null for a value outside the enumeration or an unset field.
  engine::ParticleSystem* Effect(TIMELINE_EFFECT eff) const;
};

}  // namespace Ravo::manager
