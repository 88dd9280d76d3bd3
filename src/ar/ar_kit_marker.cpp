// ARKitManager in marker mode: the world appears on the reference image "marker" and follows it
// while it is tracked; losing the picture changes nothing.
#include "ar/ar_common_util.h"
#include "ar/ar_kit_manager.h"
#include "ar/ar_object_manager.h"
#include "ar/ar_world_layers.h"
#include "ar/marker_follow.h"
#include "core/sorvia_state_manager.h"
#include "platform/ar/ar_pose.h"

namespace Ravo::manager {

using engine::ar::ImageAnchor;

// Handlers are connected before the popup is created, so an anchor reported from then on finds
// them in place. They capture this, and their connections are kept in members.
void ARKitManager::MarkerModeSetup() {
  engine::ar::ArKitService& ar = Service();
  imageAdded_ = ar.OnImageAnchorAdded([this](const ImageAnchor& a) { AddImageAnchor(a); });
  imageUpdated_ = ar.OnImageAnchorUpdated([this](const ImageAnchor& a) { UpdateImageAnchor(a); });
  imageRemoved_ = ar.OnImageAnchorRemoved([this](const ImageAnchor& a) { RemoveImageAnchor(a); });
  ARCommonUtil& util = Require(ARCommonUtil::Slot(), "ARCommonUtil");
  SorviaStateManager& state = Require(SorviaStateManager::Slot(), "SorviaStateManager");
  // ARCommonUtil is looked up again at each published state instead of capturing the reference
  // used below.
  Own(state.OnChangeSorviaStateObservable.Subscribe(
      [this](SORVIA_STATE s) { Require(ARCommonUtil::Slot(), "ARCommonUtil").SetMarkerARStateUI(s); }));
  util.CreateMarkerModeFirstPopup();
}

void ARKitManager::AddImageAnchor(const ImageAnchor& anchor) {
  engine::Log::Debug("referenceImagename{}", anchor.referenceName);
  if (anchor.referenceName != kMarkerImageName) return;
  const engine::ar::Pose pose = engine::ar::PoseFromMatrix(anchor.transform);
  // A repeated add of the marker neither creates a second world nor changes the state again.
  if (arWorld) return;
  const std::string& prefab = Require(ARObjectManager::Slot(), "ARObjectManager").ARWorldPrefab.name;
  engine::ObjectHandle world = GetEngine().Instantiate(prefab, {}, &pose.position, &pose.rotation);
  // On failure arWorld stays empty and the state unchanged, so a later add of the marker can try
  // again.
  if (!world) return;
  // Content 2 units tall stands 0.14 units tall on the picture.
  world->GetTransform().SetLocalScale(glm::vec3(kMarkerWorldScale));
  // Set before the state changes, so that subscribers to the new state already find the world.
  arWorld = world;
  Require(SorviaStateManager::Slot(), "SorviaStateManager").ChangeState(SORVIA_STATE::VELKIN_MOTION_SELECT);
  engine::Log::Debug("変更！");
}

// An update while the picture is not tracked leaves the world visible at its last pose.
void ARKitManager::UpdateImageAnchor(const ImageAnchor& anchor) {
  engine::Object* world = arWorld.Get();
  if (anchor.referenceName != kMarkerImageName || !world || !anchor.isTracked) return;
  utility::ShowARWorldLayers();
  const engine::ar::Pose pose = engine::ar::PoseFromMatrix(anchor.transform);
  // The position follows each tracked update directly, while the rotation goes through a threshold
  // against oldRotation.
  world->GetTransform().SetPosition(pose.position);
  utility::FollowMarkerRotation(world->GetTransform(), pose.rotation, oldRotation);
}

// arWorld stays set, so if the picture is added again the existing world is kept and moved by
// later updates.
void ARKitManager::RemoveImageAnchor(const ImageAnchor& anchor) {
  engine::Log::Debug("することないかも");
}

}  // namespace Ravo::manager
