/*
 * Turns a pose, a vertical field of view and a screen size into rays, screen positions and a view
 * frustum. ViewportRay, WorldToScreen and MakeFrustum each derive the same half-height ty and
 * half-width tx at distance 1, so a change to one must be made in all three.
 */
#include "sim/ar/sim_camera.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <cmath>

namespace sim {

bool Frustum::Contains(glm::vec3 p) const {
  for (const glm::vec4& plane : planes) {
    if (plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w < 0.0f) return false;
  }
  return true;
}

void SimCamera::LookAt(glm::vec3 position, glm::vec3 target) {
  pose.position = position;
  pose.rotation = LookRotation(target - position);
}

glm::vec3 SimCamera::Forward() const { return pose.rotation * glm::vec3(0.0f, 0.0f, 1.0f); }
glm::vec3 SimCamera::Right() const { return pose.rotation * glm::vec3(1.0f, 0.0f, 0.0f); }
glm::vec3 SimCamera::Up() const { return pose.rotation * glm::vec3(0.0f, 1.0f, 0.0f); }

float SimCamera::Aspect() const {
  // A screen without height counts as square instead of dividing by zero; 1080 by 1920 gives
  // 0.5625.
  return screenSize.y > 0 ? static_cast<float>(screenSize.x) / static_cast<float>(screenSize.y) : 1.0f;
}

Ray SimCamera::ScreenRay(glm::vec2 pixel) const {
  const glm::vec2 size = glm::max(glm::vec2(screenSize), glm::vec2(1.0f));
  return ViewportRay(glm::dvec2(pixel.x / size.x, pixel.y / size.y));
}

Ray SimCamera::ViewportRay(glm::dvec2 normalized) const {
  const float ty = std::tan(glm::radians(verticalFovDegrees) * 0.5f);
  const float tx = ty * Aspect();
  // Maps 0..1 to -1..1, so 0.5 looks straight ahead. With a 60 degree view ty is about 0.577.
  const glm::vec3 local(static_cast<float>(normalized.x * 2.0 - 1.0) * tx,
                        static_cast<float>(normalized.y * 2.0 - 1.0) * ty, 1.0f);
  return Ray{pose.position, glm::normalize(pose.rotation * local)};
}

bool SimCamera::WorldToScreen(glm::vec3 world, glm::vec2& pixel) const {
  const glm::vec3 local = glm::inverse(pose.rotation) * (world - pose.position);
  // Written as a negation so that NaN is rejected too. On false, pixel is left as it was; true
  // does not mean the point is within the screen.
  if (!(local.z > 1e-6f)) return false;
  const float ty = std::tan(glm::radians(verticalFovDegrees) * 0.5f);
  const float tx = ty * Aspect();
  pixel.x = (local.x / (local.z * tx) * 0.5f + 0.5f) * static_cast<float>(screenSize.x);
  pixel.y = (local.y / (local.z * ty) * 0.5f + 0.5f) * static_cast<float>(screenSize.y);
  return true;
}

Frustum SimCamera::MakeFrustum(float nearDistance, float farDistance) const {
  const float ty = std::tan(glm::radians(verticalFovDegrees) * 0.5f);
  const float tx = ty * Aspect();
  const glm::vec3 p = pose.position;
  auto plane = [&](glm::vec3 localNormal, float offset) {
    // Unit length matters: Classify compares plane distances with a radius.
    const glm::vec3 n = glm::normalize(pose.rotation * localNormal);
    return glm::vec4(n, -glm::dot(n, p) + offset);
  };
  Frustum f;
  f.planes[0] = plane({0.0f, 0.0f, 1.0f}, -nearDistance);
  f.planes[1] = plane({0.0f, 0.0f, -1.0f}, farDistance);
  // The side planes pass through the camera, hence no offset: x + tx * z >= 0 is the same as x >=
  // -tx * z, the left edge at depth z.
  f.planes[2] = plane({1.0f, 0.0f, tx}, 0.0f);
  f.planes[3] = plane({-1.0f, 0.0f, tx}, 0.0f);
  f.planes[4] = plane({0.0f, 1.0f, ty}, 0.0f);
  f.planes[5] = plane({0.0f, -1.0f, ty}, 0.0f);
  return f;
}

bool SimCamera::InView(glm::vec3 point, float maxDistance) const {
  return MakeFrustum(0.01f, maxDistance).Contains(point);
}

}  // namespace sim
