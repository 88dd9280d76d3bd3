#include "platform/physics/collider.h"

#include "platform/physics/physics_world.h"

namespace engine {

void Collider::OnEnable() { PhysicsWorld::Of(GetEngine()).Add(*this); }

void Collider::OnDisable() { PhysicsWorld::Of(GetEngine()).Remove(*this); }

}  // namespace engine
