// STUB: owned by X1; replaced when merged.
#pragma once
#include <functional>

#include "platform/content/fields.h"
#include "platform/object/component.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_rect.h"

// Lets tests that need the real popup behaviour skip until it is merged.
#define VELKIN_STUB_POPUP_BASE 1

namespace Ravo::popup {

class PopupBase : public engine::Component {
 public:
  virtual void Show(bool outAreaVisible) {}
  void Hide(bool destroy) {}
  void SetCloseCallback(std::function<void()> onCloseComp) {}

  engine::Ref<engine::UiRect> popup;
  engine::Ref<engine::Button> closeButton;
  float animDuration = 0.15f;
  engine::Ref<engine::UiRect> contentsRect;
  engine::Ref<engine::Image> outArea;
  bool closeActionDestroy = true;
  std::function<void()> OnOpenPopupCompleteCallback;
  std::function<void()> OnClosePopupCompleteCallback;

  template <class T>
  static void DescribePopupBaseFields(engine::Fields<T>& f) {
    f.Add("popup", static_cast<engine::Ref<engine::UiRect> T::*>(&PopupBase::popup))
        .Add("closeButton", static_cast<engine::Ref<engine::Button> T::*>(&PopupBase::closeButton))
        .Add("animDuration", static_cast<float T::*>(&PopupBase::animDuration))
        .Add("contentsRect", static_cast<engine::Ref<engine::UiRect> T::*>(&PopupBase::contentsRect))
        .Add("outArea", static_cast<engine::Ref<engine::Image> T::*>(&PopupBase::outArea))
        .Add("closeActionDestroy", static_cast<bool T::*>(&PopupBase::closeActionDestroy));
  }
  static void DescribeFields(engine::Fields<PopupBase>& f) { DescribePopupBaseFields(f); }

 protected:
  void OnFirstFrame() override {}
};

}  // namespace Ravo::popup
