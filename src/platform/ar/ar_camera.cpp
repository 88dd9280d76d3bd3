/*
 * Puts the service's camera pose and field of view on a scene camera, once at creation and then
 * each frame through the bridge.
 */
#include "platform/ar/ar_camera.h"

#include "platform/ar/ar_service.h"
#include "platform/loop/engine.h"
#include "platform/render/camera.h"

namespace engine::ar {

// Looked up on every update, so a change of main camera is picked up. Without a Camera of its own,
// this component moves the main camera's object, not the one it sits on.
Camera* ArCamera::Target() const {
  if (Camera* own = GetObject().GetComponent<Camera>()) return own;
  return Camera::Main();
}

void ArCamera::OnCreate() {
  if (ArBridge* bridge = ArBridge::Of(GetEngine())) {
    bridge->AddFollower(Handle());
    FollowArService(bridge->Service());
  }
}

void ArCamera::OnDestroy() {
  if (ArBridge* bridge = ArBridge::Of(GetEngine())) bridge->RemoveFollower(Handle());
}

void ArCamera::FollowArService(ArService& service) {
  Camera* camera = Target();
  if (!camera) return;
  const Pose pose = service.CameraPose();
  Transform& t = camera->GetTransform();
  t.SetPosition(pose.position);
  t.SetRotation(pose.rotation);
  camera->fieldOfView = service.CameraVerticalFovDegrees();
}

}  // namespace engine::ar
