/*
 * Mirrors the AR service's environment probes as scene objects. The first frame creates the map
 * and connects three handlers, which find their object by the anchor's identifier. Adding and
 * updating share UpdateTexture, so a probe's pose, size and cube map are written in one place, and
 * removal destroys the object along with its map entry.
 */
#include "ar/environment_texture_manager.h"

#include "ar/running_platform.h"
#include "platform/ar/ar_pose.h"
#include "platform/ar/arkit_service.h"
#include "platform/loop/engine.h"
#include "platform/render/reflection_probe.h"

namespace Ravo::manager {

void EnvironmentTextureManager::OnFirstFrame() {
  if (utility::RunningPlatform() != PLATFORM::IOS) return;
  // The map's existence marks the iOS case for the handlers. It is created before the service
  // lookup, so without a service it exists but stays empty.
  probeAnchorMap.emplace();
  auto* ar = GetEngine().Services().Get<engine::ar::ArKitService>();
  if (!ar) return;
  using engine::ar::EnvironmentProbe;
  added_ = ar->OnEnvironmentProbeAdded([this](const EnvironmentProbe& p) { EnvironmentAdded(p); });
  updated_ = ar->OnEnvironmentProbeUpdated([this](const EnvironmentProbe& p) { EnvironmentUpdate(p); });
  removed_ = ar->OnEnvironmentProbeRemoved([this](const EnvironmentProbe& p) { EnvironmentRemoved(p); });
}

void EnvironmentTextureManager::OnDestroy() {
  // The handlers capture this, so they must not be called once the component is gone.
  added_.Disconnect();
  updated_.Disconnect();
  removed_.Disconnect();
}

void EnvironmentTextureManager::EnvironmentAdded(const engine::ar::EnvironmentProbe& anchor) {
  // The handlers are public and may be called where the map was never made, on another platform or
  // before the first frame.
  if (!probeAnchorMap) return;
  engine::ObjectHandle h = GetEngine().CreateObject("Probe");
  auto& probe = h->AddComponent<engine::ReflectionProbe>();
  probe.mode = engine::ReflectionProbeMode::Custom;
  const engine::ar::Pose pose = engine::ar::PoseFromMatrix(anchor.transform);
  h->GetTransform().SetPosition(pose.position);
  h->GetTransform().SetRotation(pose.rotation);
  (*probeAnchorMap)[anchor.identifier] = h;
  // Fills in the size and cube map, which the steps above leave unset.
  UpdateTexture(anchor, *h.Get());
}

void EnvironmentTextureManager::EnvironmentUpdate(const engine::ar::EnvironmentProbe& anchor) {
  if (!probeAnchorMap) return;
  auto it = probeAnchorMap->find(anchor.identifier);
  if (it == probeAnchorMap->end()) return;
  // The object may have been destroyed elsewhere. The handle then yields null and the update is
  // dropped.
  if (engine::Object* obj = it->second.Get()) UpdateTexture(anchor, *obj);
}

void EnvironmentTextureManager::UpdateTexture(const engine::ar::EnvironmentProbe& anchor,
                                              engine::Object& obj) {
  const engine::ar::Pose pose = engine::ar::PoseFromMatrix(anchor.transform);
  obj.GetTransform().SetPosition(pose.position);
  obj.GetTransform().SetRotation(pose.rotation);
  auto* probe = obj.GetComponent<engine::ReflectionProbe>();
  // An object that has lost its reflection probe still follows the anchor's pose, but takes no
  // texture.
  if (!probe) return;
  probe->size = anchor.extent;
  probe->customTexture = anchor.cubeMap;
  probe->customTextureId = anchor.identifier;
}

void EnvironmentTextureManager::EnvironmentRemoved(const engine::ar::EnvironmentProbe& anchor) {
  if (!probeAnchorMap) return;
  auto it = probeAnchorMap->find(anchor.identifier);
  if (it == probeAnchorMap->end() || !it->second) return;
  // Destroyed before the erase, because the handle lives in the map entry.
  GetEngine().Destroy(it->second);
  probeAnchorMap->erase(it);
}

}  // namespace Ravo::manager
