#include "ar/pinch_manager.h"

#include <glm/geometric.hpp>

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
  const float distance = glm::distance(touches[0].position, touches[1].position);
  const std::optional<float> previous = previous_;
  previous_ = distance;
  if (previous) onPinch.OnNext(distance - *previous);
}

}  // namespace Ravo::manager
