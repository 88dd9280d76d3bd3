/*
 * Turns the capsule's radius, height and axis into a world segment with a radius around it. Edits
 * to those three fields are detected by comparison with remembered copies.
 */
#include "platform/physics/capsule_collider.h"

#include <algorithm>
#include <glm/common.hpp>

#include "platform/content/fields.h"

namespace engine {

WorldShape CapsuleCollider::ComputeWorldShape() const {
  const WorldPose pose = PoseThrough(GetTransform(), center);
  const glm::vec3 s = glm::abs(pose.scale);
  const int along = static_cast<int>(direction);
  // Wraps around to the two other axes: direction Y is 1, which gives 2 and 0.
  const int across1 = (along + 1) % 3, across2 = (along + 2) % 3;
  WorldShape shape;
  shape.kind = ShapeKind::Capsule;
  shape.center = pose.point;
  shape.rotation = pose.rotation;
  shape.radius = std::abs(radius) * std::max(s[across1], s[across2]);
  // A capsule shorter than its diameter is a sphere.
  const float half = std::max(0.0f, std::abs(height) * s[along] * 0.5f - shape.radius);
  glm::vec3 axis(0);
  axis[along] = 1;
  // The segment joins the cap centres. Height 2 and radius 0.5 at unit scale give a half length of
  // 0.5; height 0.8 would give -0.1, is held at 0, and both ends meet at the centre.
  const glm::vec3 offset = pose.rotation * axis * half;
  shape.a = pose.point - offset;
  shape.b = pose.point + offset;
  return shape;
}

bool CapsuleCollider::ShapeFieldsChanged() const {
  const bool changed = shapeRadius_ != radius || shapeHeight_ != height || shapeDirection_ != direction;
  shapeRadius_ = radius;
  shapeHeight_ = height;
  shapeDirection_ = direction;
  return changed;
}

void CapsuleCollider::DescribeFields(Fields<CapsuleCollider>& f) {
  DescribeColliderFields(f);
  f.Add("radius", &CapsuleCollider::radius)
      .Add("height", &CapsuleCollider::height)
      .Add("direction", &CapsuleCollider::direction);
}

}  // namespace engine
