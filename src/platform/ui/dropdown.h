#pragma once
// A choice among text options (kept for the debug panel; it opens no list of its own).
#include <string>
#include <vector>

#include "platform/rx/observable.h"
#include "platform/rx/subject.h"
#include "platform/ui/selectable.h"

namespace engine {

class Dropdown final : public Selectable {
 public:
  std::vector<std::string> options;

  int Value() const { return value_; }
  // Clamped to the options (0 when there are none); published when it changes.
  void SetValue(int v);
  void SetValueWithoutNotify(int v);
  Observable<int> OnValueChanged() const;

  static void DescribeFields(Fields<Dropdown>& f) {
    DescribeSelectableFields(f);
    f.Add("options", &Dropdown::options).Add("value", &Dropdown::value_);
  }

 protected:
  void OnCreate() override;

 private:
  int Constrain(int v) const;
  int value_ = 0;
  Subject<int> changed_;
};

}  // namespace engine
