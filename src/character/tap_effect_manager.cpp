/*
 * The first frame builds a pool of template copies under the canvas and opens a stream that runs
 * TapStep on every update with a finger down. The lists particles and particleRect run in
 * parallel: one index must name the same copy in both. A tap moves a free member to the finger and
 * plays it, and the member is free again once its burst has ended.
 */
#include "character/tap_effect_manager.h"

#include "core/sorvia_state_manager.h"
#include "platform/loop/streams.h"
#include "platform/render/particle_system.h"
#include "platform/ui/ui_rect.h"

namespace Ravo::manager {

void TapEffectManager::DescribeFields(engine::Fields<TapEffectManager>& f) {
  f.Add("tapEffectTemplate", &TapEffectManager::tapEffectTemplate)
      .Add("CanvasRect", &TapEffectManager::CanvasRect)
      .Add("particleCount", &TapEffectManager::particleCount);
}

void TapEffectManager::OnCreate() {
  // A duplicate is already being destroyed at this point, so it must not be made persistent.
  if (!CheckInstance()) return;
  GetEngine().DontDestroyOnLoad(GetObjectHandle());
}

void TapEffectManager::OnFirstFrame() {
  if (particleCount == 0) {
    engine::Log::Warning("particleCountが０");
    return;
  }
  engine::UiRect& canvas = Require(CanvasRect, "CanvasRect");
  for (int i = 0; i < particleCount; ++i) {
    engine::ObjectHandle copy = GetEngine().Instantiate(tapEffectTemplate.name, canvas.GetObjectHandle());
    engine::Object* o = copy.Get();
    if (!o) continue;  // the engine has logged why
    // Both lists grow together even if a copy lacks one of the two parts. The indices stay
    // aligned, and TapStep skips the incomplete member.
    particles.emplace_back(o->GetComponentInChildren<engine::ParticleSystem>(true));
    particleRect.emplace_back(engine::UiRect::Of(*o));
  }
  Own(engine::EveryUpdate()
          .Where([this](long long) { return GetEngine().GetInput().TouchCount() > 0; })
          .Subscribe([this](long long) { TapStep(); }));
}

bool TapEffectManager::IsShowEffect() const {
  // Slot() neither searches nor warns, which matters for a check made on every touched update.
  // Without a state manager the bursts are shown.
  const SorviaStateManager* states = SorviaStateManager::Slot();
  return !states || !IsMotionState(states->SorviaState);
}

void TapEffectManager::TapStep() {
  if (!IsShowEffect()) return;
  const engine::Touch& touch = GetEngine().GetInput().touches.front();
  // Began marks the update in which the finger lands, so a held or dragged finger gives one burst,
  // not one per update.
  if (touch.phase != engine::TouchPhase::Began) return;
  for (size_t i = 0; i < particles.size(); ++i) {
    engine::ParticleSystem* burst = particles[i].Get();
    engine::UiRect* rect = particleRect[i].Get();
    if (!burst || !rect || burst->IsPlaying()) continue;
    const engine::ScreenInfo& screen = GetEngine().Screen();
    const glm::vec2 canvasSize = Require(CanvasRect, "CanvasRect").Size();
    // Halves by integer division, as the screen's pixel grid has them.
    const float w = static_cast<float>(screen.width), h = static_cast<float>(screen.height);
    // Turns screen pixels into an offset from the screen's middle in canvas units. On a 1080 by
    // 1920 screen with a 540 by 960 canvas, a touch at (810, 480) gives (270 / 1080 * 540, -480 /
    // 1920 * 960), that is (135, -240).
    rect->SetAnchoredPosition(
        {(touch.position.x - static_cast<float>(screen.width / 2)) / w * canvasSize.x,
         (touch.position.y - static_cast<float>(screen.height / 2)) / h * canvasSize.y});
    // A member switched off for a photo stays quiet (and free) until it is shown again.
    if (burst->IsActiveAndEnabled()) burst->Play();
    return;
  }
}

void TapEffectManager::StopAllParticle() {
  SetPoolActive(false);
}
void TapEffectManager::ShowAllParticles() {
  SetPoolActive(true);
}

void TapEffectManager::SetPoolActive(bool active) {
  for (auto& burst : particles)
    if (burst) burst->GetObject().SetActive(active);
}

}  // namespace Ravo::manager
