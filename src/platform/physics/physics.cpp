/*
 * Forwards static ray casts to the physics world of the current engine, so callers need no engine
 * reference; with no current engine, the answer is empty.
 */
#include "platform/physics/physics.h"

#include "platform/loop/engine.h"
#include "platform/physics/physics_world.h"

namespace engine {

std::optional<RaycastHit> Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                           float maxDistance, LayerMask layerMask, QueryTriggers triggers) {
  Engine* e = Engine::Current();
  if (!e) return std::nullopt;
  return PhysicsWorld::Of(*e).Raycast(Ray{origin, direction}, maxDistance, layerMask, triggers);
}

}  // namespace engine
