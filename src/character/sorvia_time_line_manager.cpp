/*
 * Keeps one character timeline on the player and carries out what its event clips ask for:
 * changing state, moving on to another timeline, dissolving the props or the character. Every
 * change of timeline ends in LoadTimeline, which releases the old asset, assigns the new one and
 * starts it. State changes come back through a subscription made on the first frame, which hides
 * the props and resets the whisper flag. Clips leave the wake and whisper flags behind for later
 * checks. OnCreate must have found the player before anything here can play or pause.
 */
#include "character/sorvia_time_line_manager.h"

#include "ar/ar_common_util.h"
#include "audio/elvarn_voice_manager.h"
#include "character/sorvia_timeline_effect_manager.h"
#include "character/timeline_names.h"
#include "core/data_key.h"
#include "core/save_data_manager.h"
#include "core/sorvia_state_manager.h"
#include "core/transition_manager.h"
#include "platform/object/layers.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/resources/resources.h"
#include "platform/timeline/timeline_asset.h"
#include "platform/timeline/timeline_player.h"
#include "platform/timeline/timeline_system.h"
#include "ui/error_popup.h"
#include "ui/game_ui_manager.h"
#include "ui/sub_popup.h"
#include "world/bg_manager.h"
#include "world/dissolve_manager.h"
#include "world/elvarn_material_controller.h"

