/*
 * Turns assigned values and pointer positions into a stored value and lays out the fill and handle
 * rects to match. Setters and pointer handlers meet in Set, which constrains, stores, redraws and
 * then notifies, so a subscriber that reads the slider finds it already up to date.
 */
#include "platform/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/ui_rect.h"

namespace engine {

float Slider::Constrain(float v) const {
  // The ends are sorted because std::clamp needs lo <= hi, while a range may run downwards, as
  // from 10 to 0.
  float lo = std::min(minValue_, maxValue_);
  float hi = std::max(minValue_, maxValue_);
  if (wholeNumbers_) {
    v = std::round(v);
    lo = std::ceil(lo);  // the rounded value must stay in the range
    hi = std::floor(hi);
    // No whole number lies in the range: 0.2 to 0.8 gives lo = 1 and hi = 0, so the answer is the
    // rounded lower end, 0.
    if (lo > hi) return std::round(std::min(minValue_, maxValue_));
  }
  return std::clamp(v, lo, hi);
}

void Slider::Set(float v, bool notify) {
  if (std::isnan(v)) return;
  const float next = Constrain(v);
  if (next == value_) return;
  value_ = next;
  ShowLevel();
  if (notify) changed_.OnNext(value_);
}

void Slider::ShowLevel() {
  const float t = std::clamp(NormalizedValue(), 0.0f, 1.0f);
  const UiRect* self = UiRect::Of(GetObject());
  if (!self) return;
  if (UiRect* fill = fillRect.Get()) {
    fill->SetAnchor({0, fill->Anchor().y});
    fill->SetPivot({0, fill->Pivot().y});
    fill->SetAnchoredPosition({0, fill->AnchoredPosition().y});
    fill->SetSize({self->Size().x * t, fill->Size().y});
  }
  if (UiRect* handle = handleRect.Get()) {
    handle->SetAnchor({t, handle->Anchor().y});
    handle->SetAnchoredPosition({0, handle->AnchoredPosition().y});
  }
}

void Slider::SetValue(float v) {
  Set(v, true);
}
void Slider::SetValueWithoutNotify(float v) {
  Set(v, false);
}

void Slider::SetMinValue(float v) {
  if (std::isnan(v) || v == minValue_) return;
  minValue_ = v;
  Set(value_, true);
  ShowLevel();  // the same value is another level in the new range
}

void Slider::SetMaxValue(float v) {
  if (std::isnan(v) || v == maxValue_) return;
  maxValue_ = v;
  Set(value_, true);
  ShowLevel();
}

void Slider::SetWholeNumbers(bool whole) {
  if (whole == wholeNumbers_) return;
  wholeNumbers_ = whole;
  Set(value_, true);
}

float Slider::NormalizedValue() const {
  if (minValue_ == maxValue_) return 0;
  // The signs cancel in a reversed range: 7 between 10 and 0 gives -3 / -10 = 0.3.
  return (value_ - minValue_) / (maxValue_ - minValue_);
}

void Slider::SetNormalizedValue(float t) {
  if (std::isnan(t)) return;
  SetValue(minValue_ + std::clamp(t, 0.0f, 1.0f) * (maxValue_ - minValue_));
}

Observable<float> Slider::OnValueChanged() const {
  Ref<Slider> self(Handle());
  return Observable<float>([self](Observable<float>::Sink sink) {
    Slider* s = self.Get();
    return s ? s->changed_.Subscribe(std::move(sink)) : Subscription();
  });
}

void Slider::OnCreate() {
  Selectable::OnCreate();
  // A value from a file may lie outside its range; bring it in quietly.
  if (std::isnan(value_)) value_ = minValue_;
  Set(value_, false);
  // Set returns early when the loaded value already fits, so the level is drawn here in any case.
  ShowLevel();
}

void Slider::HandlePointerDown(const PointerEventData& e) {
  Selectable::HandlePointerDown(e);
  if (Interactable()) MoveTo(e);
}

void Slider::HandlePointerDrag(const PointerEventData& e) {
  if (PressAccepted() && Interactable()) MoveTo(e);
}

void Slider::MoveTo(const PointerEventData& e) {
  UiRect* rect = UiRect::Of(GetObject());
  if (!rect) return;
  auto local = rect->ScreenToLocal(e.position);
  const float width = rect->Size().x;
  if (!local || width == 0) return;
  // Local x counts from the pivot; adding pivot.x * width makes it count from the left edge. With
  // width 200 and pivot 0.5, x = -50 gives 50 / 200 = 0.25.
  SetNormalizedValue((local->x + rect->Pivot().x * width) / width);
}

}  // namespace engine
