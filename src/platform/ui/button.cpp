/*
 * Filters pointer clicks into a subject; OnClick's stream looks the button up at subscription and
 * yields an empty subscription if it is gone.
 */
#include "platform/ui/button.h"

namespace engine {

Observable<Unit> Button::OnClick() const {
  Ref<Button> self(Handle());
  return Observable<Unit>([self](Observable<Unit>::Sink sink) {
    Button* b = self.Get();
    return b ? b->clicks_.Subscribe(std::move(sink)) : Subscription();
  });
}

void Button::HandlePointerClick(const PointerEventData&) {
  if (!PressAccepted() || !Interactable() || !IsActiveAndEnabled()) return;
  clicks_.OnNext(Unit{});
}

}  // namespace engine
