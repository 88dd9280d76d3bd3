/*
 * One function builds each stream: a member pointer picks the subject, and the component is looked
 * up only at subscription.
 */
#include "platform/ui/pointer_events.h"

namespace engine {

Observable<PointerEventData> PointerEvents::Stream(Stream_ member) const {
  Ref<PointerEvents> self(Handle());
  return Observable<PointerEventData>([self, member](Observable<PointerEventData>::Sink sink) {
    PointerEvents* p = self.Get();
    return p ? (p->*member).Subscribe(std::move(sink)) : Subscription();
  });
}

}  // namespace engine
