/*
 * Filters a marker's rotation against the last one applied.
 */
#include "ar/marker_follow.h"

#include <glm/geometric.hpp>

#include "platform/object/transform.h"

namespace Ravo::utility {

bool FollowMarkerRotation(engine::Transform& world, const glm::quat& rotation, glm::quat& lastApplied) {
  const glm::vec3 euler = engine::EulerFromQuat(rotation);
  // Small steps add up, since lastApplied is unchanged by a skip: a drift of 0.02 is skipped, 0.04
  // is applied.
  if (glm::length(euler - engine::EulerFromQuat(lastApplied)) < kMarkerRotationThreshold) return false;
  world.SetEulerAngles(euler);
  lastApplied = world.Rotation();
  return true;
}

}  // namespace Ravo::utility
