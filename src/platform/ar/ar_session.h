#pragma once
// The AR session rig's session component: one AR session per rig, as on a phone. Its creation
// starts the service's session with this configuration, its destruction (the scene going) stops
// it; the app changes plane finding later through the service itself. Android-style services read
// `planeFindingMode`, iOS-style ones `planeDetection`.
#include <array>
#include <string_view>

#include "platform/ar/arcore_service.h"
#include "platform/ar/arkit_service.h"
#include "platform/object/component.h"

namespace engine {
template <class C>
class Fields;
template <class E>
struct EnumNames;
template <>
struct EnumNames<ar::PlaneFindingMode> {
  static constexpr std::array<std::string_view, 2> names{"Disabled", "Horizontal"};
};
template <>
struct EnumNames<ar::PlaneDetection> {
  static constexpr std::array<std::string_view, 2> names{"None", "Horizontal"};
};
}  // namespace engine

namespace engine::ar {

class ArSession final : public Component {
 public:
  PlaneFindingMode planeFindingMode = PlaneFindingMode::Horizontal;
  PlaneDetection planeDetection = PlaneDetection::Horizontal;

  static void DescribeFields(Fields<ArSession>& f);

 protected:
  void OnCreate() override;
  void OnDestroy() override;
};

}  // namespace engine::ar
