#pragma once
// Ray casts against the current engine's colliders.
//   if (auto hit = Physics::Raycast(ray, 100.0f, MaskOf(kLayerARVelkin))) hit->collider->GetObject()...
#include <limits>
#include <optional>

#include "platform/object/layers.h"
#include "platform/physics/ray.h"
#include "platform/physics/raycast_hit.h"

namespace engine {

class Physics {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  // The nearest collider along the ray within maxDistance whose object's layer is in the mask; by
  // default every layer but "Ignore Raycast". A zero direction or no current engine hits nothing.
  static std::optional<RaycastHit> Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                           float maxDistance = kInfinity,
                                           LayerMask layerMask = kDefaultRaycastLayers,
                                           QueryTriggers triggers = QueryTriggers::Collide);
  static std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance = kInfinity,
                                           LayerMask layerMask = kDefaultRaycastLayers,
                                           QueryTriggers triggers = QueryTriggers::Collide) {
    return Raycast(ray.origin, ray.direction, maxDistance, layerMask, triggers);
  }
};

}  // namespace engine
