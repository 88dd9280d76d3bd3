// Slider, toggle and drop-down: values kept in range, changes published once each.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "platform/ui/dropdown.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "ui_fixture.h"

using namespace engine;
using testing_support::UiTest;

namespace {

// NaN compares unequal to everything, itself included, so neither a clamp nor a check for an
// unchanged value stops it by comparison alone.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// One row of the table: `sets` goes through SetValue in order, `published` is the exact list of
// notifications expected, and `final` is the value left at the end.
struct SliderCase {
  const char* name;
  float min, max;
  bool whole;
  std::vector<float> sets;
  std::vector<float> published;
  float final;
};

class SliderValues : public UiTest, public ::testing::WithParamInterface<SliderCase> {};

TEST_P(SliderValues, StayInRangeAndPublishEachChangeOnce) {
  const SliderCase& c = GetParam();
  auto& slider = Create("Slider")->AddComponent<Slider>();
  slider.SetMinValue(c.min);
  slider.SetMaxValue(c.max);
  slider.SetWholeNumbers(c.whole);
  // Starts at the minimum before anyone subscribes, so the setup adds nothing to the recorded
  // list. For the reversed range that start is 10, the upper end.
  slider.SetValueWithoutNotify(c.min);
  std::vector<float> published;
  auto sub = slider.OnValueChanged().Subscribe([&](float v) { published.push_back(v); });
  for (float v : c.sets) slider.SetValue(v);
  EXPECT_EQ(published, c.published);
  EXPECT_EQ(slider.Value(), c.final);
}

// In ClampedAboveMax, 12 becomes 10 and is published; 11 and 10 then give 10 again and stay
// silent. In WholeNumbersStayInFractionalRange the whole numbers inside 0.5 to 3.5 are 1, 2 and 3:
// the start is already 1, so 0.6 changes nothing, 3.4 gives 3, and 3.6 stays at 3 instead of
// rounding to 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, SliderValues,
    ::testing::Values(SliderCase{"Inside", 0, 10, false, {2.5f, 7}, {2.5f, 7}, 7},
                      SliderCase{"SameValueTwice", 0, 10, false, {3, 3}, {3}, 3},
                      SliderCase{"ClampedAboveMax", 0, 10, false, {12, 11, 10}, {10}, 10},
                      SliderCase{"ClampedBelowMin", 0, 10, false, {5, -1, -8}, {5, 0}, 0},
                      SliderCase{"StartValueIsNoChange", 0, 10, false, {-4}, {}, 0},
                      SliderCase{"NaNRefused", 0, 10, false, {4, kNaN}, {4}, 4},
                      SliderCase{"WholeNumbersRound", 0, 10, true, {2.4f, 2.2f, 2.6f}, {2, 3}, 3},
                      SliderCase{
                          "WholeNumbersStayInFractionalRange", 0.5f, 3.5f, true, {0.6f, 3.4f, 3.6f}, {3}, 3},
                      SliderCase{"ReversedRange", 10, 0, false, {5, 12, -1}, {5, 10, 0}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiTest, SliderRangeChangesPullTheValueIn) {
  auto& slider = Create("Slider")->AddComponent<Slider>();
  slider.SetMaxValue(10);
  slider.SetValue(8);
  std::vector<float> published;
  auto sub = slider.OnValueChanged().Subscribe([&](float v) { published.push_back(v); });
  // 8 no longer fits and is pulled to 5, the only change published here.
  slider.SetMaxValue(5);
  slider.SetMinValue(6);  // now reversed: 5 lies in [5, 6]
  slider.SetMinValue(-2);
  EXPECT_EQ(published, std::vector<float>{5});
  // The range is now -2 to 5, so (5 + 2) / 7 = 1.
  EXPECT_FLOAT_EQ(slider.NormalizedValue(), 1);
}

// A slider 400 wide at the screen centre, with every change recorded. It keeps its default range,
// in which the value equals the fraction passed to At.
class SliderDrag : public UiTest {
 protected:
  SliderDrag() {
    ObjectHandle canvas = MakeCanvas("Canvas");
    slider = &MakeImage("Slider", canvas, {0, 0}, {400, 40})->AddComponent<Slider>();
    sub = slider->OnValueChanged().Subscribe([this](float v) { published.push_back(v); });
  }
  // The centre is x = 540, so the left edge lies at 540 - 200 = 340. At(0.25) is x = 440.
  glm::vec2 At(float fraction) const { return {340 + 400 * fraction, 960}; }
  Slider* slider;
  std::vector<float> published;
  // Declared after `published`, so it is destroyed first and the callback cannot write to a dead
  // vector.
  Subscription sub;
};

TEST_F(SliderDrag, PressAndDragMoveTheValueToThePointer) {
  Touch(0, At(0.25f), TouchPhase::Began);
  Touch(0, At(1.5f), TouchPhase::Moved);  // beyond the right end: the maximum
  Touch(0, At(1.5f), TouchPhase::Stationary);
  Touch(0, At(0.5f), TouchPhase::Moved);
  Touch(0, At(0.5f), TouchPhase::Ended);
  // The stationary frame and the release repeat the current value and publish nothing. These
  // fractions are exact in binary, so plain equality works.
  EXPECT_EQ(published, (std::vector<float>{0.25f, 1, 0.5f}));
  Touch(0, At(0.9f), TouchPhase::Moved);  // not pressed any more
  EXPECT_EQ(slider->Value(), 0.5f);
}

TEST_F(SliderDrag, WholeNumbersSnap) {
  slider->SetMaxValue(4);
  slider->SetWholeNumbers(true);
  // Drops whatever the setup published, so that the list holds pointer changes only.
  published.clear();
  Touch(0, At(0.3f), TouchPhase::Began);   // 1.2
  Touch(0, At(0.35f), TouchPhase::Moved);  // 1.4: still 1
  // Following the pointer here would give 3.6, rounded to 4.
  Touch(0, At(0.9f), TouchPhase::Ended);   // no drag on the end frame
  EXPECT_EQ(published, std::vector<float>{1});
}

TEST_F(SliderDrag, NotInteractableIgnoresThePointer) {
  slider->SetInteractable(false);
  Touch(0, At(0.25f), TouchPhase::Began);
  Touch(0, At(0.75f), TouchPhase::Moved);
  slider->SetInteractable(true);  // a press that began disabled still does not drag
  Touch(0, At(0.8f), TouchPhase::Moved);
  Touch(0, At(0.8f), TouchPhase::Ended);
  EXPECT_TRUE(published.empty());
}

TEST_F(UiTest, ToggleFlipsOnClickAndPublishesChanges) {
  ObjectHandle canvas = MakeCanvas("Canvas");
  auto& toggle = MakeImage("Toggle", canvas, {0, 0}, {100, 100})->AddComponent<Toggle>();
  std::vector<bool> published;
  auto sub = toggle.OnValueChanged().Subscribe([&](bool v) { published.push_back(v); });
  // A toggle starts switched on, so the first tap publishes false and the second true.
  Tap({540, 960});
  Tap({540, 960});
  toggle.SetIsOn(true);  // already on
  toggle.SetInteractable(false);
  Tap({540, 960});
  EXPECT_EQ(published, (std::vector<bool>{false, true}));
  EXPECT_TRUE(toggle.IsOn());
}

TEST_F(UiTest, DropdownValueStaysAmongTheOptions) {
  auto& dropdown = Create("Dropdown")->AddComponent<Dropdown>();
  std::vector<int> published;
  auto sub = dropdown.OnValueChanged().Subscribe([&](int v) { published.push_back(v); });
  dropdown.SetValue(3);  // no options: stays 0
  dropdown.options = {"a", "b", "c"};
  // Clamped to the last index, 2, which makes the next call no change; -1 then clamps to 0.
  dropdown.SetValue(7);
  dropdown.SetValue(2);
  dropdown.SetValue(-1);
  EXPECT_EQ(published, (std::vector<int>{2, 0}));
}

}  // namespace
