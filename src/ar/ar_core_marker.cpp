// ARCoreManager in marker mode: one world per picture of the image database, on an anchor on that
// picture, following it while it is tracked and hidden while its tracking is stopped.
#include <algorithm>

#include "ar/ar_common_util.h"
#include "ar/ar_core_manager.h"
#include "ar/ar_object_manager.h"
#include "ar/ar_world_layers.h"
#include "ar/marker_follow.h"
#include "core/sorvia_state_manager.h"
#include "platform/ar/ar_anchor.h"
#include "platform/loop/streams.h"

namespace Ravo::manager {

using engine::ar::AugmentedImage;
using engine::ar::ImageTrackingState;

void ARCoreManager::MarkerModeSetup() {
  engine::ar::ArCoreService* ar = &Service();
  ar->SetPlaneFindingMode(engine::ar::PlaneFindingMode::Disabled);
  oldRotation_ = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  Own(engine::EveryUpdate()
          .Where([ar](long long) { return ar->Status() == engine::ar::SessionStatus::Tracking; })
          .Subscribe([this](long long) { ImagePass(); }));
  ARCommonUtil& util = Require(ARCommonUtil::Slot(), "ARCommonUtil");
  SorviaStateManager& state = Require(SorviaStateManager::Slot(), "SorviaStateManager");
  Own(state.OnChangeSorviaStateObservable.Subscribe(
      [this](SORVIA_STATE s) { Require(ARCommonUtil::Slot(), "ARCommonUtil").SetMarkerARStateUI(s); }));
  util.CreateMarkerModeFirstPopup();
}

void ARCoreManager::ImagePass() {
  Service().GetUpdatedImages(augmentedImageList);
  for (const AugmentedImage& image : augmentedImageList) FollowImage(image);
}

void ARCoreManager::FollowImage(const AugmentedImage& image) {
  SorviaStateManager& state = Require(SorviaStateManager::Slot(), "SorviaStateManager");
  auto found = augmentedImageObjects.find(image.databaseIndex);
  engine::Object* world = found == augmentedImageObjects.end() ? nullptr : found->second.Get();
  const auto stopped = std::find(stoppedImages_.begin(), stoppedImages_.end(), image.databaseIndex);

  if (image.trackingState == ImageTrackingState::Tracking && !world) {
    engine::Engine& e = GetEngine();
    const engine::ObjectHandle anchor = engine::ar::ArAnchor::Create(
        e, Service().CreateImageAnchor(image.databaseIndex, image.centerPose), "ImageAnchor");
    const std::string& prefab = Require(ARObjectManager::Slot(), "ARObjectManager").ARWorldPrefab.name;
    // Without an anchor the world still goes on the picture; it then follows only through this pass.
    const engine::ObjectHandle made =
        anchor ? e.Instantiate(prefab, anchor)
               : e.Instantiate(prefab, {}, &image.centerPose.position, &image.centerPose.rotation);
    engine::Object* created = made.Get();
    if (!created) return;
    const float scale = image.extentX + image.extentZ;
    created->GetTransform().SetLocalScale(glm::vec3(scale));
    augmentedImageObjects[image.databaseIndex] = made;
    engine::Log::Debug("生成スケール{} {}", image.extentX, image.extentZ);
    oldRotation_ = created->GetTransform().Rotation();
    state.ChangeState(SORVIA_STATE::VELKIN_MOTION_SELECT);
    return;
  }
  if (image.trackingState == ImageTrackingState::Tracking) {
    utility::ShowARWorldLayers();
    // The anchor carries the world with every small turn of the picture: hold it at the rotation
    // last applied until the turn is big enough.
    if (!utility::FollowMarkerRotation(world->GetTransform(), image.centerPose.rotation, oldRotation_))
      world->GetTransform().SetRotation(oldRotation_);
    world->GetTransform().SetPosition(image.centerPose.position);
    // Seen again after a stop: back to where the user was, not left in the picture search.
    if (stopped != stoppedImages_.end()) {
      stoppedImages_.erase(stopped);
      if (state.SorviaState == SORVIA_STATE::PLANE_SEARCH)
        state.ChangeState(Require(ARCommonUtil::Slot(), "ARCommonUtil").lostTrackingBeforeState);
    }
    return;
  }
  if (image.trackingState == ImageTrackingState::Stopped && world) {
    utility::HideARWorldLayers();
    if (state.SorviaState != SORVIA_STATE::PLANE_SEARCH)
      Require(ARCommonUtil::Slot(), "ARCommonUtil").SetBeforeARState(state.SorviaState);
    if (stopped == stoppedImages_.end()) stoppedImages_.push_back(image.databaseIndex);
    state.ChangeState(SORVIA_STATE::PLANE_SEARCH);
    return;
  }
  engine::Log::Debug("どっちでもないよー");
}

}  // namespace Ravo::manager
