#pragma once
// The side test shared by the portal and the other world's walls: a point is inside the other
// world when, in the local frame of the testing object, its y lies below this offset. The local y
// axis points from the other world out into the room; the offset moves the plane towards the room.
#include <glm/vec3.hpp>

#include "platform/object/transform.h"

namespace Ravo::manager {

inline constexpr float kPortalPlaneOffset = 0.05f;

inline bool IsInsideOtherWorld(const engine::Transform& plane, const glm::vec3& worldPoint) {
  return plane.InverseTransformPoint(worldPoint).y < kPortalPlaneOffset;
}

}  // namespace Ravo::manager
