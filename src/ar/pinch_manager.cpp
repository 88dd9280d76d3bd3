/*
 * Compares the first two touches of each update with the distance stored for the same pair of
 * fingers.
 */
#include "ar/pinch_manager.h"

#include <glm/geometric.hpp>

#include <algorithm>

#include "platform/loop/streams.h"

namespace Ravo::manager {

void PinchManager::OnFirstFrame() {
  Own(engine::EveryUpdate().Subscribe([this](long long) { Measure(); }));
}

void PinchManager::Measure() {
  const auto& touches = GetEngine().GetInput().touches;
  if (touches.size() < 2) {
    previous_.reset();
    return;
  }
  const engine::Touch& a = touches[0];
  const engine::Touch& b = touches[1];
  // Sorted, so the same two fingers reported in the other order still count as the same pair.
  const std::pair<int, int> fingers = std::minmax(a.fingerId, b.fingerId);
  const bool justTouched = a.phase == engine::TouchPhase::Began || b.phase == engine::TouchPhase::Began;
  // Without a previous distance this frame only stores its own as the new starting point.
  if (fingers != fingers_ || justTouched) previous_.reset();
  fingers_ = fingers;
  const float distance = glm::distance(a.position, b.position);
  const std::optional<float> previous = previous_;
  previous_ = distance;
  // Going from 200 to 230 pixels publishes 30, and back to 200 publishes -30.
  if (previous) onPinch.OnNext(distance - *previous);
}

}  // namespace Ravo::manager
