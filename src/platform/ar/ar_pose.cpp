/*
 * Splits a transform matrix into a position, from its fourth column, and a unit quaternion.
 */
#include "platform/ar/ar_pose.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine::ar {

Pose PoseFromMatrix(const glm::mat4& m) {
  Pose pose;
  pose.position = glm::vec3(m[3]);
  glm::mat3 r(m);
  for (int i = 0; i < 3; ++i) {
    const float len = glm::length(r[i]);
    // A column of length 2 is halved; a zero column is left alone, avoiding a division by zero.
    if (len > 0.0f) r[i] /= len;
  }
  pose.rotation = glm::normalize(glm::quat_cast(r));
  return pose;
}

}  // namespace engine::ar
