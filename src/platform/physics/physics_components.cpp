/*
 * Registers the collider shapes and the rigid body by type alone with the registry passed in; a
 * further physics component would need its own call here.
 */
#include "platform/physics/physics_components.h"

#include "platform/content/component_registry.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"

namespace engine {

void RegisterPhysicsComponents(ComponentRegistry& registry) {
  registry.Register<SphereCollider>();
  registry.Register<BoxCollider>();
  registry.Register<CapsuleCollider>();
  registry.Register<Rigidbody>();
}

}  // namespace engine
