#pragma once
// A pointer-event source for any UI object (a picture to tap, a button's press feedback): down,
// up, exit and click streams. Add one at run time with AddComponent<PointerEvents>(); each source
// added hears every event, so two sources double the reactions. The object (or a child) needs a
// raycast-target graphic to be hit.
#include "platform/rx/observable.h"
#include "platform/rx/subject.h"
#include "platform/ui/pointer_receiver.h"

namespace engine {

class PointerEvents final : public PointerReceiver {
 public:
  Observable<PointerEventData> OnPointerDown() const { return Stream(&PointerEvents::down_); }
  Observable<PointerEventData> OnPointerUp() const { return Stream(&PointerEvents::up_); }
  Observable<PointerEventData> OnPointerExit() const { return Stream(&PointerEvents::exit_); }
  Observable<PointerEventData> OnPointerClick() const { return Stream(&PointerEvents::click_); }

 protected:
  void HandlePointerDown(const PointerEventData& e) override { down_.OnNext(e); }
  void HandlePointerUp(const PointerEventData& e) override { up_.OnNext(e); }
  void HandlePointerExit(const PointerEventData& e) override { exit_.OnNext(e); }
  void HandlePointerClick(const PointerEventData& e) override { click_.OnNext(e); }

 private:
  using Stream_ = Subject<PointerEventData> PointerEvents::*;
  Observable<PointerEventData> Stream(Stream_ member) const;

  Subject<PointerEventData> down_;
  Subject<PointerEventData> up_;
  Subject<PointerEventData> exit_;
  Subject<PointerEventData> click_;
};

}  // namespace engine
