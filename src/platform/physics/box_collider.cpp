/*
 * Turns the box's centre and size into an oriented world box, and reports size edits so that the
 * collider base rebuilds its kept shape.
 */
#include "platform/physics/box_collider.h"

#include <glm/common.hpp>

#include "platform/content/fields.h"

namespace engine {

WorldShape BoxCollider::ComputeWorldShape() const {
  const WorldPose pose = PoseThrough(GetTransform(), center);
  WorldShape shape;
  shape.kind = ShapeKind::Box;
  shape.center = pose.point;
  shape.rotation = pose.rotation;
  // The absolute value keeps mirrored scales from giving negative extents: size (2, 4, 1) at scale
  // (-1, 1, 3) gives (1, 2, 1.5).
  shape.halfExtents = glm::abs(size * pose.scale) * 0.5f;
  return shape;
}

bool BoxCollider::ShapeFieldsChanged() const {
  const bool changed = shapeSize_ != size;
  shapeSize_ = size;
  return changed;
}

void BoxCollider::DescribeFields(Fields<BoxCollider>& f) {
  DescribeColliderFields(f);
  f.Add("size", &BoxCollider::size);
}

}  // namespace engine
