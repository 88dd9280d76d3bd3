/*
 * Builds rotations and pose matrices, and tests flat polygons and downward rays. The functions
 * keep no state; a direction too short to use gives the identity rotation, and a ray that misses
 * its plane gives -1.
 */
#include "sim/ar/sim_math.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/trigonometric.hpp>

#include <cmath>

namespace sim {

glm::quat LookRotation(glm::vec3 forward, glm::vec3 up) {
  const float length = glm::length(forward);
  if (!(length > 1e-6f)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  const glm::vec3 f = forward / length;
  glm::vec3 right = glm::cross(up, f);
  // A forward along up leaves no right vector, so -z and then +x stand in for up. Looking straight
  // up with the default up gives right = (1, 0, 0).
  if (glm::length(right) < 1e-4f) right = glm::cross(glm::vec3(0.0f, 0.0f, -1.0f), f);
  if (glm::length(right) < 1e-4f) right = glm::cross(glm::vec3(1.0f, 0.0f, 0.0f), f);
  right = glm::normalize(right);
  const glm::vec3 u = glm::cross(f, right);
  return glm::normalize(glm::quat_cast(glm::mat3(right, u, f)));
}

glm::quat EulerDegrees(glm::vec3 degrees) {
  const glm::vec3 r = glm::radians(degrees);
  const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1.0f, 0.0f, 0.0f));
  const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0.0f, 1.0f, 0.0f));
  const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0.0f, 0.0f, 1.0f));
  return glm::normalize(qy * qx * qz);
}

glm::mat4 PoseMatrix(const engine::ar::Pose& pose) {
  glm::mat4 m = glm::mat4_cast(pose.rotation);
  m[3] = glm::vec4(pose.position, 1.0f);
  return m;
}

bool PointInPolygon(glm::vec2 point, std::span<const glm::vec2> polygon) {
  bool inside = false;
  const size_t n = polygon.size();
  // j trails i by one, so the closing edge from last to first is included; an empty polygon skips
  // the loop.
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const glm::vec2 a = polygon[i];
    const glm::vec2 b = polygon[j];
    // Counting one end of an edge but not the other makes a shared vertex count once, and it rules
    // out a.y == b.y in the division.
    if ((a.y > point.y) != (b.y > point.y)) {
      const float x = a.x + (point.y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (point.x < x) inside = !inside;
    }
  }
  return inside;
}

bool IsAxisRectangle(std::span<const glm::vec2> polygon) {
  if (polygon.size() != 4) return false;
  glm::vec2 lo = polygon[0], hi = polygon[0];
  for (glm::vec2 p : polygon) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  if (!(lo.x < hi.x) || !(lo.y < hi.y)) return false;
  for (size_t i = 0; i < 4; ++i) {
    const glm::vec2 a = polygon[i], b = polygon[(i + 1) % 4];
    if ((a.x != lo.x && a.x != hi.x) || (a.y != lo.y && a.y != hi.y)) return false;  // not a corner
    if ((a.x == b.x) == (a.y == b.y)) return false;  // the same corner again, or a diagonal
  }
  return true;
}

float SignedArea(std::span<const glm::vec2> polygon) {
  float twice = 0.0f;
  const size_t n = polygon.size();
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    // Shoelace sum: the unit square (0,0), (1,0), (1,1), (0,1) adds up to 2, so the area is 1;
    // reversed order gives -1.
    twice += polygon[j].x * polygon[i].y - polygon[i].x * polygon[j].y;
  }
  return 0.5f * twice;
}

float RayDownToHeight(const Ray& ray, float y) {
  // An origin on the plane is a miss as well. From height 1.5 with a direction y of -0.6, height 0
  // is 2.5 away.
  if (!(ray.direction.y < 0.0f) || !(ray.origin.y > y)) return -1.0f;
  return (y - ray.origin.y) / ray.direction.y;
}

}  // namespace sim
