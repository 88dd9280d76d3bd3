#pragma once
// The base of the controls (button, toggle, slider, drop-down): the interactable flag and the tint
// of the target graphic (normal, pressed, disabled). A control that is not interactable takes
// presses (they go no further) but does not act on them.
#include "platform/content/fields.h"
#include "platform/ui/graphic.h"
#include "platform/ui/pointer_receiver.h"

namespace engine {

class Selectable : public PointerReceiver {
 public:
  // The graphic tinted by the state; the graphic on the control's object when not set.
  Ref<Graphic> targetGraphic;
  Color normalColor{1, 1, 1, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  bool Interactable() const { return interactable_; }
  void SetInteractable(bool interactable);
  bool IsPressed() const { return pressed_; }

  template <class T>
  static void DescribeSelectableFields(Fields<T>& f) {
    f.Add("interactable", static_cast<bool T::*>(&Selectable::interactable_))
        .Add("targetGraphic", static_cast<Ref<Graphic> T::*>(&Selectable::targetGraphic))
        .Add("normalColor", static_cast<Color T::*>(&Selectable::normalColor))
        .Add("pressedColor", static_cast<Color T::*>(&Selectable::pressedColor))
        .Add("disabledColor", static_cast<Color T::*>(&Selectable::disabledColor));
  }

 protected:
  void OnCreate() override;
  void OnDisable() override;
  void HandlePointerDown(const PointerEventData&) override;
  void HandlePointerUp(const PointerEventData&) override;
  void HandlePointerExit(const PointerEventData&) override;
  // Whether the press now ending began while the control was interactable.
  bool PressAccepted() const { return pressAccepted_; }
  void ApplyTint();

 private:
  bool interactable_ = true;
  bool pressed_ = false;
  bool pressAccepted_ = false;
};

}  // namespace engine
