#pragma once
// A small particle burst under every finger that goes down, drawn in the UI layer above the camera
// image. The bursts come from a fixed pool: a tap finds the first member that is not playing, or
// gets none. Quiet while the character performs (states 5 to 7). Persistent, so the title and the
// AR scenes share it.
#include <vector>

#include "core/singleton_behaviour.h"
#include "platform/content/fields.h"

namespace engine {
class ParticleSystem;
class UiRect;
}  // namespace engine

namespace Ravo::manager {

class TapEffectManager : public SingletonBehaviour<TapEffectManager> {
 public:
  bool IsShowEffect() const;
  // Photo capture keeps the bursts out of the picture with these.
  void StopAllParticle();
  void ShowAllParticles();

  static void DescribeFields(engine::Fields<TapEffectManager>& f);

  engine::TemplateRef tapEffectTemplate;
  engine::Ref<engine::UiRect> CanvasRect;
  int particleCount = 1;
  std::vector<engine::Ref<engine::ParticleSystem>> particles;
  std::vector<engine::Ref<engine::UiRect>> particleRect;

 protected:
  void OnCreate() override;
  void OnFirstFrame() override;

 private:
  void TapStep();
  void SetPoolActive(bool active);
};

}  // namespace Ravo::manager
