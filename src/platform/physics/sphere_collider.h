#pragma once
#include "platform/physics/collider.h"

namespace engine {

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;  // scaled by the largest axis of the object's world scale

  WorldShape ComputeWorldShape() const override;
  static void DescribeFields(Fields<SphereCollider>& f);

 protected:
  bool ShapeFieldsChanged() const override;

 private:
  mutable float shapeRadius_{};
};

}  // namespace engine
