#pragma once
// The notice popup with a title and a message: errors (camera, device, photo permission, a photo the
// gallery did not take) and the two marker-mode notices. Each setter only writes the texts; the opener
// then sets the close action and shows it. The messages are template content; the titles are fixed
// here.
#include <string>

#include "ui/popup_base.h"

namespace engine {
class Text;
}

namespace Ravo::popup {

class ErrorPopup : public PopupBase {
 public:
  static constexpr const char* kEditorCameraErrorMessage = "これはエディターの権限エラー";
  static constexpr const char* kNotSupportDeviceTitle = "エラー";
  static constexpr const char* kMediaSaveErrorTitle = "写真アクセス許可";
  static constexpr const char* kMediaSaveFailedTitle = "保存できませんでした";
  static constexpr const char* kMarkerModeUnlockTitle = "新機能解放";
  static constexpr const char* kMarkerModeFirstTitle = "おまけモード";

  // Camera permission refused: the message for the running platform; the title stays the template's.
  void SetErrorMessageType();
  void SetNotSupportDeviceMessage();
  void SetMediaSaveError();
  // The gallery took the permission but not the photo (a full storage, a gallery error).
  void SetMediaSaveFailedMessage();
  void SetMarkerARModeUnlockMessage();
  void SetMarkerModeFirstMessage();

  static void DescribeFields(engine::Fields<ErrorPopup>& f);

  engine::Ref<engine::Text> errorMessage;
  engine::Ref<engine::Text> errorTitle;
  std::string iOSCameraErrorMessage;
  std::string AndroidCameraErrorMessage;
  std::string notSupportDeviceMessage;
  std::string MediaSaveErrorMessage;
  std::string MediaSaveFailedMessage;
  std::string MarkerModeUnlockMessage;
  std::string MarkerModeFirstMessage;

 private:
  void SetTexts(const char* title, const std::string& message);
};

}  // namespace Ravo::popup
