#pragma once
#include "platform/physics/collider.h"

namespace engine {

class BoxCollider : public Collider {
 public:
  glm::vec3 size{1};  // full edge lengths in the object's local space

  WorldShape ComputeWorldShape() const override;
  static void DescribeFields(Fields<BoxCollider>& f);

 protected:
  bool ShapeFieldsChanged() const override;

 private:
  mutable glm::vec3 shapeSize_{};
};

}  // namespace engine
