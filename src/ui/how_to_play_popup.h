#pragma once
// The how-to-play popup. Its page (scrollView) is hidden while the panel grows and appears once it
// has reached full size; that is why it replaces the base's open.
#include "platform/object/handle.h"
#include "ui/popup_base.h"

namespace Ravo::popup {

class HowToPlayPopup : public PopupBase {
 public:
  void Show(bool outAreaVisible) override;

  static void DescribeFields(engine::Fields<HowToPlayPopup>& f) {
    DescribePopupBaseFields(f);
    f.Add("scrollView", &HowToPlayPopup::scrollView);
  }

  engine::ObjectHandle scrollView;

 protected:
  void OnFirstFrame() override;
};

}  // namespace Ravo::popup
