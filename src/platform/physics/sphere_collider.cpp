/*
 * Builds a world-space sphere from the radius and the object's pose, and detects radius edits by
 * comparing with the value seen at the previous check.
 */
#include "platform/physics/sphere_collider.h"

#include <algorithm>
#include <glm/common.hpp>

#include "platform/content/fields.h"

namespace engine {

WorldShape SphereCollider::ComputeWorldShape() const {
  const WorldPose pose = PoseThrough(GetTransform(), center, false);
  const glm::vec3 s = glm::abs(pose.scale);
  WorldShape shape;
  shape.kind = ShapeKind::Sphere;
  shape.center = pose.point;
  shape.radius = radius * std::max({s.x, s.y, s.z});
  return shape;
}

// The comparison also records the current radius, so a second call without an edit in between
// answers false.
bool SphereCollider::ShapeFieldsChanged() const {
  const bool changed = shapeRadius_ != radius;
  shapeRadius_ = radius;
  return changed;
}

void SphereCollider::DescribeFields(Fields<SphereCollider>& f) {
  DescribeColliderFields(f);
  f.Add("radius", &SphereCollider::radius);
}

}  // namespace engine
