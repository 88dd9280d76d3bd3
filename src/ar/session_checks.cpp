/*
 * Holds steps for starting and ending an AR session: the wake-up tap watch, the choice of mode
 * setup, the start-up error popup and the ways out of the scene. The functions keep no state and
 * look up the managers they need when they run.
 */
#include "ar/session_checks.h"

#include "ar/ar_common_util.h"
#include "core/sorvia_state_manager.h"
#include "core/transition_manager.h"
#include "platform/device/device.h"
#include "platform/loop/streams.h"
#include "ui/error_popup.h"
#include "ui/game_ui_manager.h"

namespace Ravo::utility {

void WatchWakeUpTap(engine::Component& owner) {
  engine::Engine* e = &owner.GetEngine();
  owner.Own(engine::EveryUpdate()
                .Where([e](long long) {
                  const manager::SorviaStateManager* state = manager::SorviaStateManager::Slot();
                  if (!state || state->SorviaState != manager::SORVIA_STATE::VELKIN_SUMMON) return false;
                  const engine::InputState& input = e->GetInput();
                  // True on every frame a finger stays down, not just the first, so the wake-up
                  // function may run repeatedly until the state leaves VELKIN_SUMMON.
                  return input.TouchCount() > 0 || input.mouseButtonDown;
                })
                .Subscribe([&owner](long long) {
                  manager::ARCommonUtil& util = owner.Require(manager::ARCommonUtil::Slot(), "ARCommonUtil");
                  // The touch flag is passed on instead of being tested here, so the wake-up
                  // function is also called when it is false.
                  util.VelkinTapWakeUpFunc(util.GetTouchOkFlg());
                }));
}

void RunModeSetup(const engine::Component& owner, const std::function<void()>& nonMarker,
                  const std::function<void()>& marker) {
  // Runs one of the two setups before returning; the mode must already be set by then.
  switch (owner.Require(manager::SorviaStateManager::Slot(), "SorviaStateManager").GetARMode()) {
    case manager::AR_MODE::NONMARKER:
      nonMarker();
      break;
    case manager::AR_MODE::MARKER:
      marker();
      break;
  }
}

void HideMessageCanvas() {
  engine::Engine* e = engine::Engine::Current();
  if (!e) return;
  if (engine::Object* canvas = e->FindWithTag("MessageCanvas").Get()) canvas->SetActive(false);
}

void ShowStartupErrorPopup(void (popup::ErrorPopup::*setMessage)(), std::function<void()> onClose) {
  manager::GameUIManager* hud = manager::GameUIManager::Slot();
  // Without the HUD there is nowhere to show the popup, so the error is logged and onClose is not
  // run.
  if (!hud) {
    engine::Log::Error("GameUIManager is missing: the start-up error cannot be shown");
    return;
  }
  popup::ErrorPopup* popup = hud->CreateErrorPopup();
  if (!popup) return;
  (popup->*setMessage)();
  // The message is set before the popup is shown, and the close callback is attached last.
  popup->Show(true);
  popup->SetCloseCallback(std::move(onClose));
}

void QuitApplication() {
  // Does nothing when there is no current device.
  if (engine::Device* device = engine::Device::Current()) device->application->Quit();
}

void ReturnToTitle() {
  // Without a transition manager the scene stays as it is.
  if (manager::TransitionManager* transition = manager::TransitionManager::Slot())
    transition->ChangeScene(manager::SCENE_LIST::TITLE, nullptr);
}

}  // namespace Ravo::utility
