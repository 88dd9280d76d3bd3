// The photo flow of the HUD: the capture button's accepted click and the callback after the grab.
// Both are hooks for the capture manager and the preview popup, which arrive with the photo feature.
#include "ui/game_ui_manager.h"

namespace Ravo::manager {

void GameUIManager::OnCaptureButton() {
  // Starts CaptureAndSave on this object with HandleMediaSaveCallback as its callback (no sound here).
}

void GameUIManager::HandleMediaSaveCallback(std::shared_ptr<engine::Texture> texture) {
  // Shutter sound, flash, then the preview popup from CapturePreviewPopupPrefab under this object.
}

}  // namespace Ravo::manager
