#pragma once
// The phone's camera as the simulated AR service sees it: a pose, a vertical field of view and
// the screen in pixels. The simulator moves it; the service reads it every frame.
#include "sim/ar/sim_math.h"

#include <array>

namespace sim {

struct Frustum {
  // Inward normals: a point p is inside a plane when dot(normal, p) + d >= 0. Order: near, far,
  // left, right, bottom, top.
  std::array<glm::vec4, 6> planes;

  bool Contains(glm::vec3 p) const;
  // -1 outside, 0 crossing, 1 inside. Inline and branch-free: it runs for every cell near the view.
  int Classify(glm::vec3 centre, float radius) const {
    float nearest = planes[0].x * centre.x + planes[0].y * centre.y + planes[0].z * centre.z + planes[0].w;
    for (int i = 1; i < 6; ++i) {
      const float d = planes[i].x * centre.x + planes[i].y * centre.y + planes[i].z * centre.z + planes[i].w;
      nearest = d < nearest ? d : nearest;
    }
    return nearest < -radius ? -1 : (nearest < radius ? 0 : 1);
  }
};

struct SimCamera {
  engine::ar::Pose pose;
  float verticalFovDegrees = 60.0f;
  glm::ivec2 screenSize{1080, 1920};  // portrait, like the phone held upright

  void LookAt(glm::vec3 position, glm::vec3 target);

  glm::vec3 Forward() const;
  glm::vec3 Right() const;
  glm::vec3 Up() const;
  float Aspect() const;  // width / height

  // Screen pixels from the bottom-left corner; (w/2, h/2) is the centre of the view.
  Ray ScreenRay(glm::vec2 pixel) const;
  // 0..1 from the bottom-left corner.
  Ray ViewportRay(glm::dvec2 normalized) const;
  // Where a world point lands on the screen, and whether it is in front of the camera.
  bool WorldToScreen(glm::vec3 world, glm::vec2& pixel) const;

  Frustum MakeFrustum(float nearDistance, float farDistance) const;
  bool InView(glm::vec3 point, float maxDistance) const;
  // The same pose, field of view and screen: everything that decides what the camera sees.
  bool SameView(const SimCamera& other) const {
    return pose.position == other.pose.position && pose.rotation == other.pose.rotation &&
           verticalFovDegrees == other.verticalFovDegrees && screenSize == other.screenSize;
  }
};

}  // namespace sim
