/*
 * Keeps a selected index within the options; both setters clamp, but only SetValue publishes, and
 * only on a change.
 */
#include "platform/ui/dropdown.h"

#include <algorithm>

namespace engine {

int Dropdown::Constrain(int v) const {
  // With three options 7 becomes 2; with none the range shrinks to 0.
  const int last = std::max(0, static_cast<int>(options.size()) - 1);
  return std::clamp(v, 0, last);
}

void Dropdown::SetValue(int v) {
  const int next = Constrain(v);
  if (next == value_) return;
  value_ = next;
  changed_.OnNext(value_);
}

void Dropdown::SetValueWithoutNotify(int v) {
  value_ = Constrain(v);
}

Observable<int> Dropdown::OnValueChanged() const {
  Ref<Dropdown> self(Handle());
  return Observable<int>([self](Observable<int>::Sink sink) {
    Dropdown* d = self.Get();
    return d ? d->changed_.Subscribe(std::move(sink)) : Subscription();
  });
}

void Dropdown::OnCreate() {
  Selectable::OnCreate();
  // The described field can set `value_` without the setters, so it is clamped here, silently.
  value_ = Constrain(value_);
}

}  // namespace engine
