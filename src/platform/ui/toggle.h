#pragma once
// An on/off switch: a click (as for a button) flips it.
#include "platform/rx/observable.h"
#include "platform/rx/subject.h"
#include "platform/ui/selectable.h"

namespace engine {

class Toggle final : public Selectable {
 public:
  bool IsOn() const { return isOn_; }
  // Publishes the new state when it changes.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on) { isOn_ = on; }
  Observable<bool> OnValueChanged() const;

  static void DescribeFields(Fields<Toggle>& f) {
    DescribeSelectableFields(f);
    f.Add("isOn", &Toggle::isOn_);
  }

 protected:
  void HandlePointerClick(const PointerEventData&) override;

 private:
  bool isOn_ = true;
  Subject<bool> changed_;
};

}  // namespace engine