namespace Ravo::manager {
namespace {

// A manager the director cannot do without once it runs; the error names it.
template <class T>
T& Needed(const engine::Component& self, std::string_view name) {
  // The slot is read at each call and never stored, so a manager that appears later or is replaced
  // is picked up without any wiring.
  return self.Require(engine::Ref<T>(T::Slot()), name);
}

}  // namespace

void SorviaTimeLineManager::DescribeFields(engine::Fields<SorviaTimeLineManager>& f) {
  // The player is not among the fields: OnCreate takes it from the director's own object.
  f.Add("chairRenderer", &SorviaTimeLineManager::chairRenderer).Add("tableObject", &SorviaTimeLineManager::tableObject);
}

engine::TimelinePlayer& SorviaTimeLineManager::Player() const { return Require(director, "director"); }

// ---------------------------------------------------------------- start-up

void SorviaTimeLineManager::OnCreate() {
  // An instance that fails this check keeps an empty director reference, so IsTimelinePause
  // reports true on it and Player() has nothing to return.
  if (!CheckInstance()) return;
  director = engine::Ref<engine::TimelinePlayer>(GetObject().GetComponent<engine::TimelinePlayer>());
  // Nothing plays before the first frame decides what to play.
  if (engine::TimelinePlayer* player = director.Get()) player->SetAsset(nullptr);
}

void SorviaTimeLineManager::OnFirstFrame() {
  SorviaStateManager* state = SorviaStateManager::Slot();
  const bool marker = state && state->GetARMode() == AR_MODE::MARKER;
  // Goes straight to LoadTimeline, so starting with kIdle does not request the motion select state
  // as PlayNextPlayableAssets would. Without a state manager the choice falls to kSleep.
  LoadTimeline(marker ? timeline::kIdle : timeline::kSleep, true);
  // Set before the pause below, so that TimelinePause no longer treats the call as one made before
  // the start.
  started_ = true;
  // Paused before it started (the app went to the background in the frame the world was placed):
  // the first timeline waits, from its start, for the resume.
  if (pausedBeforeStart_) TimelinePause(true);
  if (state) {
    Own(state->OnChangeSorviaStateObservable.Subscribe([this](SORVIA_STATE s) { OnStateDelivered(s); }));
    if (!marker) {
      // The filter keeps the prompt untouched in every other state. Without it, a false whisper
      // flag would hide the tap prompt of the sleep timeline on each update.
      Own(GetEngine()
              .EveryUpdate()
              .Where([](long long) {
                const SorviaStateManager* s = SorviaStateManager::Slot();
                return s && s->SorviaState == SORVIA_STATE::VELKIN_WHISPER;
              })
              .Subscribe([this](long long) { UpdateWhisperPrompt(); }));
    }
  }
  Player().Evaluate();
}

void SorviaTimeLineManager::OnStateDelivered(SORVIA_STATE state) {
  // Clearing the flag here means a true left over from an earlier whisper cannot bring up the
  // prompt as soon as the whisper state is entered again.
  if (state == SORVIA_STATE::VELKIN_MOTION_SELECT) {
    SetHideChairTable();
    elvarnWhisperCheckFlg = false;
    engine::Log::Debug("距離検査フラグFalse");
  } else if (state == SORVIA_STATE::PLANE_SEARCH) {
    if (BgManager* bg = BgManager::Slot()) bg->SetAnotherWorldStencil();
  }
}

// Runs on each update of the whisper state, so a clip only has to set the flag and the popup
// follows on the next update.
void SorviaTimeLineManager::UpdateWhisperPrompt() {
  SubPopup& prompt = Needed<SubPopup>(*this, "SubPopup");
  if (elvarnWhisperCheckFlg) prompt.ShowSubPopup(SUBPOPUP_TEXT::WHISPER);
  else prompt.HideSubPopup();
}

// ---------------------------------------------------------------- loading

void SorviaTimeLineManager::ReleaseCurrentTimeline() {
  // The player itself is the record of what is loaded, so this must run before the next SetAsset:
  // afterwards the old name is gone. An empty player has nothing to release.
  const auto asset = Player().Asset();
  if (!asset) return;
  // The player keeps its copy until the next one is assigned; the cache lets go now, so at most one
  // timeline stays resident.
  if (auto* resources = GetEngine().Services().Get<engine::Resources>()) resources->Release(asset->Name());
}

void SorviaTimeLineManager::LoadTimeline(const std::string& name, bool play) {
  engine::TimelinePlayer& player = Player();
  ReleaseCurrentTimeline();
  // A name with no resource leaves the player empty: nothing plays.
  player.SetAsset(engine::TimelineSystem::Of(GetEngine()).Load(kTimelineFolder + name));
  if (play) {
    // Rewinding comes before Evaluate, so the first pose does not depend on where the previous
    // timeline stopped.
    player.SetTime(0);
    player.Evaluate();  // the first frame shows in this very frame
    player.Play();
  }
  // Comes after Play, so that IsTimelinePause already gives the new answer when the HUD updates
  // its button.
  if (GameUIManager* hud = GameUIManager::Slot()) hud->PauseButtonImageChange();
}

void SorviaTimeLineManager::PlayNextPlayableAssets(const std::string& name) {
  ReleaseCurrentTimeline();
  // Only kIdle brings the motion select state with it. For any other name the state stays as it is
  // until something else, such as a clip's hook, changes it.
  if (name == timeline::kIdle) ChangeStateMotionSelect();
  LoadTimeline(name, true);
}

void SorviaTimeLineManager::ChoiceIdleMotion() {
  PlayNextPlayableAssets(timeline::RandomIdleVariation(GetEngine().Random()));
}

// ---------------------------------------------------------------- pause

void SorviaTimeLineManager::TimelinePause(bool pause) {
  if (!started_) pausedBeforeStart_ = pause;  // the last word before the start counts
  engine::TimelinePlayer& player = Player();
  // Looked up before the player is touched: if the effect manager is missing, the call fails with
  // timeline and voice unchanged instead of half paused. The voice manager is optional.
  SorviaTimelineEffectManager& effects = Needed<SorviaTimelineEffectManager>(*this, "SorviaTimelineEffectManager");
  if (pause) {
    player.Pause();
    effects.PauseAllEffect(false);
  } else {
    player.Resume();
    effects.ResumeAllEffect();
  }
  if (ElvarnVoiceManager* voice = ElvarnVoiceManager::Slot()) voice->PauseVoice(pause);
}

// True whenever nothing is playing, so an empty or missing player also counts as paused. It cannot
// tell a pause by the user from a timeline that failed to load.
bool SorviaTimeLineManager::IsTimelinePause() const {
  const engine::TimelinePlayer* player = director.Get();
  return !player || !player->IsPlaying();
}

// ---------------------------------------------------------------- state and flags

bool SorviaTimeLineManager::IsPlayingIdleMotion() const {
  // Judged by the state and not by the asset's name, so a variation picked by ChoiceIdleMotion
  // still counts as idle while the state stays the same.
  const SorviaStateManager* state = SorviaStateManager::Slot();
  return state && state->SorviaState == SORVIA_STATE::VELKIN_MOTION_SELECT;
}

void SorviaTimeLineManager::ChangeStateMotionSelect() {
  Needed<SorviaStateManager>(*this, "SorviaStateManager").ChangeState(SORVIA_STATE::VELKIN_MOTION_SELECT);
}

void SorviaTimeLineManager::ChangeStatePlayingMotion() {
  Needed<SorviaStateManager>(*this, "SorviaStateManager").ChangeState(SORVIA_STATE::VELKIN_PLAYING_MOTION);
}

// Raising the flag hides the prompt at once but starts nothing. The get-up timeline waits until a
// clip next calls CheckElvarnSleepFlg, so the change happens at a point the sleep timeline chose.
void SorviaTimeLineManager::SetElvarnWakeFlag(bool flag) {
  elvarnWakeFlg = flag;
  if (flag) Needed<SubPopup>(*this, "SubPopup").HideSubPopup();
}

void SorviaTimeLineManager::SetElvarnWhisperCheckFlg(bool flag) { elvarnWhisperCheckFlg = flag; }

void SorviaTimeLineManager::CheckElvarnSleepFlg() {
  // Marker mode starts with kIdle instead of kSleep, so there is no sleeper to wake and no tap to
  // ask for.
  if (Needed<SorviaStateManager>(*this, "SorviaStateManager").GetARMode() == AR_MODE::MARKER) return;
  SubPopup& prompt = Needed<SubPopup>(*this, "SubPopup");
  // Not woken yet: the sleep timeline stays on the player and only the prompt is shown. The flag
  // is looked at again when a clip next calls this.
  if (!elvarnWakeFlg) {
    prompt.ShowSubPopup(SUBPOPUP_TEXT::ELVARNTAP);
    return;
  }
  PlayNextPlayableAssets(timeline::kGetup);
  prompt.HideSubPopup();
}

// ---------------------------------------------------------------- ends of motions

void SorviaTimeLineManager::FinishStandardMotion() {
  SaveDataManager& save = Needed<SaveDataManager>(*this, "SaveDataManager");
  // With ALLACTION_PLAY unset the character goes back to idle. With it set and FIRSTPLAY_COMPLETE
  // unset the farewell begins. With both set it is idle again, so the farewell does not start from
  // here once the first play is complete.
  if (!save.GetSaveData(DATA_KEY::ALLACTION_PLAY) || save.GetSaveData(DATA_KEY::FIRSTPLAY_COMPLETE)) {
    PlayNextPlayableAssets(timeline::kIdle);
    return;
  }
  // Both counted motions seen in a first play: the HUD tells the farewell story, then "Leave".
  if (GameUIManager* hud = GameUIManager::Slot()) hud->LeaveSetup(true);
}

void SorviaTimeLineManager::FinishLeaveMotion() {
  SaveDataManager& save = Needed<SaveDataManager>(*this, "SaveDataManager");
  if (!save.GetSaveData(DATA_KEY::FIRSTPLAY_COMPLETE)) {
    // Written before the popup shows: quitting while it is open still counts the play.
    save.SaveDataSet(DATA_KEY::FIRSTPLAY_COMPLETE, true);
    save.SaveExcute();
    engine::Log::Debug("popup");
    if (popup::ErrorPopup* popup = Needed<GameUIManager>(*this, "GameUIManager").CreateErrorPopup()) {
      popup->SetMarkerARModeUnlockMessage();
      // Assigned before Show, so it is in place however soon the popup closes. It captures nothing
      // and looks up the transition manager at that moment, so it does not depend on the director
      // still existing.
      popup->OnClosePopupCompleteCallback = [] {
        if (TransitionManager* transition = TransitionManager::Slot()) transition->ChangeScene(SCENE_LIST::TITLE, nullptr);
      };
      popup->Show(true);
    }
    TimelinePause(true);
    return;
  }
  engine::Log::Debug("平面検知に戻す処理");
  // LoadTimeline starts what it loads, so the pause must come after this call; an earlier one
  // would be undone. This also requests the motion select state, which the callback below expects
  // to find and record.
  PlayNextPlayableAssets(timeline::kIdle);
  if (engine::Camera* camera = engine::Camera::Main()) {
    camera->HideLayers(engine::MaskOf(engine::kLayerARWorld));
    camera->HideLayers(engine::MaskOf(engine::kLayerARVelkin));
    camera->HideLayers(engine::MaskOf(engine::kLayerAnotherWorld));
  }
  ElvarnMaterialController& character = Needed<ElvarnMaterialController>(*this, "ElvarnMaterialController");
  character.SetRealWorldStencil();
  // A duration of zero skips the fade. The character is made visible again while the camera leaves
  // out its layer, so this is not seen.
  character.ShowElvarn(0, nullptr, false);
  TimelinePause(true);
  if (GameUIManager* hud = GameUIManager::Slot()) {
    hud->ShowLeaveFinishAnim([] {
      SorviaStateManager* state = SorviaStateManager::Slot();
      if (!state) return;
      // Re-placing the world restores the idle state and resumes the paused "Idle".
      if (ARCommonUtil* ar = ARCommonUtil::Slot()) ar->lostTrackingBeforeState = state->SorviaState;
      // Must follow the line that records the state. After the change, SorviaState would no longer
      // be the one to return to.
      state->ChangeState(SORVIA_STATE::PLANE_SEARCH);
    });
  }
}

// ---------------------------------------------------------------- props and the character

void SorviaTimeLineManager::HideChair() {
  Needed<DissolveManager>(*this, "DissolveManager")
      .HideChoiceMaterial(Require(chairRenderer, "chairRenderer"), kPropDissolveSeconds, true, nullptr);
}

void SorviaTimeLineManager::ShowChair() {
  Needed<DissolveManager>(*this, "DissolveManager")
      .ShowChoiceMaterial(Require(chairRenderer, "chairRenderer"), kPropDissolveSeconds, true, nullptr);
}

void SorviaTimeLineManager::ShowTable() {
  // A plain object handle does not go through Require here, so the missing case is raised by hand
  // under the field's name.
  engine::Object* table = tableObject.Get();
  if (!table) ThrowMissing("tableObject");
  Needed<DissolveManager>(*this, "DissolveManager").ShowChoiceObject(*table, kPropDissolveSeconds, true);
}

void SorviaTimeLineManager::HideTable() {
  engine::Object* table = tableObject.Get();
  if (!table) ThrowMissing("tableObject");
  Needed<DissolveManager>(*this, "DissolveManager").HideChoiceObject(*table, kPropDissolveSeconds, true);
}

void SorviaTimeLineManager::ShowElvarnTimeline() {
  Needed<ElvarnMaterialController>(*this, "ElvarnMaterialController").ShowElvarn(kPropDissolveSeconds, nullptr, true);
}

void SorviaTimeLineManager::HideElvarnTimeline() {
  Needed<ElvarnMaterialController>(*this, "ElvarnMaterialController").HideElvarn(kPropDissolveSeconds, nullptr, true);
}

void SorviaTimeLineManager::SleepTimelineShowARWorld() {
  // The character and both props use the same kPropDissolveSeconds, so they appear together. The
  // hiding counterpart takes away only the props; the character has a separate hook.
  ShowElvarnTimeline();
  ShowChair();
  ShowTable();
}

void SorviaTimeLineManager::SleepTimelineHideARWorld() {
  HideChair();
  HideTable();
}

void SorviaTimeLineManager::SetHideChairTable() {
  // Both props are resolved before either is changed, so a missing table does not leave the chair
  // hidden alone.
  engine::Renderer& chair = Require(chairRenderer, "chairRenderer");
  engine::Object* table = tableObject.Get();
  if (!table) ThrowMissing("tableObject");
  if (Needed<SorviaStateManager>(*this, "SorviaStateManager").GetARMode() == AR_MODE::MARKER) {
    DissolveManager& dissolve = Needed<DissolveManager>(*this, "DissolveManager");
    // In marker mode the props stay active and are hidden through the dissolve with zero duration.
    // In the other mode the whole objects are switched off below.
    dissolve.HideChoiceMaterial(chair, 0, false, nullptr);
    dissolve.HideChoiceObject(*table, 0, false);
    return;
  }
  chair.GetObject().SetActive(false);
  table->SetActive(false);
}

void SorviaTimeLineManager::SetLeaveElvarnStencil() {
  // Asked at the time of the call, because the user can walk in or out while a timeline plays.
  // Inside the other world the character gets the real world stencil, outside it the other
  // world's.
  const bool inside = Needed<BgManager>(*this, "BgManager").GetPlayerInsideFlg();
  ElvarnMaterialController& character = Needed<ElvarnMaterialController>(*this, "ElvarnMaterialController");
  if (inside) character.SetRealWorldStencil();
  else character.SetAnotherWorldStencil();
}

}  // namespace Ravo::manager
