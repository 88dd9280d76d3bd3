/*
 * Drives one blend shape of the face through timed blinks while an idle timeline plays. OnUpdate
 * schedules the next blink from a seeded generator, writes the weight for the time since its start
 * and schedules again when it is over. Outside idle it drops the schedule and leaves the shape
 * alone.
 */
#include "character/elvarn_blink.h"

#include <algorithm>
#include <string_view>

#include "platform/loop/engine.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/timeline/timeline_asset.h"
#include "platform/timeline/timeline_player.h"

namespace Ravo::elvarn {

void ElvarnBlink::DescribeFields(engine::Fields<ElvarnBlink>& f) {
  f.Add("faceRenderer", &ElvarnBlink::faceRenderer)
      .Add("timeline", &ElvarnBlink::timeline)
      .Add("eyesClosedIndex", &ElvarnBlink::eyesClosedIndex)
      .Add("seed", &ElvarnBlink::seed);
}

// Three phases: linear closing, shut, linear opening. At 0.035 s the weight is 50, at 0.1 s it is
// 100, at 0.17 s it is 50 again, and from 0.22 s on it is 0.
float ElvarnBlink::BlinkWeight(float t) {
  const float max = engine::SkinnedMeshRenderer::kMaxBlendShapeWeight;
  if (t <= 0) return 0;
  if (t < kCloseSeconds) return max * t / kCloseSeconds;
  t -= kCloseSeconds;
  if (t < kShutSeconds) return max;
  t -= kShutSeconds;
  if (t < kOpenSeconds) return max * (1 - t / kOpenSeconds);
  return 0;
}

// A zero state would stay zero through every shift and xor, so a seed of 0 becomes 1.
void ElvarnBlink::OnCreate() { state_ = seed ? seed : 1; }

float ElvarnBlink::NextInterval() {
  // xorshift32: the same blinks on every run and every machine.
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  // The remainder is 0 to 9999, so the wait runs from 2 s to just under 4.5 s; 5000 gives 3.25 s.
  return kMinInterval + (kMaxInterval - kMinInterval) * static_cast<float>(state_ % 10000) / 10000.0f;
}

bool ElvarnBlink::Idle() const {
  const engine::TimelinePlayer* player = timeline.Get();
  if (!player || !player->IsPlaying()) return false;
  auto asset = player->Asset();
  return asset && std::string_view(asset->Name()).find("TIMELINE/Idle") == 0;
}

void ElvarnBlink::OnUpdate() {
  engine::SkinnedMeshRenderer* face = faceRenderer.Get();
  if (!face) return;
  const double now = GetEngine().GetTime().Seconds();
  if (!Idle()) {
    nextBlink_ = -1;
    // Opens the eyes once if a blink wrote the shape, then writes no more until the next blink.
    if (wrote_) face->SetBlendShapeWeight(eyesClosedIndex, 0);
    wrote_ = false;
    return;
  }
  if (nextBlink_ < 0) nextBlink_ = now + NextInterval();
  const float since = static_cast<float>(now - nextBlink_);
  if (since < 0) return;
  face->SetBlendShapeWeight(eyesClosedIndex, BlinkWeight(since));
  wrote_ = true;
  // Tested after the write, so the last weight written for a blink is 0.
  if (since >= kCloseSeconds + kShutSeconds + kOpenSeconds) nextBlink_ = now + NextInterval();
}

}  // namespace Ravo::elvarn
