/*
 * Turns AR state changes into changes of the hint bar, loading message, anchor mark and point
 * cloud, and moves between a placed world and the plane search. LostTrackingFunc stores the
 * current state before it switches to PLANE_SEARCH, and ARWorldReCreate publishes that stored
 * state again, so the two work as a pair around lostTrackingBeforeState. Touches are judged in a
 * late-update watch that keeps isTouchOK, the flag that tap handling relies on. Managers fetched
 * through Needed must exist, while those looked up by Slot and tested are skipped when null.
 */
#include "ar/ar_common_util.h"

#include "ar/ar_world_layers.h"
#include "ar/face_camera.h"
#include "ar/object_anchor_manager.h"
#include "ar/sorvia_point_cloud_manager.h"
#include "character/message_manager.h"
#include "character/sorvia_time_line_manager.h"
#include "core/save_data_manager.h"
#include "core/sorvia_state_manager.h"
#include "platform/input/input.h"
#include "platform/loop/streams.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/resources/resources.h"
#include "platform/ui/event_system.h"
#include "ui/error_popup.h"
#include "ui/game_ui_manager.h"
#include "ui/sub_popup.h"
#include "world/bg_manager.h"
#include "world/dissolve_manager.h"
#include "world/elvarn_material_controller.h"

namespace Ravo::manager {
namespace {

// A manager an AR scene must carry: its absence is an error naming it, not a silent skip.
template <class T>
T& Needed(const engine::Component& self, std::string_view name) {
  return self.Require(T::Slot(), name);
}

// Halves as integers, so the point lies on a whole pixel: a width of 1081 gives 540, not 540.5.
glm::vec2 ScreenCentre(const engine::Engine& e) {
  return {static_cast<float>(e.Screen().width / 2), static_cast<float>(e.Screen().height / 2)};
}

}  // namespace

void ARCommonUtil::OnFirstFrame() {
  // Re-arms the first-play check that SetARStateUI makes in VELKIN_MOTION_SELECT.
  isShowPopup = false;
  // After every other update, so the per-frame watches handling a touch's end still see the flag of
  // its begin.
  Own(engine::EveryLateUpdate().Subscribe([this](long long) { OnLateTouch(); }));
}

// Judges just the first touch in the list; a finger listed behind it neither sets nor clears the
// flag. A touch that begins on a UI control leaves the flag as it was, and while a finger moves or
// rests the flag keeps its value.
void ARCommonUtil::OnLateTouch() {
  const engine::InputState& input = GetEngine().GetInput();
  if (input.touches.empty()) return;
  const engine::Touch& touch = input.touches.front();
  if (touch.phase == engine::TouchPhase::Began) {
    engine::EventSystem* events = engine::EventSystem::Current();
    // Without an event system there is no UI to be over, so the touch counts as one on the view.
    if (!events || !events->IsPointerOverUI(touch.fingerId)) isTouchOK = true;
  } else if (touch.phase == engine::TouchPhase::Ended) {
    isTouchOK = false;
  }
}

// The pointer is the first touch, or the mouse position when there are no touches. The ray is
// limited to the character's layer, so objects on other layers neither wake him nor block the ray.
// A hit has no effect while there is no timeline director.
void ARCommonUtil::VelkinTapWakeUpFunc(bool touchOk) {
  if (!touchOk) return;
  engine::Camera* camera = engine::Camera::Main();
  if (!camera) return;
  const engine::InputState& input = GetEngine().GetInput();
  const glm::vec2 pointer = input.touches.empty() ? input.mousePosition : input.touches.front().position;
  const engine::Ray ray = camera->ScreenPointToRay(pointer);
  if (!engine::Physics::Raycast(ray, engine::Physics::kInfinity,
                                utility::WithoutHiddenWorld(engine::MaskOf(engine::kLayerARVelkin))))
    return;
  if (SorviaTimeLineManager* director = SorviaTimeLineManager::Slot()) director->SetElvarnWakeFlag(true);
}

void ARCommonUtil::AnchorRaycastHit() {
  Needed<SubPopup>(*this, "SubPopup").ShowSubPopup(SUBPOPUP_TEXT::PLANEDETECTED);
  Needed<ObjectAnchorManager>(*this, "ObjectAnchorManager").ShowAnchor();
  Needed<GameUIManager>(*this, "GameUIManager").LoadingMessageActive(false);
}

// With both flags true the hint is PLANESEARCHFAILED, and with both false it is NOTPLANEDETECTED.
// The anchor mark and loading message are set the opposite way from AnchorRaycastHit.
void ARCommonUtil::AnchorRaycastNotHit(bool notDetected, bool trackingLost) {
  const SUBPOPUP_TEXT hint = notDetected    ? SUBPOPUP_TEXT::PLANESEARCHFAILED
                             : trackingLost ? SUBPOPUP_TEXT::LOSTTRACKING
                                            : SUBPOPUP_TEXT::NOTPLANEDETECTED;
  Needed<SubPopup>(*this, "SubPopup").ShowSubPopup(hint);
  Needed<ObjectAnchorManager>(*this, "ObjectAnchorManager").HideAnchor();
  Needed<GameUIManager>(*this, "GameUIManager").LoadingMessageActive(true);
}

// Tests the screen centre and not the finger's position, because placement also happens at the
// centre. Without a main camera there is no ray, and the tap is not taken as one on the character.
bool ARCommonUtil::RaycastARObjectCheck() {
  engine::Camera* camera = engine::Camera::Main();
  if (!camera) return false;
  // The abandoned world's chair and table are hidden: a tap on the floor behind them places it.
  const auto hit = engine::Physics::Raycast(camera->ScreenPointToRay(ScreenCentre(GetEngine())),
                                            engine::Physics::kInfinity,
                                            utility::WithoutHiddenWorld(engine::kDefaultRaycastLayers));
  if (!hit || !hit->collider->GetObject().CompareTag("ARObject")) return false;
  engine::Log::Debug(
      "オブジェクトの作成をキャンセル　理由：ARObjectがRaycast上に存在したため "
      "キャラクターをタップしたと判断 HitObject -> {}",
      hit->collider->GetObject().Name());
  return true;
}

void ARCommonUtil::LostTrackingFunc() {
  SorviaStateManager& state = Needed<SorviaStateManager>(*this, "SorviaStateManager");
  // Has to be read before ChangeState below; afterwards it would store PLANE_SEARCH, and
  // re-placement would lead back into the search.
  lostTrackingBeforeState = state.SorviaState;
  engine::Log::Debug("Tracking Lost");
  if (SorviaTimeLineManager* director = SorviaTimeLineManager::Slot()) director->TimelinePause(true);
  if (BgManager* bg = BgManager::Slot()) bg->SetPlayerInsideFlg(false);
  state.ChangeState(SORVIA_STATE::PLANE_SEARCH);
  engine::Log::Debug("非表示にする");
  utility::HideARWorldLayers();
}

// An empty or expired handle skips just the move and the turn; the timeline, state, HUD and layers
// are still brought back.
void ARCommonUtil::ARWorldReCreate(engine::ObjectHandle arWorld, glm::vec3 position) {
  if (engine::Object* world = arWorld.Get()) {
    world->GetTransform().SetPosition(position);
    utility::FaceCamera(world->GetTransform());
  }
  if (SorviaTimeLineManager* director = SorviaTimeLineManager::Slot()) director->TimelinePause(false);
  // For a world abandoned in VELKIN_WHISPER, say, LostTrackingFunc stored that state, and this
  // call returns to it instead of going through VELKIN_SUMMON again.
  Needed<SorviaStateManager>(*this, "SorviaStateManager").ChangeState(lostTrackingBeforeState);
  if (BgManager* bg = BgManager::Slot()) {
    bg->SetPlayerInsideFlg(false);
    bg->SetAnotherWorldStencil();
  }
  Needed<SubPopup>(*this, "SubPopup").HideSubPopup();
  Needed<GameUIManager>(*this, "GameUIManager").PauseButtonImageChange();
  Needed<ObjectAnchorManager>(*this, "ObjectAnchorManager").HideAnchor();
  engine::Log::Debug("表示にする");
  utility::ShowARWorldLayers();
}

// The step after a first placement: there is no earlier state to return to, so the flow goes on to
// VELKIN_SUMMON, where ARWorldReCreate would restore the stored one.
void ARCommonUtil::ARWorldCreateAfterFunc() {
  Needed<SorviaStateManager>(*this, "SorviaStateManager").ChangeState(SORVIA_STATE::VELKIN_SUMMON);
  Needed<SubPopup>(*this, "SubPopup").HideSubPopup();
}

void ARCommonUtil::SetARStateUI(SORVIA_STATE state, bool isTrackingLost) {
  // Relies on the declaration order of SORVIA_STATE: a state placed after PLANE_SEARCH pauses the
  // point cloud, and the PLANE_SEARCH case below resumes it. Reordering the enum would change
  // which states pause it.
  if (state > SORVIA_STATE::PLANE_SEARCH)
    Needed<SorviaPointCloudManager>(*this, "SorviaPointCloudManager").PausePointCloud();
  switch (state) {
    case SORVIA_STATE::STORY:
      break;
    case SORVIA_STATE::FAIRY_MAGIC:
      Needed<SubPopup>(*this, "SubPopup").ShowSubPopup(SUBPOPUP_TEXT::MAGIC);
      break;
    case SORVIA_STATE::PLANE_SEARCH: {
      if (DissolveManager* dissolve = DissolveManager::Slot()) dissolve->SetAllDissolveMaxHeight();
      Needed<GameUIManager>(*this, "GameUIManager").LoadingMessageActive(true);
      Needed<SorviaPointCloudManager>(*this, "SorviaPointCloudManager").ResumePointCLoud();
      SubPopup& hint = Needed<SubPopup>(*this, "SubPopup");
      // isTrackingLost matters in this state alone. It selects the hint and, for a world that was
      // placed before, also sets the background's stencil again.
      if (isTrackingLost) {
        hint.ShowSubPopup(SUBPOPUP_TEXT::LOSTTRACKING);
        if (BgManager* bg = BgManager::Slot()) bg->SetAnotherWorldStencil();
      } else {
        hint.ShowSubPopup(SUBPOPUP_TEXT::NOTPLANEDETECTED);
      }
      Needed<ObjectAnchorManager>(*this, "ObjectAnchorManager").ShowAnchor();
      break;
    }
    case SORVIA_STATE::VELKIN_SUMMON:
      Needed<GameUIManager>(*this, "GameUIManager").LoadingMessageActive(false);
      Needed<ObjectAnchorManager>(*this, "ObjectAnchorManager").HideAnchor();
      break;
    case SORVIA_STATE::VELKIN_MOTION_SELECT: {
      // Runs on the first entry into this state after OnFirstFrame. The flag is set even when the
      // save data says the first play is complete or no popup could be created, so later entries
      // skip the lookup too.
      if (!isShowPopup) {
        if (!Needed<SaveDataManager>(*this, "SaveDataManager").GetSaveData(DATA_KEY::FIRSTPLAY_COMPLETE)) {
          if (popup::PopupBase* howTo =
                  Needed<GameUIManager>(*this, "GameUIManager").CreateHowToPlayFirstPopup({}))
            howTo->Show(true);
        }
        isShowPopup = true;
      }
      // Outside the popup check on purpose of order: unused resources are released on each entry
      // into this state, provided the service is registered.
      if (auto* resources = GetEngine().Services().Get<engine::Resources>()) resources->ReleaseUnused();
      Needed<ObjectAnchorManager>(*this, "ObjectAnchorManager").HideAnchor();
      ResetStencil();
      break;
    }
    case SORVIA_STATE::VELKIN_PLAYING_MOTION:
    case SORVIA_STATE::VELKIN_WHISPER:
    case SORVIA_STATE::VELKIN_RETURN:
      Needed<ObjectAnchorManager>(*this, "ObjectAnchorManager").HideAnchor();
      break;
    case SORVIA_STATE::MAX:
      break;
  }
}

void ARCommonUtil::SetMarkerARStateUI(SORVIA_STATE state) {
  engine::Log::Debug("markermode {}", Name(state));
  SubPopup& hint = Needed<SubPopup>(*this, "SubPopup");
  GameUIManager& hud = Needed<GameUIManager>(*this, "GameUIManager");
  // Marker mode has one hint, for the picture search. Any other state hides the bar, so
  // FAIRY_MAGIC shows no MAGIC hint here as it does in SetARStateUI.
  if (state == SORVIA_STATE::PLANE_SEARCH) {
    hint.ShowSubPopup(SUBPOPUP_TEXT::MARKERSEARCH);
    hud.LoadingMessageActive(true);
  } else {
    hint.HideSubPopup();
    hud.LoadingMessageActive(false);
  }
}

// The character and the background take different stencils, real world for him and other world for
// it; either is set even when the other is absent.
void ARCommonUtil::ResetStencil() {
  if (ElvarnMaterialController* character = ElvarnMaterialController::Slot())
    character->SetRealWorldStencil();
  if (BgManager* bg = BgManager::Slot()) bg->SetAnotherWorldStencil();
}

void ARCommonUtil::HideMessageWindow() {
  if (MessageManager* story = MessageManager::Slot()) story->GetObject().SetActive(false);
}

void ARCommonUtil::CreateMarkerModeFirstPopup() {
  if (Needed<SaveDataManager>(*this, "SaveDataManager").GetSaveData(DATA_KEY::MARKERMODE_FIRSTPLAY)) return;
  popup::ErrorPopup* notice = Needed<GameUIManager>(*this, "GameUIManager").CreateErrorPopup();
  if (!notice) return;
  notice->SetMarkerModeFirstMessage();
  // The flag is written on closing, not on showing. The callback captures nothing and looks the
  // save manager up again, because that manager may be gone by the time the popup closes.
  notice->SetCloseCallback([] {
    SaveDataManager* save = SaveDataManager::Slot();
    if (!save) return;
    save->SaveDataSet(DATA_KEY::MARKERMODE_FIRSTPLAY, true);
    save->SaveExcute();
  });
  notice->Show(true);
}

}  // namespace Ravo::manager
