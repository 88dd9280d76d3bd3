#include "ui/game_ui_manager_capture.h"

#include "audio/audio_manager.h"
#include "core/transition_manager.h"
#include "platform/rx/observable.h"
#include "ui/capture_manager.h"
#include "ui/capture_preview_popup.h"
#include "ui/game_ui_manager.h"

namespace Ravo::manager {
namespace {

constexpr double kCaptureThrottleSeconds = 1;

void OpenPreview(const engine::Ref<GameUIManager>& hudRef, const std::shared_ptr<engine::Texture>& picture) {
  GameUIManager* hud = hudRef.Get();
  if (!hud) return;  // the scene went while the flash played
  engine::ObjectHandle made = hud->GetEngine().Instantiate(hud->CapturePreviewPopupPrefab.name, hud->GetObjectHandle());
  engine::Object* o = made.Get();
  auto* preview = o ? o->GetComponent<popup::CapturePreviewPopup>() : nullptr;
  if (!preview) {
    engine::Log::Warning("CapturePreviewPopupPrefab \"{}\" has no CapturePreviewPopup", hud->CapturePreviewPopupPrefab.name);
    return;
  }
  preview->SetCaptureTexture(picture);
  preview->Show(true);
}

}  // namespace

void SubscribeCaptureButton(GameUIManager& hud) {
  engine::Button* button = hud.CaptureButton.Get();
  if (!button) return;
  engine::Ref<GameUIManager> self(&hud);
  hud.Own(button->OnClick().ThrottleFirst(kCaptureThrottleSeconds).Subscribe([self](const engine::Unit&) {
    GameUIManager* h = self.Get();
    CaptureManager* capture = CaptureManager::Instance();
    if (!h || !capture) return;
    h->StartCoroutine(capture->CaptureAndSave([self](std::shared_ptr<engine::Texture> picture) {
      if (GameUIManager* hudNow = self.Get()) hudNow->HandleMediaSaveCallback(std::move(picture));
    }));
  }));
}

void GameUIManager::HandleMediaSaveCallback(std::shared_ptr<engine::Texture> texture) {
  if (auto* audio = AudioManager::Slot()) audio->PlaySE(SE::CAMERA);
  engine::Ref<GameUIManager> self(this);
  auto then = [self, texture] { OpenPreview(self, texture); };
  // Without the transition manager there is no flash, but the photo is still shown.
  if (auto* transition = TransitionManager::Slot()) {
    transition->PlayFlashAnimation(then);
  } else {
    then();
  }
}

}  // namespace Ravo::manager
