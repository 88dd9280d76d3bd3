#pragma once
// Elvarn blinks now and then while an idle timeline plays: every few seconds (a seeded, repeatable
// interval) his eyes close and open again over a fifth of a second. The weight is code's share of
// the face's "eyes closed" shape, on top of whatever the animation does with it.
#include <cstdint>

#include "platform/content/fields.h"
#include "platform/object/component.h"

namespace engine {
class SkinnedMeshRenderer;
class TimelinePlayer;
}  // namespace engine

namespace Ravo::elvarn {

class ElvarnBlink : public engine::Component {
 public:
  static constexpr float kCloseSeconds = 0.07f, kShutSeconds = 0.05f, kOpenSeconds = 0.1f;
  static constexpr float kMinInterval = 2.0f, kMaxInterval = 4.5f;

  engine::Ref<engine::SkinnedMeshRenderer> faceRenderer;
  engine::Ref<engine::TimelinePlayer> timeline;  // the character's player
  int eyesClosedIndex = 1;
  std::uint32_t seed = 7;

  // 0..100 at `sinceStart` seconds into a blink.
  static float BlinkWeight(float sinceStart);

  static void DescribeFields(engine::Fields<ElvarnBlink>& f);

 protected:
  void OnCreate() override;
  void OnUpdate() override;

 private:
  bool Idle() const;
  float NextInterval();

  std::uint32_t state_ = 0;
  double nextBlink_ = -1;  // engine seconds; -1: not scheduled
  bool wrote_ = false;
};

}  // namespace Ravo::elvarn
