#pragma once
// The base of the collider shapes. An enabled collider on an active object takes part in ray casts
// and trigger volumes at once; it leaves them when it is disabled, deactivated or destroyed.
//
// Trigger events for a collider come two ways: components of its object that implement
// TriggerListener are called, and its own streams (TriggerStays(), TriggerExits()) publish the other
// collider, for components elsewhere that watch this volume.
#include <cstdint>
#include <glm/vec3.hpp>

#include "platform/object/component.h"
#include "platform/physics/world_shape.h"
#include "platform/rx/observable.h"
#include "platform/rx/subject.h"

namespace engine {

template <class C>
class Fields;

class Collider : public Component {
 public:
  bool isTrigger = false;
  glm::vec3 center{0};  // in the object's local space

  // The shape in world space, from the object's world transform, scale included, with its bounds.
  // Kept between calls: rebuilt when a transform on the way up or one of the shape's fields changed.
  const WorldShape& Shape() const { return Shape(nullptr); }
  // The same, always computed afresh (bounds left out).
  virtual WorldShape ComputeWorldShape() const = 0;

  // The other collider, on every physics step while the two overlap and once when they stop.
  // Subscribe while this collider exists; subscriptions end with it.
  Observable<Collider*> TriggerStays() const { return Observable<Collider*>::FromSubject(stays_); }
  Observable<Collider*> TriggerExits() const { return Observable<Collider*>::FromSubject(exits_); }

  // Registered in the physics world (enabled on an active object).
  bool InWorld() const { return worldIndex_ >= 0; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

  // Compares the derived shape's fields with those the kept shape was built from, remembering the
  // current ones; true when any changed.
  virtual bool ShapeFieldsChanged() const = 0;

  template <class C>
  static void DescribeColliderFields(Fields<C>& f);

 private:
  friend class PhysicsWorld;
  // One query's memory of a parent whose chain was found unchanged: neighbours share parents.
  struct ChainMemo {
    const Transform* parent = nullptr;
    std::uint64_t stamp = 0;
  };
  const WorldShape& Shape(ChainMemo* memo) const;
  static bool ChainUnchangedSince(const Transform& t, std::uint64_t stamp, ChainMemo* memo);
  Subject<Collider*> stays_;
  Subject<Collider*> exits_;
  int worldIndex_ = -1;
  mutable WorldShape shape_;
  mutable std::uint64_t shapeStamp_ = 0;  // 0: not built yet
  mutable glm::vec3 shapeCenter_{0};
  // The object of the collider's body as the physics world last found it, and the engine's
  // structure version then: a body only changes with that.
  mutable ObjectHandle body_;
  mutable std::uint64_t bodyVersion_ = ~std::uint64_t{0};
};

template <class C>
void Collider::DescribeColliderFields(Fields<C>& f) {
  f.Add("isTrigger", static_cast<bool C::*>(&Collider::isTrigger))
      .Add("center", static_cast<glm::vec3 C::*>(&Collider::center));
}

}  // namespace engine
