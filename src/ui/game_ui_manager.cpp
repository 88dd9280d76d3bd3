/*
 * Connects the HUD's buttons to the managers that run the character, sound, saved data and scene
 * changes. Clicks are throttled, or taken once for the title, and some motions also pass a state
 * filter; published states come back through ApplyState, which decides which buttons respond.
 * Motion swaps and the leave flow run in steps: the character dissolves out, a callback loads the
 * next timeline while he is out of sight, and then he is shown again. Managers are looked up at
 * the moment of use and may be absent.
 */
#include "ui/game_ui_manager.h"

#include "ar/ar_common_util.h"
#include "audio/audio_manager.h"
#include "audio/elvarn_voice_manager.h"
#include "audio/volume_manager.h"
#include "character/message_manager.h"
#include "character/sorvia_time_line_manager.h"
#include "character/sorvia_timeline_effect_manager.h"
#include "character/timeline_names.h"
#include "core/save_data_manager.h"
#include "core/sorvia_state_manager.h"
#include "core/transition_manager.h"
#include "platform/render/sprite.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_rect.h"
#include "ui/button_utility.h"
#include "ui/error_popup.h"
#include "ui/how_to_play_popup.h"
#include "ui/loading_message.h"
#include "ui/setting_popup.h"
#include "ui/simple_message_popup.h"
#include "ui/sub_popup.h"
#include "world/elvarn_material_controller.h"

