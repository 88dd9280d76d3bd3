// ARCoreManager in plane mode: the session-status, state, anchor-mark and tap watches, and the
// re-placement that hands the world over to a new anchor.
#include "ar/ar_common_util.h"
#include "ar/ar_core_manager.h"
#include "core/sorvia_state_manager.h"
#include "platform/ar/ar_anchor.h"
#include "platform/loop/streams.h"

namespace Ravo::manager {

using engine::ar::PlaneFindingMode;
using engine::ar::PlaneHit;
using engine::ar::SessionStatus;

void ARCoreManager::NonMarkerSetup() {
  trackingLost_ = false;
  engine::ar::ArCoreService* ar = &Service();
  Own(engine::ObserveEveryValueChanged<SessionStatus>([ar] { return ar->Status(); }, GetObjectHandle())
          .Subscribe([this](SessionStatus status) {
            if (status != SessionStatus::LostTracking) return;
            const SorviaStateManager* state = SorviaStateManager::Slot();
            if (!state || state->SorviaState <= SORVIA_STATE::PLANE_SEARCH) return;
            trackingLost_ = true;
            Require(ARCommonUtil::Slot(), "ARCommonUtil").LostTrackingFunc();
          }));
  search_.notDetected = false;
  SorviaStateManager& state = Require(SorviaStateManager::Slot(), "SorviaStateManager");
  Own(state.OnChangeSorviaStateObservable.Subscribe([this](SORVIA_STATE s) { OnPlaneStatePublished(s); }));
  search_.WatchAnchorMark(
      *this, [this](engine::ObjectHandle mark) { return MoveObject(ScreenCentre(), mark, true); });
  utility::PlaneSearch::WatchPlacementTap(*this, [this] { PlaceAtCentre(); });
}

void ARCoreManager::OnPlaneStatePublished(SORVIA_STATE state) {
  Require(ARCommonUtil::Slot(), "ARCommonUtil").SetARStateUI(state, trackingLost_);
  engine::ar::ArCoreService& ar = Service();
  switch (state) {
    case SORVIA_STATE::STORY:
    case SORVIA_STATE::FAIRY_MAGIC:
      ar.SetPlaneFindingMode(PlaneFindingMode::Disabled);
      break;
    case SORVIA_STATE::PLANE_SEARCH:
      ar.SetPlaneFindingMode(PlaneFindingMode::Horizontal);
      search_.OnStatePublished(state);
      break;
    case SORVIA_STATE::VELKIN_SUMMON:
      search_.OnStatePublished(state);  // closed before plane finding goes off
      ar.SetPlaneFindingMode(PlaneFindingMode::Disabled);
      break;
    default:
      break;
  }
}

// The spot is always the one under the anchor mark (the screen centre), wherever the finger lifted.
void ARCoreManager::PlaceAtCentre() {
  if (!arWorld) {
    if (CreateObject(ScreenCentre())) Require(ARCommonUtil::Slot(), "ARCommonUtil").ARWorldCreateAfterFunc();
    return;
  }
  ARCoreHitTest(ScreenCentre(), [this](const PlaneHit& hit) { ReplaceWorld(hit); });
}

void ARCoreManager::ReplaceWorld(const PlaneHit& hit) {
  engine::Object* world = arWorld.Get();
  if (!world) return;
  engine::Engine& e = GetEngine();
  // The world is handed over before the old anchor goes, so it is never left without one.
  if (engine::ObjectHandle anchor =
          engine::ar::ArAnchor::Create(e, Service().CreateAnchor(hit.plane, hit.pose))) {
    const engine::ObjectHandle previous = world->GetTransform().Parent();
    world->GetTransform().SetParent(anchor, true);
    if (previous) e.Destroy(previous);
  } else {
    engine::Log::Warning("ARCoreManager: no anchor could be made on the plane; the world keeps its old one");
  }
  Require(ARCommonUtil::Slot(), "ARCommonUtil").ARWorldReCreate(arWorld, hit.pose.position);
}

}  // namespace Ravo::manager
