#pragma once
#include <glm/vec3.hpp>

namespace engine {

class Collider;

// The nearest collider a ray met. `collider` is valid for the call that produced the hit; keep a
// Ref<Collider> or an ObjectHandle to hold on to it.
struct RaycastHit {
  Collider* collider = nullptr;
  glm::vec3 point{0};
  glm::vec3 normal{0};
  float distance = 0;
};

// Whether ray casts see trigger volumes; like the engine default, they do unless asked not to.
enum class QueryTriggers { Collide, Ignore };

}  // namespace engine
