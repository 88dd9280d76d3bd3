/*
 * Keeps a control's interactable and press flags and tints its target graphic from them. The
 * handlers and SetInteractable change the flags first and then call ApplyTint, which picks the
 * colour from their current values.
 */
#include "platform/ui/selectable.h"

namespace engine {

void Selectable::SetInteractable(bool interactable) {
  if (interactable_ == interactable) return;
  interactable_ = interactable;
  if (!interactable) {
    pressed_ = false;
    pressAccepted_ = false;  // a press that began before does not click
  }
  ApplyTint();
}

void Selectable::OnCreate() {
  if (!targetGraphic) targetGraphic = Ref<Graphic>(GetObject().GetComponent<Graphic>());
  ApplyTint();
}

void Selectable::OnDisable() {
  pressed_ = false;
  pressAccepted_ = false;
  ApplyTint();
}

void Selectable::HandlePointerDown(const PointerEventData&) {
  pressAccepted_ = interactable_;
  pressed_ = interactable_;
  ApplyTint();
}

void Selectable::HandlePointerUp(const PointerEventData&) {
  pressed_ = false;
  ApplyTint();
}

// Only the pressed look ends here; pressAccepted_ stays set, so a slider drag that leaves the
// control still passes its PressAccepted check.
void Selectable::HandlePointerExit(const PointerEventData&) {
  pressed_ = false;
  ApplyTint();
}

void Selectable::ApplyTint() {
  Graphic* g = targetGraphic.Get();
  if (!g) return;
  g->SetTint(!interactable_ ? disabledColor : pressed_ ? pressedColor : normalColor);
}

}  // namespace engine
