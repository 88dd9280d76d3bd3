// STUB: owned by X2; replaced when merged.
#pragma once
#include "ui/popup_base.h"

namespace Ravo::popup {

class ErrorPopup : public PopupBase {
 public:
  void SetErrorMessageType() {}
  void SetNotSupportDeviceMessage() {}
  void SetMarkerModeFirstMessage() {}
};

}  // namespace Ravo::popup
