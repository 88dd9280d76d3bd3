/*
 * Copies the main camera's position and angles on every update from the first frame on, with roll
 * set to 0; without a main camera the listener stays put.
 */
#include "audio/listener_move.h"

#include "platform/loop/engine.h"
#include "platform/render/camera.h"

namespace Ravo::utility {

void ListenerMove::OnFirstFrame() {
  Own(GetEngine().EveryUpdate().Subscribe([this](long long) { Follow(); }));
}

void ListenerMove::Follow() {
  engine::Camera* camera = engine::Camera::Main();
  if (!camera) return;
  engine::Transform& cam = camera->GetTransform();
  GetTransform().SetPosition(cam.Position());
  const glm::vec3 e = cam.EulerAngles();
  GetTransform().SetEulerAngles({e.x, e.y, 0});
}

}  // namespace Ravo::utility
