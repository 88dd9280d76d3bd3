// STUB: owned by X1; replaced when merged.
#pragma once
// The popup's own fields are declared here only so that a derived popup's template can set them.
#include <functional>

#include "platform/content/fields.h"
#include "platform/object/component.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_rect.h"

namespace Ravo::popup {

class PopupBase : public engine::Component {
 public:
  engine::Ref<engine::UiRect> popup;
  engine::Ref<engine::Button> closeButton;
  float animDuration = 0.15f;
  engine::Ref<engine::UiRect> contentsRect;
  engine::Ref<engine::Image> outArea;
  bool closeActionDestroy = true;

  virtual void Show(bool outAreaVisible) { (void)outAreaVisible; }
  void Hide(bool destroy) { (void)destroy; }
  void SetCloseCallback(std::function<void()> onCloseComp) { (void)onCloseComp; }

  template <class T>
  static void DescribePopupFields(engine::Fields<T>& f) {
    f.Add("popup", static_cast<engine::Ref<engine::UiRect> T::*>(&PopupBase::popup))
        .Add("closeButton", static_cast<engine::Ref<engine::Button> T::*>(&PopupBase::closeButton))
        .Add("animDuration", static_cast<float T::*>(&PopupBase::animDuration))
        .Add("contentsRect", static_cast<engine::Ref<engine::UiRect> T::*>(&PopupBase::contentsRect))
        .Add("outArea", static_cast<engine::Ref<engine::Image> T::*>(&PopupBase::outArea))
        .Add("closeActionDestroy", static_cast<bool T::*>(&PopupBase::closeActionDestroy));
  }

 protected:
  void OnFirstFrame() override {}
};

}  // namespace Ravo::popup
