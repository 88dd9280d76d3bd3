#pragma once
namespace engine {

class ComponentRegistry;

// SphereCollider, BoxCollider, CapsuleCollider and Rigidbody, with their fields.
void RegisterPhysicsComponents(ComponentRegistry& registry);

}  // namespace engine
