/*
 * On each update one ray from the main camera is turned into one publication, either the hit
 * object's details or a miss.
 */
#include "ar/camera_info_manager.h"

#include <glm/geometric.hpp>

#include "platform/loop/streams.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"

namespace Ravo::manager {

void CameraInfoManager::OnFirstFrame() {
  Own(engine::EveryUpdate().Subscribe([this](long long) { CastLineOfSight(); }));
}

void CameraInfoManager::CastLineOfSight() {
  engine::Camera* camera = engine::Camera::Main();
  std::optional<engine::RaycastHit> hit;
  glm::vec3 origin(0.0f);
  if (camera) {
    const engine::Transform& t = camera->GetTransform();
    origin = t.Position();
    hit = engine::Physics::Raycast(origin, t.Forward(), kRayDistance);
  }
  // Without a main camera no ray is cast and hit stays empty, which counts as a miss.
  if (!hit) {
    unhitRayCastObject.OnNext(engine::Unit{});
    return;
  }
  const engine::Object& o = hit->collider->GetObject();
  // The distance runs to the object's origin, so it can exceed kRayDistance for a large object
  // whose surface is near.
  hitRaycastObject.OnNext(
      CameraInfo{o.Name(), glm::distance(origin, o.GetTransform().Position()), o.Layer()});
}

}  // namespace Ravo::manager
