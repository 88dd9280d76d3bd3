/*
 * Fills in the title and message of a notice popup, with one public setter per kind of notice. The
 * setters go through SetTexts, which in the plain cases pairs a title fixed in the class with a
 * message from the template. The camera setter picks its message by running platform instead. It
 * does not touch the title, so calling it after another setter keeps that setter's title.
 */
#include "ui/error_popup.h"

#include "core/platform_checker.h"
#include "platform/ui/text.h"

namespace Ravo::popup {

void ErrorPopup::DescribeFields(engine::Fields<ErrorPopup>& f) {
  DescribePopupBaseFields(f);
  f.Add("errorMessage", &ErrorPopup::errorMessage)
      .Add("errorTitle", &ErrorPopup::errorTitle)
      .Add("iOSCameraErrorMessage", &ErrorPopup::iOSCameraErrorMessage)
      .Add("AndroidCameraErrorMessage", &ErrorPopup::AndroidCameraErrorMessage)
      .Add("notSupportDeviceMessage", &ErrorPopup::notSupportDeviceMessage)
      .Add("MediaSaveErrorMessage", &ErrorPopup::MediaSaveErrorMessage)
      .Add("MediaSaveFailedMessage", &ErrorPopup::MediaSaveFailedMessage)
      .Add("MarkerModeUnlockMessage", &ErrorPopup::MarkerModeUnlockMessage)
      .Add("MarkerModeFirstMessage", &ErrorPopup::MarkerModeFirstMessage);
}

void ErrorPopup::SetTexts(const char* title, const std::string& message) {
  // Null means keep the current title; an empty string would be written and blank it.
  if (title) Require(errorTitle, "errorTitle").text = title;
  Require(errorMessage, "errorMessage").text = message;
}

void ErrorPopup::SetErrorMessageType() {
  using manager::PLATFORM;
  const manager::PlatformChecker* checker = manager::PlatformChecker::Slot();
  // A missing checker counts as NONE, so neither text changes then.
  switch (checker ? checker->platform : PLATFORM::NONE) {
    case PLATFORM::EDITOR:
      SetTexts(nullptr, kEditorCameraErrorMessage);
      break;
    case PLATFORM::ANDROID:
      SetTexts(nullptr, AndroidCameraErrorMessage);
      break;
    case PLATFORM::IOS:
      SetTexts(nullptr, iOSCameraErrorMessage);
      break;
    case PLATFORM::NONE:
      break;  // the template's message stays
  }
}

void ErrorPopup::SetNotSupportDeviceMessage() {
  SetTexts(kNotSupportDeviceTitle, notSupportDeviceMessage);
}
void ErrorPopup::SetMediaSaveError() {
  SetTexts(kMediaSaveErrorTitle, MediaSaveErrorMessage);
}
void ErrorPopup::SetMediaSaveFailedMessage() {
  SetTexts(kMediaSaveFailedTitle, MediaSaveFailedMessage);
}
void ErrorPopup::SetMarkerARModeUnlockMessage() {
  SetTexts(kMarkerModeUnlockTitle, MarkerModeUnlockMessage);
}
void ErrorPopup::SetMarkerModeFirstMessage() {
  SetTexts(kMarkerModeFirstTitle, MarkerModeFirstMessage);
}

}  // namespace Ravo::popup
