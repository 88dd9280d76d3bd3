#pragma once
// The base of every dialog: a panel that grows from nothing when shown and shrinks back when
// closed, a dimmer behind it that turns 50 % black once the panel is full size, a close button
// (first click only) and the Android back key, both closing with the cancel sound, and open and
// close actions for the opener. Openers create the popup from its template, configure it and call
// Show in the same frame; the first-frame set-up then re-applies the starting values.
//
// A derived popup with its own first-frame set-up calls PopupBase::OnFirstFrame() first. Only
// Show may be replaced.
#include <functional>

#include "platform/content/fields.h"
#include "platform/object/component.h"
#include "platform/tween/tween.h"
// Complete types for DescribePopupBaseFields, which every derived popup instantiates.
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_rect.h"

namespace Ravo::popup {

class PopupBase : public engine::Component {
 public:
  virtual void Show(bool outAreaVisible);
  // Closes; a request while a close is running is ignored, so the close action and the
  // destruction happen once.
  void Hide(bool destroy);
  void SetOpenCallback(std::function<void()> onOpenComp) {
    OnOpenPopupCompleteCallback = std::move(onOpenComp);
  }
  void SetCloseCallback(std::function<void()> onCloseComp) {
    OnClosePopupCompleteCallback = std::move(onCloseComp);
  }
  engine::UiRect* GetContentsRect() const;
  void SetCloseActionDestroy(bool flg) { closeActionDestroy = flg; }
  bool IsClosing() const { return closing_; }

  // The base's fields, for the DescribeFields of every derived popup.
  template <class T>
  static void DescribePopupBaseFields(engine::Fields<T>& f) {
    f.Add("popup", static_cast<engine::Ref<engine::UiRect> T::*>(&PopupBase::popup))
        .Add("closeButton", static_cast<engine::Ref<engine::Button> T::*>(&PopupBase::closeButton))
        .Add("animDuration", static_cast<float T::*>(&PopupBase::animDuration))
        .Add("contentsRect", static_cast<engine::Ref<engine::UiRect> T::*>(&PopupBase::contentsRect))
        .Add("outArea", static_cast<engine::Ref<engine::Image> T::*>(&PopupBase::outArea))
        .Add("closeActionDestroy", static_cast<bool T::*>(&PopupBase::closeActionDestroy));
  }
  static void DescribeFields(engine::Fields<PopupBase>& f);

  engine::Ref<engine::UiRect> popup;        // required
  engine::Ref<engine::Button> closeButton;  // required
  float animDuration = 0.15f;
  engine::Ref<engine::UiRect> contentsRect;
  engine::Ref<engine::Image> outArea;  // optional dimmer
  bool closeActionDestroy = true;
  std::function<void()> OnOpenPopupCompleteCallback;
  std::function<void()> OnClosePopupCompleteCallback;

 protected:
  void OnFirstFrame() override;

  // Grows the panel from zero to full size over animDuration (linear), then runs `opened`.
  void AnimateOpen(std::function<void()> opened);
  // The dimmer at 50 % black, when there is one and it is asked for.
  void ShowOutArea(bool outAreaVisible);
  // The close button or the back key: close as configured, with the cancel sound.
  void CloseByUser();

 private:
  engine::Tween scaleTween_;
  bool closing_ = false;
};

}  // namespace Ravo::popup
