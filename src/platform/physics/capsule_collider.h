#pragma once
#include <array>
#include <string_view>

#include "platform/physics/collider.h"

namespace engine {

enum class CapsuleDirection { X, Y, Z };

template <class E>
struct EnumNames;
template <>
struct EnumNames<CapsuleDirection> {
  static constexpr std::array<std::string_view, 3> names{"X", "Y", "Z"};
};

class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;  // scaled by the larger of the two axes across the capsule
  float height = 2.0f;  // end to end, caps included; scaled by the axis along it
  CapsuleDirection direction = CapsuleDirection::Y;

  WorldShape ComputeWorldShape() const override;
  static void DescribeFields(Fields<CapsuleCollider>& f);

 protected:
  bool ShapeFieldsChanged() const override;

 private:
  mutable float shapeRadius_{};
  mutable float shapeHeight_{};
  mutable CapsuleDirection shapeDirection_{};
};

}  // namespace engine
