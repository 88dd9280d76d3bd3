/*
 * Ties a scene object to an anchor held by the AR service. Create builds the object and sets its
 * first pose, the bridge then calls FollowArService each frame, and OnDestroy leaves the bridge
 * and releases the anchor.
 */
#include "platform/ar/ar_anchor.h"

#include "platform/ar/ar_service.h"
#include "platform/loop/engine.h"

namespace engine::ar {

ObjectHandle ArAnchor::Create(Engine& engine, AnchorId id, std::string name) {
  if (!id) return {};
  ObjectHandle h = engine.CreateObject(std::move(name));
  ArAnchor& anchor = h->AddComponent<ArAnchor>();
  // Until this line id_ is empty, and FollowArService and OnDestroy leave the service alone.
  anchor.id_ = id;
  if (ArService* service = anchor.Service()) anchor.FollowArService(*service);
  return h;
}

ArService* ArAnchor::Service() const {
  return GetEngine().Services().Get<ArService>();
}

void ArAnchor::OnCreate() {
  if (ArBridge* bridge = ArBridge::Of(GetEngine())) bridge->AddFollower(Handle());
}

void ArAnchor::OnDestroy() {
  if (ArBridge* bridge = ArBridge::Of(GetEngine())) bridge->RemoveFollower(Handle());
  if (ArService* service = Service(); service && id_) service->DestroyAnchor(id_);
}

void ArAnchor::FollowArService(ArService&) {
  ArService* service = Service();
  if (!service || !id_) return;
  // When the service has no pose for the anchor, the object stays where it was.
  if (auto pose = service->AnchorPose(id_)) {
    GetTransform().SetPosition(pose->position);
    GetTransform().SetRotation(pose->rotation);
  }
}

}  // namespace engine::ar
