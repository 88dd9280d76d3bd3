#pragma once
// Small geometry for the simulated AR service. World space is left-handed, y-up: x right, y up,
// z forward; a rotation turns local +z (forward) into the object's facing.
#include "platform/ar/ar_types.h"

#include <glm/mat4x4.hpp>

#include <span>

namespace sim {

struct Ray {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
};

// Rotation whose local +z is forward and whose local +y leans toward up. Falls back to another up
// when forward is (nearly) parallel to it.
glm::quat LookRotation(glm::vec3 forward, glm::vec3 up = {0.0f, 1.0f, 0.0f});

// Euler angles in degrees, applied about z, then x, then y (roll, pitch, yaw).
glm::quat EulerDegrees(glm::vec3 degrees);

glm::mat4 PoseMatrix(const engine::ar::Pose& pose);

// Even-odd rule; points on an edge may fall either way.
bool PointInPolygon(glm::vec2 point, std::span<const glm::vec2> polygon);
// True when the polygon is the four corners of its bounding box [lo, hi], each edge along an axis.
// PointInPolygon then holds exactly for lo <= point < hi on both axes.
bool IsAxisRectangle(std::span<const glm::vec2> polygon);
// Positive for counter-clockwise order in (x, y) reading of the points.
float SignedArea(std::span<const glm::vec2> polygon);

// Distance along the ray to the horizontal plane at height y, hit from above only; negative when
// there is no such hit.
float RayDownToHeight(const Ray& ray, float y);

}  // namespace sim
