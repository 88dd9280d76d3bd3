// ARKitManager in plane mode: the state, anchor-mark and tap watches, and the re-search that an app
// pause or resume starts (the iOS back-end ignores tracking quality).
#include "ar/ar_common_util.h"
#include "ar/ar_kit_manager.h"
#include "core/sorvia_state_manager.h"
#include "platform/ar/ar_anchor.h"
#include "platform/ar/ar_pose.h"
#include "platform/loop/streams.h"

namespace Ravo::manager {

using engine::ar::ArKitHitResult;
using engine::ar::PlaneDetection;

void ARKitManager::NonMarkerSetup() {
  search_.notDetected = false;
  SorviaStateManager& state = Require(SorviaStateManager::Slot(), "SorviaStateManager");
  Own(state.OnChangeSorviaStateObservable.Subscribe([this](SORVIA_STATE s) { OnPlaneStatePublished(s); }));
  search_.WatchAnchorMark(
      *this, [this](engine::ObjectHandle mark) { return MoveObject(centerARPoint, mark, true); });
  utility::PlaneSearch::WatchPlacementTap(*this, [this] { PlaceAtCentre(); });
}

void ARKitManager::OnPlaneStatePublished(SORVIA_STATE state) {
  Require(ARCommonUtil::Slot(), "ARCommonUtil").SetARStateUI(state, IsTrackingLost);
  if (state >= SORVIA_STATE::VELKIN_SUMMON) IsTrackingLost = false;
  engine::ar::ArKitService& ar = Service();
  switch (state) {
    case SORVIA_STATE::STORY:
    case SORVIA_STATE::FAIRY_MAGIC:
      ar.SetPlaneDetection(PlaneDetection::None, true);
      break;
    case SORVIA_STATE::PLANE_SEARCH:
      ar.SetPlaneDetection(PlaneDetection::Horizontal, true);
      search_.OnStatePublished(state);
      break;
    case SORVIA_STATE::VELKIN_SUMMON:
      search_.OnStatePublished(state);  // closed before plane detection goes off
      ar.SetPlaneDetection(PlaneDetection::None, false);
      break;
    default:
      break;
  }
}

void ARKitManager::PlaceAtCentre() {
  if (!arWorld) {
    if (CreateObject(centerARPoint)) Require(ARCommonUtil::Slot(), "ARCommonUtil").ARWorldCreateAfterFunc();
    return;
  }
  ARKitHitTest(centerARPoint, [this](const std::vector<ArKitHitResult>& hits) {
    const glm::vec3 position = engine::ar::PoseFromMatrix(hits.front().worldTransform).position;
    // The world moves to an anchor on the plane now under the centre (handed over before the old
    // anchor goes, so it is never left without one), as on Android.
    if (engine::Object* world = arWorld.Get()) {
      engine::Engine& e = GetEngine();
      if (engine::ObjectHandle anchor = engine::ar::ArAnchor::Create(
              e, Service().AddAnchor(hits.front().worldTransform, hits.front().plane))) {
        const engine::ObjectHandle previous = world->GetTransform().Parent();
        world->GetTransform().SetParent(anchor, true);
        if (previous) e.Destroy(previous);
      }
    }
    Require(ARCommonUtil::Slot(), "ARCommonUtil").ARWorldReCreate(arWorld, position);
  });
}

// Pause and resume alike; since LostTrackingFunc sets PLANE_SEARCH at once, a pause followed by a
// resume starts one re-search only.
void ARKitManager::OnApplicationPause(bool paused) {
  const SorviaStateManager* state = SorviaStateManager::Slot();
  if (state && state->GetARMode() == AR_MODE::MARKER) return;
  engine::Log::Debug("再配置へ");
  if (!state || state->SorviaState <= SORVIA_STATE::PLANE_SEARCH) return;
  Require(ARCommonUtil::Slot(), "ARCommonUtil").LostTrackingFunc();
  IsTrackingLost = true;
}

}  // namespace Ravo::manager
