#pragma once
// How a marker world follows its picture's rotation: only in steps whose Euler-angle distance from
// the rotation last applied is at least kMarkerRotationThreshold (degrees), so tracking jitter does
// not shake it.
#include <glm/gtc/quaternion.hpp>

namespace engine {
class Transform;
}

namespace Ravo::utility {

inline constexpr float kMarkerRotationThreshold = 0.03f;

// Applies `rotation` to the world when it is far enough from `lastApplied`, which then becomes the
// world's rotation. Returns whether it was applied.
bool FollowMarkerRotation(engine::Transform& world, const glm::quat& rotation, glm::quat& lastApplied);

}  // namespace Ravo::utility
