#pragma once
// The AR session rig's camera: every frame, right after the service's Tick, it puts the camera on the
// device camera's pose and gives it the device camera's vertical field of view, so the placed world
// lines up with the camera image. It drives the camera on its own object, or, when its object has
// none, the scene's main camera (the rig is made at run time and the scene keeps its own camera).
#include "platform/ar/ar_bridge.h"
#include "platform/object/component.h"

namespace engine {
class Camera;
template <class C>
class Fields;
}  // namespace engine

namespace engine::ar {

class ArCamera final : public Component, public ArFollower {
 public:
  void FollowArService(ArService& service) override;

  static void DescribeFields(Fields<ArCamera>&) {}

 protected:
  // Follows at once as well, so the frame the rig appears in already sees the device's view.
  void OnCreate() override;
  void OnDestroy() override;

 private:
  Camera* Target() const;
};

}  // namespace engine::ar