namespace Ravo::manager {
namespace {

using manager::ElvarnMaterialController;

constexpr double kClickThrottleSeconds = 1.0;
// Used for both halves of a swap, so the character takes 1.0 s to go and another 1.0 s to return.
constexpr float kDissolveSeconds = 1.0f;
constexpr float kWhiteFadeSeconds = 0.4f;
constexpr double kWhiteHoldSeconds = 1.0;

// A manager's slot may be empty. This helper and those below then do nothing or return false, so
// callers need no null check of their own.
void PlaySE(SE se) {
  if (AudioManager* audio = AudioManager::Slot()) audio->PlaySE(se);
}

// HUD buttons grow by 0.2 within 0.04 s while pressed.
void Feedback(engine::Button* button) {
  if (utility::ButtonUtility* u = utility::ButtonUtility::Slot()) u->SetButtonAnimation(button, 0.04f, 0.2f);
}

// Without a save manager the flag reads as false: go back starts locked and the first play counts
// as not complete.
bool StoredFlag(DATA_KEY key) {
  SaveDataManager* save = SaveDataManager::Slot();
  return save && save->GetSaveData(key);
}

void PauseDirector(bool pause) {
  if (SorviaTimeLineManager* director = SorviaTimeLineManager::Slot()) director->TimelinePause(pause);
}

void StopAllEffects() {
  if (SorviaTimelineEffectManager* effects = SorviaTimelineEffectManager::Slot())
    effects->PauseAllEffect(true);
}

void LoadTimeline(const std::string& name) {
  if (SorviaTimeLineManager* director = SorviaTimeLineManager::Slot()) director->LoadTimeline(name, true);
}

void ChangeState(SORVIA_STATE state) {
  if (SorviaStateManager* states = SorviaStateManager::Slot()) states->ChangeState(state);
}

void ShowCharacter() {
  if (ElvarnMaterialController* m = ElvarnMaterialController::Slot())
    m->ShowElvarn(kDissolveSeconds, nullptr, true);
}

// The close action of the settings popup: the sliders only changed the live volumes.
void SaveVolumes() {
  SaveDataManager* save = SaveDataManager::Slot();
  VolumeManager* volumes = VolumeManager::Slot();
  if (save && volumes) save->SaveVolume(volumes->SeVolume, volumes->VoiceVolume);
}

}  // namespace

// The quoted names tie template content to members, so a changed string cuts the link while the
// code still compiles. isPlayedMotion, showChair and pauseButtonRectTransform are left out because
// they are set at run time.
void GameUIManager::DescribeFields(engine::Fields<GameUIManager>& f) {
  f.Add("titleButton", &GameUIManager::titleButton)
      .Add("CaptureButton", &GameUIManager::CaptureButton)
      .Add("ErrorPopupPrefab", &GameUIManager::ErrorPopupPrefab)
      .Add("CapturePreviewPopupPrefab", &GameUIManager::CapturePreviewPopupPrefab)
      .Add("actionListButton", &GameUIManager::actionListButton)
      .Add("actionList", &GameUIManager::actionList)
      .Add("pauseButton", &GameUIManager::pauseButton)
      .Add("settingButton", &GameUIManager::settingButton)
      .Add("settingPopupPrefab", &GameUIManager::settingPopupPrefab)
      .Add("waitButton", &GameUIManager::waitButton)
      .Add("magicButton", &GameUIManager::magicButton)
      .Add("whisperButton", &GameUIManager::whisperButton)
      .Add("gobackButton", &GameUIManager::gobackButton)
      .Add("loadingMessage", &GameUIManager::loadingMessage)
      .Add("simpleMessagePopupPrefab", &GameUIManager::simpleMessagePopupPrefab)
      .Add("resetButton", &GameUIManager::resetButton)
      .Add("sleepButton", &GameUIManager::sleepButton)
      .Add("pauseImage", &GameUIManager::pauseImage)
      .Add("playImage", &GameUIManager::playImage)
      .Add("howToPlayPopupPrefab", &GameUIManager::howToPlayPopupPrefab)
      .Add("howToPlayFirstPopupPrefab", &GameUIManager::howToPlayFirstPopupPrefab)
      .Add("whiteBack", &GameUIManager::whiteBack);
}

// --- wiring

void GameUIManager::OnFirstFrame() {
  Require(loadingMessage, "loadingMessage").GetObject().SetActive(false);
  Require(actionListButton, "actionListButton").SetInteractable(false);
  // Cached for PauseButtonImageChange, which does nothing until this has run.
  pauseButtonRectTransform =
      engine::Ref<engine::UiRect>(engine::UiRect::Of(Require(pauseButton, "pauseButton").GetObject()));
  // Read before the state subscription below, because ApplyState combines this flag with the state
  // it receives. A state handled before the read would lock go back for a player who has already
  // earned it.
  allActionPlayed_ = StoredFlag(DATA_KEY::ALLACTION_PLAY);
  Require(gobackButton, "gobackButton").SetInteractable(allActionPlayed_);

  if (engine::Button* title = titleButton.Get()) {
    // Only the first click: the scene is on its way out after it.
    Own(title->OnClick().First().Subscribe([](engine::Unit) {
      PlaySE(SE::SE_OK);
      if (TransitionManager* transition = TransitionManager::Slot())
        transition->ChangeScene(SCENE_LIST::TITLE, nullptr);
    }));
    Feedback(title);
  }

  if (SorviaStateManager* states = SorviaStateManager::Slot())
    Own(states->OnChangeSorviaStateObservable.Subscribe([this](SORVIA_STATE s) { ApplyState(s); }));

  SubscribeButtons();
}

void GameUIManager::SubscribeButtons() {
  const auto throttled = [](engine::Button& b) { return b.OnClick().ThrottleFirst(kClickThrottleSeconds); };
  // The filter first: a refused click does not open the throttle window.
  const auto motion = [this](engine::Button& b) {
    return b.OnClick()
        .Where([this](const engine::Unit&) { return MotionClickAllowed(); })
        .ThrottleFirst(kClickThrottleSeconds);
  };
  // A button missing from the template gets no subscription and does not hold up the others. The
  // stream comes from the passed function, so each button has its own order of filter and
  // throttle. The handlers hold a bare this, which is why the subscription is handed to Own.
  const auto on = [this](const engine::Ref<engine::Button>& ref, auto stream, std::function<void()> handler) {
    if (engine::Button* b = ref.Get()) Own(stream(*b).Subscribe([handler](engine::Unit) { handler(); }));
    Feedback(ref.Get());
  };

  on(actionListButton, throttled, [this] { OnActionListButton(); });
  on(CaptureButton, throttled, [this] { OnCaptureButton(); });
  // The throttle comes first here, the reverse of the motion stream: a click without a director at
  // 0.0 s still blocks one at 0.5 s. In the motion stream a refused click at 0.0 s leaves the one
  // at 0.5 s free to pass.
  on(
      pauseButton,
      [](engine::Button& b) {
        return b.OnClick().ThrottleFirst(kClickThrottleSeconds).Where([](const engine::Unit&) {
          return SorviaTimeLineManager::Slot() != nullptr;
        });
      },
      [this] { OnPauseButton(); });
  on(settingButton, throttled, [this] { OnSettingButton(); });
  on(resetButton, throttled, [this] { Reset(); });
  // Sleep has no state filter: it may cut into any motion, even the leave motion.
  on(sleepButton, throttled, [this] { StartMotionSwap(Motion::Sleep); });
  on(waitButton, motion, [this] { StartMotionSwap(Motion::Wait); });
  on(magicButton, motion, [this] { StartMotionSwap(Motion::Magic); });
  on(whisperButton, motion, [this] { StartMotionSwap(Motion::Whisper); });
  on(gobackButton, motion, [this] { OnGobackButton(); });
}

bool GameUIManager::IsMarkerScene() const {
  const SorviaStateManager* states = SorviaStateManager::Slot();
  return states && states->GetARMode() == AR_MODE::MARKER;
}

// ApplyState leaves the wait button responsive in every state, so this check is what turns its
// clicks away outside VELKIN_MOTION_SELECT. The marker scene accepts clicks in any state; without
// a state manager they are all refused.
bool GameUIManager::MotionClickAllowed() const {
  const SorviaStateManager* states = SorviaStateManager::Slot();
  return states && (states->SorviaState == SORVIA_STATE::VELKIN_MOTION_SELECT ||
                    states->GetARMode() == AR_MODE::MARKER);
}

// --- state reaction

void GameUIManager::ApplyState(SORVIA_STATE s) {
  // The > tests here and below rely on the order in which SORVIA_STATE lists its values, so a new
  // state must be placed according to the buttons it should allow. VELKIN_SUMMON itself still
  // keeps the action list shut.
  const bool menuUsable = s > SORVIA_STATE::VELKIN_SUMMON;
  Require(actionListButton, "actionListButton").SetInteractable(menuUsable);
  // Closes a list left open when the world goes away; never opens it.
  engine::Object& list = Require(actionList, "actionList").GetObject();
  if (list.ActiveInHierarchy()) list.SetActive(menuUsable);
  Require(pauseButton, "pauseButton").SetInteractable(s > SORVIA_STATE::PLANE_SEARCH);
  if (engine::Button* b = waitButton.Get()) b->SetInteractable(true);
  if (engine::Button* b = sleepButton.Get()) b->SetInteractable(true);
  const bool motionRunning = IsMotionState(s);
  // In the marker scene a motion may interrupt another.
  const bool motionButtons = IsMarkerScene() || !motionRunning;
  Require(magicButton, "magicButton").SetInteractable(motionButtons);
  Require(whisperButton, "whisperButton").SetInteractable(motionButtons);
  // Unlike magic and whisper, go back stays off during a motion in the marker scene too.
  if (engine::Button* b = gobackButton.Get()) b->SetInteractable(!motionRunning && allActionPlayed_);
}

// --- buttons

void GameUIManager::OnActionListButton() {
  engine::Object& list = Require(actionList, "actionList").GetObject();
  list.SetActive(!list.ActiveInHierarchy());
  PlaySE(SE::SE_OK);
}

void GameUIManager::OnPauseButton() {
  // Toggle first: PauseButtonImageChange asks the director for its pause state and would otherwise
  // pick the old icon.
  if (SorviaTimeLineManager* director = SorviaTimeLineManager::Slot())
    director->TimelinePause(!director->IsTimelinePause());
  PauseButtonImageChange();
  PlaySE(SE::SE_OK);
}

void GameUIManager::OnSettingButton() {
  if (auto* setting = CreatePopup<popup::SettingPopup>(settingPopupPrefab, GetObjectHandle())) {
    // Set before Show, so that the save is in place however soon the popup closes. The click sound
    // below plays even when no popup could be created.
    setting->OnClosePopupCompleteCallback = SaveVolumes;
    setting->Show(true);
  }
  PlaySE(SE::SE_OK);
  engine::Log::Debug("settingButton callback");
}

void GameUIManager::OnGobackButton() {
  PlaySE(SE::SE_OK);
  PauseDirector(true);
  StopAllEffects();
  // The flag is inverted: as long as FIRSTPLAY_COMPLETE is not stored, the story is played before
  // leaving.
  LeaveSetup(!StoredFlag(DATA_KEY::FIRSTPLAY_COMPLETE));
}

// Unlike a motion swap, this does not dissolve the character out first. LostTrackingFunc comes
// last, when state, voice, effects and timeline have already been put back.
void GameUIManager::Reset() {
  engine::Log::Debug("RESET");
  // The tracking-lost step below remembers this state and restores it after re-placement.
  ChangeState(SORVIA_STATE::VELKIN_MOTION_SELECT);
  if (ElvarnVoiceManager* voice = ElvarnVoiceManager::Slot()) voice->ResetVoice();
  if (ElvarnMaterialController* m = ElvarnMaterialController::Slot()) {
    m->SetRealWorldStencil();
    m->ShowElvarn(kDissolveSeconds, nullptr, true);
  }
  StopAllEffects();
  if (SorviaTimeLineManager* director = SorviaTimeLineManager::Slot())
    director->PlayNextPlayableAssets(timeline::kIdle);
  if (manager::ARCommonUtil* ar = manager::ARCommonUtil::Slot()) ar->LostTrackingFunc();
}

// --- motion swap

void GameUIManager::StartMotionSwap(Motion motion) {
  // Chair and table come out through Sleep in the marker scene, so another motion there has to put
  // them away. Sleep skips this because it wants them, and clearing showChair keeps the next
  // motion from hiding them again.
  if (motion != Motion::Sleep && showChair && IsMarkerScene()) {
    if (SorviaTimeLineManager* director = SorviaTimeLineManager::Slot()) {
      director->HideChair();
      director->HideTable();
    }
    showChair = false;
  }
  PauseDirector(true);
  StopAllEffects();
  if (ElvarnMaterialController* m = ElvarnMaterialController::Slot()) {
    // The dissolve outlasts this call, so the callback holds a Ref and tests it: a HUD destroyed
    // within that second is not touched.
    engine::Ref<GameUIManager> self(this);
    m->HideElvarn(
        kDissolveSeconds,
        [self, motion] {
          if (self) self->FinishMotionSwap(motion);
        },
        true);
  }
  if (SubPopup* hint = SubPopup::Slot()) hint->HideSubPopup();
  if (motion != Motion::Sleep) PlaySE(SE::SE_OK);
}

// Runs with the character dissolved out. Each case loads its timeline before showing him, so the
// jump to the new pose is not seen. Magic and Whisper also publish a state, which ApplyState
// answers by setting the buttons again; Sleep and Wait publish none here.
void GameUIManager::FinishMotionSwap(Motion motion) {
  switch (motion) {
    case Motion::Sleep:
      LoadTimeline(timeline::kSleep2);
      if (IsMarkerScene()) {
        // The director dissolves in the character with his chair and table.
        if (SorviaTimeLineManager* director = SorviaTimeLineManager::Slot())
          director->SleepTimelineShowARWorld();
        showChair = true;
      } else {
        ShowCharacter();
      }
      break;
    case Motion::Wait: {
      LoadTimeline(timeline::RandomIdleVariation(GetEngine().Random()));
      ShowCharacter();
      break;
    }
    case Motion::Magic:
      LoadTimeline(timeline::kMagic);
      // Marked before the state change: once ApplyState has handled a motion state, go back is off
      // and the early return in CheckLeaveMotionActive no longer applies.
      CheckLeaveMotionActive(0);
      ChangeState(SORVIA_STATE::VELKIN_PLAYING_MOTION);
      ShowCharacter();
      break;
    case Motion::Whisper:
      // Counted only once the user has come close (the touch controller reports it).
      LoadTimeline(timeline::kWhisper);
      ChangeState(SORVIA_STATE::VELKIN_WHISPER);
      ShowCharacter();
      break;
  }
}

// Starting from {false, false}, index 0 gives {true, false} and the loop returns at the second
// entry; index 1 then gives {true, true} and the flag is stored. An index of -1 or 2 is ignored.
void GameUIManager::CheckLeaveMotionActive(int index) {
  if (index < 0 || index >= static_cast<int>(isPlayedMotion.size())) return;
  isPlayedMotion[static_cast<size_t>(index)] = true;
  // This class switches go back on only when allActionPlayed_ holds, so finding it on means the
  // flag needs no second write.
  if (engine::Button* goback = gobackButton.Get(); goback && goback->Interactable()) return;
  for (bool played : isPlayedMotion)
    if (!played) return;
  // The button itself follows at the next published state outside a motion.
  if (SaveDataManager* save = SaveDataManager::Slot()) {
    save->SaveDataSet(DATA_KEY::ALLACTION_PLAY, true);
    save->SaveExcute();
    // Set only along with the write, so without a save manager go back stays locked.
    allActionPlayed_ = true;
  }
}

// --- leave flow

void GameUIManager::LeaveSetup(bool playStory) {
  engine::Ref<GameUIManager> self(this);
  // Both branches reach StartLeaveMotion through a dissolve-out. The direct one passes false; the
  // story one goes through LoadScenario and OnLeaveStoryRead and passes true, because the director
  // is paused just before the story and has to be resumed.
  if (!playStory) {
    if (ElvarnMaterialController* m = ElvarnMaterialController::Slot())
      m->HideElvarn(
          kDissolveSeconds,
          [self] {
            if (self) self->StartLeaveMotion(false);
          },
          true);
    return;
  }
  PauseDirector(true);
  // Without the story player the director stays paused and the leave motion never starts.
  MessageManager* story = MessageManager::Slot();
  if (!story) return;
  story->GetObject().SetActive(true);
  story->LoadScenario("leave", [self] {
    if (self) self->OnLeaveStoryRead();
  });
}

void GameUIManager::OnLeaveStoryRead() {
  if (MessageManager* story = MessageManager::Slot()) story->GetObject().SetActive(false);
  if (ElvarnMaterialController* m = ElvarnMaterialController::Slot()) {
    engine::Ref<GameUIManager> self(this);
    m->HideElvarn(
        kDissolveSeconds,
        [self] {
          if (self) self->StartLeaveMotion(true);
        },
        true);
  }
}

void GameUIManager::StartLeaveMotion(bool resume) {
  LoadTimeline(timeline::kLeave);
  // The story paused the player, its effects and the voice.
  if (resume) PauseDirector(false);
  ChangeState(SORVIA_STATE::VELKIN_RETURN);
  ShowCharacter();
}

// --- pause icon, loading message, white image

void GameUIManager::PauseButtonImageChange() {
  engine::UiRect* rect = pauseButtonRectTransform.Get();
  if (!rect) return;
  SorviaTimeLineManager* director = SorviaTimeLineManager::Slot();
  // A paused timeline gives the play icon; a running one, or no director at all, gives the pause
  // icon. The picture thus shows what a click will do.
  const std::shared_ptr<engine::Sprite>& sprite =
      director && director->IsTimelinePause() ? playImage : pauseImage;
  if (engine::Button* button = pauseButton.Get())
    if (auto* image = button->GetObject().GetComponent<engine::Image>()) image->sprite = sprite;
  // A sprite of 64 by 48 makes the button 64 by 48, whatever its size was before. With no sprite
  // the old size stays.
  if (sprite) rect->SetSize({static_cast<float>(sprite->Width()), static_cast<float>(sprite->Height())});
}

void GameUIManager::LoadingMessageActive(bool flg) {
  Require(loadingMessage, "loadingMessage").GetObject().SetActive(flg);
}

namespace {

// The image must exist at the call, since SetLink goes through it; both callers test whiteBack
// first. Later the getter and setter test the Ref on each use, so an image lost during the fade is
// left alone.
engine::Tween FadeAlpha(const engine::Ref<engine::Image>& image, float to) {
  return engine::Tweens::Float([image] { return image ? image->color.a : 0.0f; },
                               [image](float a) {
                                 if (image) image->color.a = a;
                               },
                               to, kWhiteFadeSeconds)
      .SetLink(image->GetObjectHandle());
}

}  // namespace

void GameUIManager::FadeWhite(float from, float to) {
  engine::Image* image = whiteBack.Get();
  if (!image) return;
  // Written before the tween is made, because its getter reads the alpha from the image. Whatever
  // an earlier fade left behind is replaced by the given start value.
  image->color = {1, 1, 1, from};
  FadeAlpha(whiteBack, to);
}

void GameUIManager::ShowWhite() {
  FadeWhite(0, 1);
}
void GameUIManager::HideWhite() {
  FadeWhite(1, 0);
}

void GameUIManager::ShowLeaveFinishAnim(std::function<void()> onFinishedAnim) {
  engine::Image* image = whiteBack.Get();
  if (!image) return;
  image->color = {1, 1, 1, 0};
  // The action comes 0.4 + 1.0 + 0.4 = 1.8 s after the start, once the white has cleared. It is
  // moved into the sequence's callback, which then owns it, and an empty function is skipped.
  engine::Sequence flash = engine::Tweens::NewSequence();
  flash.Append(FadeAlpha(whiteBack, 1))
      .AppendInterval(kWhiteHoldSeconds)
      .Append(FadeAlpha(whiteBack, 0))
      .AppendCallback([action = std::move(onFinishedAnim)] {
        if (action) action();
      });
  flash.SetLink(image->GetObjectHandle());
}

// --- popups

template <class T>
T* GameUIManager::CreatePopup(const engine::TemplateRef& prefab, engine::ObjectHandle parent) {
  if (!prefab) {
    engine::Log::Warning("{}: no template set for {}", GetObject().Path(), engine::TypeNameOf<T>());
    return nullptr;
  }
  // An empty parent falls back to the HUD's own object. The component is looked for on the root
  // first and then below it, so a template may keep its popup class on a child.
  engine::Object* root = GetEngine().Instantiate(prefab.name, parent ? parent : GetObjectHandle()).Get();
  if (!root) return nullptr;
  T* popup = root->GetComponent<T>();
  if (!popup) popup = root->GetComponentInChildren<T>(true);
  if (!popup) engine::Log::Error("template \"{}\" has no {}", prefab.name, engine::TypeNameOf<T>());
  return popup;
}

popup::ErrorPopup* GameUIManager::CreateErrorPopup() {
  return CreatePopup<popup::ErrorPopup>(ErrorPopupPrefab, GetObjectHandle());
}
popup::SimpleMessagePopup* GameUIManager::CreateSimpleMessagePopup() {
  return CreatePopup<popup::SimpleMessagePopup>(simpleMessagePopupPrefab, GetObjectHandle());
}
popup::HowToPlayPopup* GameUIManager::CreateHowToPlayPopup(engine::ObjectHandle parent) {
  return CreatePopup<popup::HowToPlayPopup>(howToPlayPopupPrefab, parent);
}
// Fetched as PopupBase, so the caller works with the base's interface alone and need not know the
// class in the template.
popup::PopupBase* GameUIManager::CreateHowToPlayFirstPopup(engine::ObjectHandle parent) {
  return CreatePopup<popup::PopupBase>(howToPlayFirstPopupPrefab, parent);
}

}  // namespace Ravo::manager
