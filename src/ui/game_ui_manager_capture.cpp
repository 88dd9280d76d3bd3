// The HUD's part of the photo flow: the capture button's accepted click (throttled in the wiring)
// starts the capture on the HUD's object; after the grab, the shutter sound, the flash and the
// preview popup.
#include "audio/audio_manager.h"
#include "core/transition_manager.h"
#include "platform/log/log.h"
#include "ui/capture_manager.h"
#include "ui/capture_preview_popup.h"
#include "ui/game_ui_manager.h"

namespace Ravo::manager {
namespace {

void OpenPreview(const engine::Ref<GameUIManager>& hudRef, const std::shared_ptr<engine::Texture>& picture) {
  GameUIManager* hud = hudRef.Get();
  if (!hud) return;  // the scene went while the flash played
  const engine::TemplateRef& prefab = hud->CapturePreviewPopupPrefab;
  if (!prefab) {
    engine::Log::Warning("{}: no template set for the photo preview", hud->GetObject().Path());
    return;
  }
  engine::Object* root = hud->GetEngine().Instantiate(prefab.name, hud->GetObjectHandle()).Get();
  auto* preview = root ? root->GetComponent<popup::CapturePreviewPopup>() : nullptr;
  if (!preview) {
    if (root) engine::Log::Error("template \"{}\" has no CapturePreviewPopup", prefab.name);
    return;
  }
  preview->SetCaptureTexture(picture);
  preview->Show(true);
}

}  // namespace

void GameUIManager::OnCaptureButton() {
  CaptureManager* capture = CaptureManager::Instance();
  if (!capture) return;
  engine::Ref<GameUIManager> self(this);
  StartCoroutine(capture->CaptureAndSave([self](std::shared_ptr<engine::Texture> picture) {
    if (GameUIManager* hud = self.Get()) hud->HandleMediaSaveCallback(std::move(picture));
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
