#pragma once
// The on-screen control layer of the AR scenes: the buttons used while the character is out (title,
// photo, action list, pause, settings, reset, and the motions sleep, wait, magic, whisper and go
// back), kept in step with the experience state; the motion swap (dissolve out, load the motion's
// timeline, dissolve in); the leave flow; the loading message; the white fades; and the factory and
// parent of the popups other managers open.
//
//   Wiring, on the first frame: loading message off, buttons subscribed (OnFirstFrame)
//   State reaction: ApplyState, for every published state
//   Motions: StartMotionSwap -> FinishMotionSwap once the character has dissolved out
//   Leave: LeaveSetup -> (story) -> StartLeaveMotion
//   Photo: OnCaptureButton, HandleMediaSaveCallback (game_ui_manager_capture.cpp)
#include <array>
#include <functional>
#include <memory>

#include "core/singleton_behaviour.h"
#include "core/sorvia_state.h"
#include "platform/content/fields.h"
#include "platform/object/handle.h"

namespace engine {
class Button;
class Image;
class UiRect;
struct Sprite;
struct Texture;
}  // namespace engine

namespace Ravo::popup {
class ErrorPopup;
class HowToPlayPopup;
class LoadingMessage;
class PopupBase;
class SimpleMessagePopup;
}  // namespace Ravo::popup

namespace Ravo::manager {

class GameUIManager : public SingletonBehaviour<GameUIManager> {
 public:
  // Popup factories: a copy of the template under the HUD (or `parent`), not yet shown; null when the
  // template is missing.
  popup::ErrorPopup* CreateErrorPopup();
  popup::SimpleMessagePopup* CreateSimpleMessagePopup();
  popup::HowToPlayPopup* CreateHowToPlayPopup(engine::ObjectHandle parent = {});
  popup::PopupBase* CreateHowToPlayFirstPopup(engine::ObjectHandle parent = {});

  void LoadingMessageActive(bool flg);
  // The pause icon follows the director's pause state; the icons may differ in size.
  void PauseButtonImageChange();
  // Marks a counted motion as seen (0 magic, 1 whisper); the second one stores ALLACTION_PLAY.
  void CheckLeaveMotionActive(int index);
  // The leave motion, with the "leave" story first when asked.
  void LeaveSetup(bool playStory);
  void ShowWhite();
  void HideWhite();
  // White flash (0.4 s in, 1 s hold, 0.4 s out), then the action. Without the white image the action
  // never runs.
  void ShowLeaveFinishAnim(std::function<void()> onFinishedAnim);
  // The photo has been taken.
  void HandleMediaSaveCallback(std::shared_ptr<engine::Texture> texture);

  static void DescribeFields(engine::Fields<GameUIManager>& f);

  engine::Ref<engine::Button> titleButton;
  engine::Ref<engine::Button> CaptureButton;
  engine::TemplateRef ErrorPopupPrefab;
  engine::TemplateRef CapturePreviewPopupPrefab;
  engine::Ref<engine::Button> actionListButton;
  engine::Ref<engine::UiRect> actionList;
  engine::Ref<engine::Button> pauseButton;
  engine::Ref<engine::Button> settingButton;
  engine::TemplateRef settingPopupPrefab;
  engine::Ref<engine::Button> waitButton;
  engine::Ref<engine::Button> magicButton;
  engine::Ref<engine::Button> whisperButton;
  engine::Ref<engine::Button> gobackButton;
  engine::Ref<popup::LoadingMessage> loadingMessage;
  engine::TemplateRef simpleMessagePopupPrefab;
  engine::Ref<engine::Button> resetButton;
  engine::Ref<engine::Button> sleepButton;
  std::shared_ptr<engine::Sprite> pauseImage;
  std::shared_ptr<engine::Sprite> playImage;
  engine::TemplateRef howToPlayPopupPrefab;
  engine::TemplateRef howToPlayFirstPopupPrefab;
  engine::Ref<engine::Image> whiteBack;
  // Not content: this scene's own state.
  std::array<bool, 2> isPlayedMotion{false, false};
  engine::Ref<engine::UiRect> pauseButtonRectTransform;
  bool showChair = false;  // marker scene: the sleep button brought out chair and table

 protected:
  void OnFirstFrame() override;

 private:
  friend struct GameUIManagerProbe;  // tests finish dissolves that the character would report

  enum class Motion { Sleep, Wait, Magic, Whisper };

  void ApplyState(SORVIA_STATE s);
  void SubscribeButtons();
  // The motion buttons other than sleep act only while the character idles, or in the marker scene.
  bool MotionClickAllowed() const;
  bool IsMarkerScene() const;

  void OnActionListButton();
  void OnPauseButton();
  void OnSettingButton();
  void OnGobackButton();
  void OnCaptureButton();
  void Reset();
  void StartMotionSwap(Motion motion);
  void FinishMotionSwap(Motion motion);
  void OnLeaveStoryRead();
  // After the dissolve-out: the "Leave" timeline; `resume` when the story had paused the director.
  void StartLeaveMotion(bool resume);
  void SaveVolume();

  // ALLACTION_PLAY as stored, read on the first frame and kept in step with this HUD's own write
  // (the only writer in a scene): a store read costs a file lock, far more than a state reaction.
  bool allActionPlayed_ = false;

  template <class T>
  T* CreatePopup(const engine::TemplateRef& prefab, engine::ObjectHandle parent);
  void FadeWhite(float from, float to);
};

}  // namespace Ravo::manager
