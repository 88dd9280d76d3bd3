#include "platform/physics/collider.h"

#include "platform/object/object.h"
#include "platform/object/transform.h"
#include "platform/physics/physics_world.h"

namespace engine {

// Whether no transform from this collider's up to the root changed after `stamp`.
bool Collider::ChainUnchangedSince(const Transform& t, std::uint64_t stamp, ChainMemo* memo) {
  if (t.ChangeStamp() > stamp) return false;
  Object* parentObject = t.Parent().Get();
  const Transform* parent = parentObject ? &parentObject->GetTransform() : nullptr;
  if (memo && parent && memo->parent == parent && memo->stamp == stamp) return true;
  for (const Transform* x = parent; x;) {
    if (x->ChangeStamp() > stamp) return false;
    Object* o = x->Parent().Get();
    x = o ? &o->GetTransform() : nullptr;
  }
  if (memo) *memo = {parent, stamp};
  return true;
}

const WorldShape& Collider::Shape(ChainMemo* memo) const {
  const bool fieldsChanged = ShapeFieldsChanged() || shapeCenter_ != center;
  const std::uint64_t now = Transform::LastChangeStamp();
  // Nothing moved anywhere, or nothing on the way up: the kept shape holds.
  if (!fieldsChanged && shapeStamp_ != 0 &&
      (shapeStamp_ == now || ChainUnchangedSince(GetTransform(), shapeStamp_, memo))) {
    shapeStamp_ = now;
    return shape_;
  }
  shapeCenter_ = center;
  shape_ = ComputeWorldShape();
  shape_.ComputeBounds();
  shapeStamp_ = now;
  return shape_;
}

void Collider::OnEnable() {
  PhysicsWorld::Of(GetEngine()).Add(*this);
}

void Collider::OnDisable() {
  PhysicsWorld::Of(GetEngine()).Remove(*this);
}

}  // namespace engine
