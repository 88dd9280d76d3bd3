/*
 * Shows a photo and runs its share and save buttons. SetCaptureTexture stores the picture that
 * Save later hands to the gallery, whereas Share passes only the path of the file CaptureManager
 * wrote. Saving is a chain of callbacks, from Save through OnPermission to OnSaved, and the popup
 * may be gone before an answer comes, so the gallery callbacks hold a Ref and do nothing once it
 * is empty.
 */
#include "ui/capture_preview_popup.h"

#include "core/platform_checker.h"
#include "platform/device/device.h"
#include "platform/rx/observable.h"
#include "platform/ui/ui_rect.h"
#include "ui/capture_manager.h"
#include "ui/error_popup.h"
#include "ui/game_ui_manager.h"

namespace Ravo::popup {
namespace {

// Without a PlatformChecker the answer is false, so the device's real services are used.
bool InEditor() {
  const auto* checker = manager::PlatformChecker::Slot();
  return checker && checker->platform == manager::PLATFORM::EDITOR;
}

}  // namespace

void CapturePreviewPopup::DescribeFields(engine::Fields<CapturePreviewPopup>& f) {
  DescribePopupBaseFields(f);
  f.Add("capturePreview", &CapturePreviewPopup::capturePreview)
      .Add("shareButton", &CapturePreviewPopup::shareButton)
      .Add("saveButton", &CapturePreviewPopup::saveButton);
}

void CapturePreviewPopup::SetCaptureTexture(std::shared_ptr<engine::Texture> texture) {
  engine::RawImage* image = capturePreview.Get();
  if (!texture) {
    engine::Log::Warning("textureがnull");
    if (image) image->SetEnabled(false);
    return;
  }
  // Stored before the image is checked, so saving works even when the popup has no image to show
  // it in.
  captureTexture = texture;
  if (!image) return;
  image->texture = texture;
  engine::UiRect* rect = engine::UiRect::Of(image->GetObject());
  // A height of 0 would make the division below meaningless.
  if (!rect || texture->height <= 0) return;
  rect->SetSize({static_cast<float>(texture->width), static_cast<float>(texture->height)});
  // A 1080x2400 photo gets the factor 1920 / 2400 = 0.8; with a template scale of 0.5 the result
  // is 0.4, which shows it 960 units high and 432 wide. One factor for both axes keeps the photo's
  // proportions.
  rect->SetScale(rect->Scale() * (kPreviewHeight / rect->Size().y));
}

void CapturePreviewPopup::OnFirstFrame() {
  PopupBase::OnFirstFrame();
  if (auto* image = capturePreview.Get()) image->color = {1, 1, 1, 1};
  // ThrottleFirst lets the first tap through and ignores more for a second, so a double tap does
  // not open two share sheets. The save button has a throttle of its own.
  engine::Button& share = Require(shareButton, "shareButton");
  Own(share.OnClick().ThrottleFirst(kButtonThrottleSeconds).Subscribe([this](const engine::Unit&) {
    Share();
  }));
  if (engine::Button* save = saveButton.Get())
    Own(save->OnClick().ThrottleFirst(kButtonThrottleSeconds).Subscribe([this](const engine::Unit&) {
      Save();
    }));
}

void CapturePreviewPopup::Share() {
  // Checked before Device::Require, since the editor has no share service to call.
  if (InEditor()) {
    engine::Log::Debug("シェアは実機で確認してね");
    Hide(true);
    return;
  }
  engine::Device& device = engine::Device::Require();
  device.shareSheet->Share({std::string(kShareText), "", manager::CaptureManager::CaptureFilePath()});
}

void CapturePreviewPopup::Save() {
  if (InEditor()) {
    engine::Log::Debug("実機確認してね");
    return;
  }
  engine::Ref<CapturePreviewPopup> self(this);
  engine::Device::Require().gallery->RequestPermission([self](engine::GalleryPermission answer) {
    if (CapturePreviewPopup* popup = self.Get()) popup->OnPermission(answer);
  });
}

void CapturePreviewPopup::OnPermission(engine::GalleryPermission answer) {
  // Any answer other than Granted counts as a refusal.
  if (answer != engine::GalleryPermission::Granted) {
    ShowPermissionError();
    return;
  }
  // Permission can be granted with no photo set; the popup then stays open and only the log tells.
  if (!captureTexture) {
    engine::Log::Warning("textureがnull");
    return;
  }
  engine::Ref<CapturePreviewPopup> self(this);
  engine::Device::Require().gallery->SaveImage(*captureTexture, std::string(kAlbum),
                                               std::string(kFileNamePattern),
                                               [self](std::optional<std::string> error) {
                                                 if (CapturePreviewPopup* popup = self.Get())
                                                   popup->OnSaved(error);
                                               });
}

// An empty `error` means the photo was saved, and only then does the popup close.
void CapturePreviewPopup::OnSaved(const std::optional<std::string>& error) {
  if (error) {
    // The preview stays open so the photo is not lost: the user is told and may save or share again.
    engine::Log::Error("Capture +{}", *error);
    ShowSaveFailed();
    return;
  }
  engine::Log::Debug("Capture +");
  Hide(true);
}

void CapturePreviewPopup::ShowPermissionError() {
  // Cleared before Hide, so the closing that follows finds no callback to run.
  SetCloseCallback(nullptr);
  Hide(true);
  manager::GameUIManager* hud = manager::GameUIManager::Slot();
  // A missing HUD and a popup that could not be created end in the same branch; the preview is
  // already closing by then, so only the log tells of the refusal.
  ErrorPopup* error = hud ? hud->CreateErrorPopup() : nullptr;
  if (!error) {
    engine::Log::Warning("写真アクセス許可: no HUD to open the error popup");
    return;
  }
  error->SetMediaSaveError();
  error->Show(true);
}

// Unlike ShowPermissionError this leaves the close callback set, so it is still there when the
// user closes the preview later.
void CapturePreviewPopup::ShowSaveFailed() {
  manager::GameUIManager* hud = manager::GameUIManager::Slot();
  ErrorPopup* notice = hud ? hud->CreateErrorPopup() : nullptr;
  if (!notice) {
    engine::Log::Warning("{}: no HUD to open the error popup", ErrorPopup::kMediaSaveFailedTitle);
    return;
  }
  // The message is set before Show, so the popup does not open without its text.
  notice->SetMediaSaveFailedMessage();
  notice->Show(true);
}

}  // namespace Ravo::popup
