/*
 * Finds the main camera and converts between screen pixels and world space. Both conversions share
 * one lens model: a pixel maps to -1..1 coordinates, which are scaled by the tangent of half the
 * vertical field of view and, horizontally, by the aspect ratio. They use the object's world
 * position and rotation but not its scale, and must change together to remain inverses.
 */
#include "platform/render/camera.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "platform/content/fields.h"
#include "platform/loop/engine.h"

namespace engine {

namespace {

Camera* EnabledCameraOn(const Object& o) {
  for (const auto& c : o.Components())
    if (auto* camera = dynamic_cast<Camera*>(c.get()); camera && camera->IsActiveAndEnabled()) return camera;
  return nullptr;
}

}  // namespace

Camera* Camera::Main() {
  Engine* e = Engine::Current();
  if (!e) return nullptr;
  // Asked several times a frame: the last answer holds while it is still an enabled camera on an
  // active tagged object (its handle reads empty once it is destroyed). Handles are unique across
  // engines, so one from another engine never resolves here.
  thread_local ComponentHandle cached;
  // The cached camera is kept while it qualifies, even if another tagged camera is enabled later.
  if (auto* c = static_cast<Camera*>(cached.Get());
      c && c->IsActiveAndEnabled() && c->GetObject().CompareTag(kMainCameraTag))
    return c;
  Camera* found = nullptr;
  // The callback answers true only when the tagged object carries an enabled camera, and leaves
  // that camera in found.
  e->FirstObjectWithTag(kMainCameraTag, [&](const Object& o) { return (found = EnabledCameraOn(o)) != nullptr; });
  cached = found ? found->Handle() : ComponentHandle();
  return found;
}

float Camera::Aspect() const {
  const ScreenInfo& s = GetEngine().Screen();
  return s.height > 0 ? static_cast<float>(s.width) / static_cast<float>(s.height) : 1.0f;
}

Ray Camera::ScreenPointToRay(const glm::vec2& pixel) const {
  const ScreenInfo& s = GetEngine().Screen();
  // A screen without a size yet counts as one pixel, which keeps the divisions finite.
  const float w = s.width > 0 ? static_cast<float>(s.width) : 1.0f;
  const float h = s.height > 0 ? static_cast<float>(s.height) : 1.0f;
  const float ndcX = pixel.x / w * 2 - 1;
  const float ndcY = pixel.y / h * 2 - 1;
  const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
  // Depth is 1, so multiplying by nearClip below lands on the near plane; hit distances along this
  // ray therefore start there, not at the camera. At 60 degrees on a 1080 by 1920 screen, the
  // right edge gives x = 0.577 * 0.5625, about 0.325.
  const glm::vec3 local(ndcX * tanHalf * (w / h), ndcY * tanHalf, 1.0f);
  const Transform& t = GetTransform();
  const glm::quat rotation = t.Rotation();
  Ray ray;
  ray.direction = glm::normalize(rotation * local);
  ray.origin = t.Position() + rotation * (local * nearClip);
  return ray;
}

std::optional<glm::vec3> Camera::WorldToScreenPoint(const glm::vec3& world) const {
  const ScreenInfo& s = GetEngine().Screen();
  const float w = s.width > 0 ? static_cast<float>(s.width) : 1.0f;
  const float h = s.height > 0 ? static_cast<float>(s.height) : 1.0f;
  const Transform& t = GetTransform();
  const glm::vec3 local = glm::inverse(t.Rotation()) * (world - t.Position());
  // Rejecting these points first also keeps the perspective division away from zero and negative
  // depths, as long as nearClip is positive.
  if (local.z < nearClip) return std::nullopt;
  const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
  const float ndcX = local.x / local.z / (tanHalf * (w / h));
  const float ndcY = local.y / local.z / tanHalf;
  return glm::vec3((ndcX + 1) * 0.5f * w, (ndcY + 1) * 0.5f * h, local.z);
}

void Camera::DescribeFields(Fields<Camera>& f) {
  f.Add("cullingMask", &Camera::cullingMask)
      .Add("clearMode", &Camera::clearMode)
      .Add("backgroundColor", &Camera::backgroundColor)
      .Add("fieldOfView", &Camera::fieldOfView)
      .Add("nearClip", &Camera::nearClip)
      .Add("farClip", &Camera::farClip);
}

}  // namespace engine
