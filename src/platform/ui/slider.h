#pragma once
// A horizontal slider from minValue (left edge of its rect) to maxValue (right edge). Pressing
// or dragging on it while interactable moves the value to the pointer. The value always lies in
// the range (either way round when min > max) and, with wholeNumbers, is rounded; a change is
// published once, only when the stored value really changes.
//
// The level shows through two optional rects, kept in step with the value: the fill grows from the
// slider's left edge to the value (its width the slider's times the normalised value) and the handle
// is anchored at the value along the slider's width.
#include "platform/rx/observable.h"
#include "platform/rx/subject.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_rect.h"

namespace engine {

class Slider final : public Selectable {
 public:
  float Value() const { return value_; }
  // Clamps (and rounds); a NaN is refused and the value stays.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float MinValue() const { return minValue_; }
  float MaxValue() const { return maxValue_; }
  // Changing the range moves the value into it (published when it moves).
  void SetMinValue(float v);
  void SetMaxValue(float v);
  bool WholeNumbers() const { return wholeNumbers_; }
  void SetWholeNumbers(bool whole);
  // 0 at minValue, 1 at maxValue.
  float NormalizedValue() const;
  void SetNormalizedValue(float t);
  Observable<float> OnValueChanged() const;

  Ref<UiRect> fillRect;
  Ref<UiRect> handleRect;

  static void DescribeFields(Fields<Slider>& f) {
    DescribeSelectableFields(f);
    f.Add("minValue", &Slider::minValue_)
        .Add("maxValue", &Slider::maxValue_)
        .Add("wholeNumbers", &Slider::wholeNumbers_)
        .Add("value", &Slider::value_)
        .Add("fillRect", &Slider::fillRect)
        .Add("handleRect", &Slider::handleRect);
  }

 protected:
  void OnCreate() override;
  void HandlePointerDown(const PointerEventData& e) override;
  void HandlePointerDrag(const PointerEventData& e) override;

 private:
  float Constrain(float v) const;
  void Set(float v, bool notify);
  void MoveTo(const PointerEventData& e);
  void ShowLevel();

  float minValue_ = 0;
  float maxValue_ = 1;
  bool wholeNumbers_ = false;
  float value_ = 0;
  Subject<float> changed_;
};

}  // namespace engine
