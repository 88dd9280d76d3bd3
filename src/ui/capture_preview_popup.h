#pragma once
// The photo just taken, with share and save. The picture is shown 1920 UI units high times the
// template's scale of the image, whatever the screen's resolution, its width following the photo.
//
// Share hands the share sheet the hashtag text and <persistent data folder>/image.png and leaves the
// preview open. Save asks for permission to add photos, then saves into the album "VelkinElvarnAR"
// and closes; refused, it closes and opens the photo-permission error instead. A failed save keeps
// the preview open (the photo is not lost; save or share can be tried again), logs why and tells the
// user in an error popup over it ("保存できませんでした"). In the development editor neither service
// exists: share closes the preview, save only logs.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/content/fields.h"
#include "platform/render/texture.h"
#include "platform/ui/button.h"
#include "platform/ui/raw_image.h"
#include "ui/popup_base.h"

namespace engine {
enum class GalleryPermission;
}

namespace Ravo::popup {

class CapturePreviewPopup : public PopupBase {
 public:
  static constexpr std::string_view kAlbum = "VelkinElvarnAR";
  static constexpr std::string_view kFileNamePattern = "VelkinElvarnAR_{0}";
  static constexpr std::string_view kShareText = "#ヴェルキンに急接近AR";
  static constexpr float kPreviewHeight = 1920;  // UI units
  static constexpr double kButtonThrottleSeconds = 1;

  engine::Ref<engine::RawImage> capturePreview;
  engine::Ref<engine::Button> shareButton;  // required
  engine::Ref<engine::Button> saveButton;   // optional
  std::shared_ptr<engine::Texture> captureTexture;

  void SetCaptureTexture(std::shared_ptr<engine::Texture> texture);

  static void DescribeFields(engine::Fields<CapturePreviewPopup>& f);

 protected:
  void OnFirstFrame() override;

 private:
  void Share();
  void Save();
  void OnPermission(engine::GalleryPermission answer);
  void OnSaved(const std::optional<std::string>& error);
  void ShowPermissionError();
  void ShowSaveFailed();  // over the preview, which stays open
};

}  // namespace Ravo::popup
