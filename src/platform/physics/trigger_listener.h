#pragma once
// Implemented by components that react to the trigger volumes of their own object:
//   class PortalManager : public engine::Component, public engine::TriggerListener { ... };
// Calls arrive in the physics phase, only while the component is active and enabled.
namespace engine {

class Collider;

class TriggerListener {
 public:
  virtual ~TriggerListener() = default;
  // On every physics step while one of this object's colliders and `other` overlap.
  virtual void OnTriggerStay(Collider& other) {}
  // Once, when they stop overlapping or one of them is disabled, deactivated or destroyed.
  virtual void OnTriggerExit(Collider& other) {}
};

}  // namespace engine
