#pragma once
// A push button: a click when a press that began while it was interactable ends on it while it is
// still interactable, active and enabled.
#include "platform/rx/observable.h"
#include "platform/rx/subject.h"
#include "platform/ui/selectable.h"

namespace engine {

class Button final : public Selectable {
 public:
  // Clicks, delivered in the input phase. Safe to keep and subscribe later: a stream of a button
  // that is gone gives nothing.
  Observable<Unit> OnClick() const;

  static void DescribeFields(Fields<Button>& f) { DescribeSelectableFields(f); }

 protected:
  void HandlePointerClick(const PointerEventData&) override;

 private:
  Subject<Unit> clicks_;
};

}  // namespace engine
