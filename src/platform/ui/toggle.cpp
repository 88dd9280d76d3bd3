/*
 * Flips an on/off state on an accepted click and publishes it; isOn_ is stored before OnNext, so a
 * subscriber that reads IsOn sees the new state.
 */
#include "platform/ui/toggle.h"

namespace engine {

void Toggle::SetIsOn(bool on) {
  if (isOn_ == on) return;
  isOn_ = on;
  changed_.OnNext(on);
}

Observable<bool> Toggle::OnValueChanged() const {
  Ref<Toggle> self(Handle());
  return Observable<bool>([self](Observable<bool>::Sink sink) {
    Toggle* t = self.Get();
    return t ? t->changed_.Subscribe(std::move(sink)) : Subscription();
  });
}

void Toggle::HandlePointerClick(const PointerEventData&) {
  if (!PressAccepted() || !Interactable() || !IsActiveAndEnabled()) return;
  SetIsOn(!isOn_);
}

}  // namespace engine
