/*
 * Connects the character to pinching, the camera's line of sight, the camera's trigger volume, the
 * voice level and taps. Each set-up step runs once on the first frame and subscribes its own
 * handler, or does nothing if what it needs is absent. A tap on the head dissolves him into the
 * whisper motion, and coming near him in that state starts the second whisper timeline. A tap on
 * the hand dissolves him into the magic motion. Managers are looked up through their slots at each
 * use, and a missing one in most cases just skips its part.
 */
#include "character/elvarn_controller.h"

#include <algorithm>
#include <glm/geometric.hpp>

#include "ar/ar_common_util.h"
#include "ar/ar_world_layers.h"
#include "ar/camera_info_manager.h"
#include "ar/pinch_manager.h"
#include "audio/volume_manager.h"
#include "character/sorvia_time_line_manager.h"
#include "character/timeline_names.h"
#include "core/sorvia_state_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/log/log.h"
#include "platform/loop/streams.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/render/blur_effect.h"
#include "platform/render/camera.h"
#include "platform/ui/event_system.h"
#include "ui/game_ui_manager.h"
#include "ui/sub_popup.h"
#include "world/bg_manager.h"
#include "world/elvarn_material_controller.h"

namespace Ravo::elvarn {

using manager::SORVIA_STATE;
using manager::SorviaStateManager;

namespace {

// False when there is no state manager, so handlers that ask for a state stay idle without one.
bool StateIs(SORVIA_STATE state) {
  const SorviaStateManager* states = SorviaStateManager::Slot();
  return states && states->SorviaState == state;
}

bool IsPlaneMode() {
  const SorviaStateManager* states = SorviaStateManager::Slot();
  return states && states->GetARMode() == manager::AR_MODE::NONMARKER;
}

// Climbs until a transform has no parent; a transform without a parent is its own root.
engine::Transform& RootOf(engine::Transform& t) {
  engine::Transform* root = &t;
  while (engine::Object* parent = root->Parent().Get()) root = &parent->GetTransform();
  return *root;
}

// Dissolves the character out, starts the timeline with its state, and dissolves him back in.
// The completion runs a second later: it reaches everything through the registry, not this
// controller, which may be gone by then.
void DissolveIntoMotion(const char* timeline, SORVIA_STATE state, int countedAction) {
  using manager::ElvarnMaterialController;
  ElvarnMaterialController* character = ElvarnMaterialController::Slot();
  if (!character) {
    engine::Log::Error("ElvarnController: no ElvarnMaterialController to dissolve the character");
    return;
  }
  // The timeline changes only in the completion, once he has been dissolved out, so the jump
  // between motions is not seen. If he cannot be dissolved, neither timeline nor state changes.
  character->HideElvarn(
      1,
      [timeline, state, countedAction] {
        if (auto* director = manager::SorviaTimeLineManager::Slot()) director->LoadTimeline(timeline, true);
        auto* hud = manager::GameUIManager::Slot();
        // A negative countedAction means that this motion is not reported to the HUD.
        if (hud && countedAction >= 0) hud->CheckLeaveMotionActive(countedAction);
        if (auto* states = SorviaStateManager::Slot()) states->ChangeState(state);
        if (hud) hud->PauseButtonImageChange();
        if (auto* c = ElvarnMaterialController::Slot()) c->ShowElvarn(1, nullptr, true);
      },
      true);
}

}  // namespace

void ElvarnController::DescribeFields(engine::Fields<ElvarnController>& f) {
  f.Add("useAreaOUtJudge", &ElvarnController::useAreaOUtJudge)
      .Add("elvarnAudioSource", &ElvarnController::elvarnAudioSource)
      .Add("elvarnFootAudioSouce", &ElvarnController::elvarnFootAudioSouce)
      .Add("elvarnBrosAudioSource", &ElvarnController::elvarnBrosAudioSource)
      .Add("elvarnHead", &ElvarnController::elvarnHead);
}

// The steps do not depend on one another, so one that returns early leaves the others working.
void ElvarnController::OnFirstFrame() {
  SetUpPinch();
  SetUpApproach();
  SetUpBlur();
  SetUpVolume();
  SetUpTouchReaction();
}

// --- pinch

void ElvarnController::SetUpPinch() {
  auto* pinch = manager::PinchManager::Slot();
  // The mode is read only here, on the first frame; a later change of mode neither adds nor
  // removes the pinch handler.
  if (!pinch || !IsPlaneMode()) return;
  Own(pinch->OnPinch().Subscribe([this](float delta) { OnPinch(delta); }));
}

void ElvarnController::OnPinch(float delta) {
  // No scaling while the player is inside the world.
  if (const BgManager* bg = BgManager::Slot(); bg && bg->GetPlayerInsideFlg()) return;
  engine::Object* parent = GetTransform().Parent().Get();
  if (!parent) return;
  engine::Transform& t = parent->GetTransform();
  // The pinch adds to the scale rather than multiplying it, so equal moves out and in cancel out
  // unless a limit was reached between them. Only x is read, and the result goes to all three
  // axes, which keeps the scale uniform.
  const float s = std::clamp(delta * kPinchScalePerPixel + t.LocalScale().x, kMinScale, kMaxScale);
  t.SetLocalScale({s, s, s});
}

// --- walking up to the whispering character

void ElvarnController::SetUpApproach() {
  auto* cameraInfo = manager::CameraInfoManager::Slot();
  if (!cameraInfo) return;
  Own(cameraInfo->OnCameraRaycastHit().Subscribe(
      [this](const manager::CameraInfo& info) { OnCameraRayHit(info); }));
}

void ElvarnController::OnCameraRayHit(const manager::CameraInfo& info) {
  // The handler gets every hit the camera's ray reports, so the state, the whisper flag and the
  // layer are tested before any distance is worked out.
  if (!StateIs(SORVIA_STATE::VELKIN_WHISPER)) return;
  auto* director = manager::SorviaTimeLineManager::Slot();
  if (!director || !director->elvarnWhisperCheckFlg) return;
  if (info.layer != engine::kLayerARVelkin) return;
  // The reach scales with the placed world (its root), not with the pinch (the character's parent).
  // To his head wherever the motion has put it, not to the part of him the line of sight hit.
  float distance = info.distance;
  // Without a head object or a main camera, the distance of the ray hit is used instead.
  const engine::Camera* camera = engine::Camera::Main();
  if (const engine::Object* head = elvarnHead.Get(); head && camera)
    distance = glm::distance(camera->GetTransform().Position(), head->GetTransform().Position());
  // With the root at scale 2 he reacts from twice as far away as at scale 1, so the reach keeps
  // its proportion to the world he stands in.
  if (distance > kApproachReach * RootOf(GetTransform()).LocalScale().x) return;
  engine::Log::Debug("Whisper遷移");
  if (auto* hud = manager::GameUIManager::Slot()) hud->CheckLeaveMotionActive(1);
  director->SetElvarnWhisperCheckFlg(false);  // once per whisper
  director->LoadTimeline(timeline::kWhisper2, true);
}

// --- blur while the phone is inside the character

void ElvarnController::SetUpBlur() {
  engine::Camera* camera = engine::Camera::Main();
  // The blur is set up only where the content asks for it, and only for the main camera of the
  // first frame; that camera is remembered below.
  if (!useAreaOUtJudge || !camera) return;
  auto* effect = camera->GetObject().GetComponent<engine::BlurEffect>();
  if (!effect) return;
  auto* volume = camera->GetObject().GetComponentInChildren<engine::Collider>(true);
  if (!volume) {
    engine::Log::Warning(
        "ElvarnController: the main camera has no trigger volume; no blur inside the character");
    return;
  }
  blur = engine::Ref<engine::BlurEffect>(effect);
  blurCamera = engine::Ref<engine::Camera>(camera);
  Own(volume->TriggerStays().Subscribe([this](engine::Collider* other) {
    // Other layers touching the volume are ignored. The effect then follows whether the camera
    // renders the character's layer, so the picture is not blurred by a character who is not
    // drawn.
    if (!other || other->GetObject().Layer() != engine::kLayerARVelkin || !blur) return;
    blur->SetEnabled(blurCamera && blurCamera->RendersLayer(engine::kLayerARVelkin));
  }));
  Own(volume->TriggerExits().Subscribe([this](engine::Collider* other) {
    // Switches off as soon as one of his colliders leaves; if another still overlaps the volume,
    // its next stay event switches the blur on again.
    if (other && other->GetObject().Layer() == engine::kLayerARVelkin && blur) blur->SetEnabled(false);
  }));
}

// --- voice volume

void ElvarnController::SetUpVolume() {
  // The voice and foot sources are both required, while the third source is optional and skipped
  // in the loop when absent.
  if (!elvarnAudioSource || !elvarnFootAudioSouce) return;
  Own(engine::EveryUpdate().Subscribe([this](long long) { FollowVoiceVolume(); }));
}

void ElvarnController::FollowVoiceVolume() {
  const VolumeManager* volumes = VolumeManager::Slot();
  if (!volumes) return;
  // Written on every update, so a change of the voice level is heard in sounds already playing.
  for (auto* source : {&elvarnAudioSource, &elvarnFootAudioSouce, &elvarnBrosAudioSource})
    if (engine::AudioSource* s = source->Get()) s->SetVolume(volumes->VoiceVolume);
}

// --- taps on the head and the hand

void ElvarnController::SetUpTouchReaction() {
  if (!manager::ARCommonUtil::Slot() || !IsPlaneMode()) return;
  // The filter stands before the throttle, so only accepted taps start the quiet period, not idle
  // frames. IsTouchCandidate stores its hit in lastHit, and the handler reads it in the same
  // update.
  Own(engine::EveryUpdate()
          .Where([this](long long) { return IsTouchCandidate(); })
          .ThrottleFirstFrame(kTouchThrottleFrames)
          .Subscribe([this](long long) { OnCharacterTouched(); }));
}

// The conditions in the order they are tested; the last one casts the ray.
bool ElvarnController::IsTouchCandidate() {
  if (!StateIs(SORVIA_STATE::VELKIN_MOTION_SELECT)) return false;
  const engine::InputState& input = GetEngine().GetInput();
  if (input.TouchCount() == 0) return false;
  const auto* util = manager::ARCommonUtil::Slot();
  if (!util || !util->GetTouchOkFlg()) return false;
  // Only the frame in which the first finger lifts counts, so a finger held on him does not
  // trigger again and again. Further fingers are not looked at.
  if (input.touches.front().phase != engine::TouchPhase::Ended) return false;
  engine::RaycastHit hit;
  if (!CheckCharactorTouch(hit)) return false;
  // The collider is kept as a Ref, which can be tested, rather than as the raw pointer of the hit.
  lastHit = {engine::Ref<engine::Collider>(hit.collider), hit.point, hit.distance};
  return true;
}

bool ElvarnController::CheckCharactorTouch(engine::RaycastHit& hit) const {
  // Cleared first, so a call that returns false leaves no earlier hit in the caller's variable.
  hit = {};
  const engine::InputState& input = GetEngine().GetInput();
  if (input.TouchCount() == 0) return false;
  const engine::Touch& touch = input.touches.front();
  // A finger on a UI element belongs to that element, even with the character behind it.
  if (const engine::EventSystem* events = engine::EventSystem::Current();
      events && events->IsPointerOverUI(touch.fingerId))
    return false;
  const engine::Camera* camera = engine::Camera::Main();
  if (!camera) return false;
  auto found = engine::Physics::Raycast(camera->ScreenPointToRay(touch.position), engine::Physics::kInfinity,
                                        utility::WithoutHiddenWorld(engine::MaskOf(engine::kLayerARVelkin)));
  if (!found) return false;
  hit = *found;
  return true;
}

void ElvarnController::OnCharacterTouched() {
  engine::Collider* collider = lastHit.collider.Get();
  if (!collider) return;
  const engine::Object& touched = collider->GetObject();
  engine::Log::Debug("{}", touched.Tag());
  engine::Log::Debug("{}", touched.Name());
  // Happens for a touch on any part of him, also when neither tag below matches and no motion
  // follows.
  if (auto* subPopup = SubPopup::Slot()) subPopup->HideSubPopup();
  // The whisper passes -1 because its action is reported later, as 1, when the player comes near
  // him. The hand's motion has no such second step and reports action 0 as it starts.
  if (touched.CompareTag("ElvarnHead"))
    DissolveIntoMotion(timeline::kWhisper, SORVIA_STATE::VELKIN_WHISPER, -1);
  else if (touched.CompareTag("ElvarnHand"))
    DissolveIntoMotion(timeline::kMagic, SORVIA_STATE::VELKIN_PLAYING_MOTION, 0);
}

}  // namespace Ravo::elvarn
