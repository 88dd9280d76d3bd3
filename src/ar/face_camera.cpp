/*
 * Turns an object toward the main camera about the vertical axis only.
 */
#include "ar/face_camera.h"

#include "platform/object/transform.h"
#include "platform/render/camera.h"

namespace Ravo::utility {

void FaceCamera(engine::Transform& t) {
  engine::Camera* camera = engine::Camera::Main();
  if (!camera) return;
  t.LookAt(camera->GetTransform().Position());
  // Drops pitch and roll: a turn of (30, 120, 0) becomes (0, 120, 0).
  t.SetEulerAngles({0.0f, t.EulerAngles().y, 0.0f});
}

}  // namespace Ravo::utility
