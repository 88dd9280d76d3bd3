// Press feedback: growing while held, settling back after the delay when released or left, the
// 20-frame throttle of presses, and the resting scale taken at the call.
#include "ui/button_utility.h"

#include <gtest/gtest.h>

#include "app/support/app_ui_test.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_rect.h"

namespace {

using Ravo::utility::ButtonUtility;

// Exercises the press animation on one button in a minimal scene, with scripted touches and frame
// counts standing in for a user. StartButton writes and loads the scene, counts clicks and
// attaches the animation. Each test then moves a finger and compares the button's scale and click
// count after a known number of frames.
class PressFeedback : public app_test::AppUiTest {
 protected:
  void StartButton(glm::vec3 restingScale = glm::vec3(1)) {
    UseMinimalContent();
    WriteScene("Buttons", R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}],
        "children": [{"name": "Button", "components": [{"type": "UiRect", "size": [200, 100]}, {"type": "Image"},
                                                         {"type": "Button"}]}]}]})");
    Start();
    ASSERT_TRUE(engine().LoadScene("Buttons"));
    button = Get<engine::Button>("Canvas/Button");
    // Must precede SetButtonAnimation, which takes the scale it finds at the call as the resting
    // one.
    engine::UiRect::Of(button->GetObject())->SetScale(restingScale);
    auto sub = button->OnClick().Subscribe([this](engine::Unit) { ++clicks; });
    // The subscription is a local, so it is moved into the button to outlast this function.
    button->Own(std::move(sub));
    ButtonUtility::SetButtonAnimation(button, 0.04f, 0.2f);
    center = CenterOf("Canvas/Button");
    Frames(1);
  }
  float Scale() { return engine::UiRect::Of(button->GetObject())->Scale().x; }

  engine::Button* button = nullptr;
  glm::vec2 center{0};
  int clicks = 0;
};

TEST_F(PressFeedback, AHeldButtonGrowsAndStaysThenSettlesWhenTheFingerLeaves) {
  StartButton();
  host->Input().Down(0, center);
  Frames(3);
  EXPECT_FLOAT_EQ(Scale(), 1.2f);
  Seconds(1);
  EXPECT_FLOAT_EQ(Scale(), 1.2f);
  // Leaves the button with the finger still down, so the return is caused by leaving and not by a
  // release.
  host->Input().MoveTo(0, center + glm::vec2(0, 400));
  Frames(1);
  EXPECT_FLOAT_EQ(Scale(), 1.2f) << "the return waits for the delay";
  Frames(3);
  EXPECT_FLOAT_EQ(Scale(), 1.0f);
  host->Input().Up(0);
  Frames(2);
  EXPECT_EQ(clicks, 0) << "released off the button";
}

TEST_F(PressFeedback, ItNeitherBlocksNorDelaysTheClick) {
  StartButton();
  TapAt(center);
  EXPECT_EQ(clicks, 1);
  Frames(5);
  EXPECT_FLOAT_EQ(Scale(), 1.0f);
}

TEST_F(PressFeedback, PressesWithinTwentyFramesOfAnAcceptedOneAnimateOnce) {
  StartButton();
  TapAt(center);
  Frames(4);
  ASSERT_FLOAT_EQ(Scale(), 1.0f);
  host->Input().Down(0, center);  // 7 frames after the accepted press
  Frames(3);
  EXPECT_FLOAT_EQ(Scale(), 1.0f);
  host->Input().Up(0);
  // Counting from the first tap's press as frame 1, the ignored press falls in frame 7 and the
  // next one in frame 30. That is more than twenty frames after either.
  Frames(20);
  host->Input().Down(0, center);
  Frames(3);
  EXPECT_FLOAT_EQ(Scale(), 1.2f);
  // The two clicks are the first tap and the release of the unanimated press; the last press is
  // still held.
  EXPECT_EQ(clicks, 2) << "throttling the feedback does not throttle the clicks";
}

TEST_F(PressFeedback, TheRestingScaleIsTheOneAtTheCall) {
  StartButton(glm::vec3(2));
  host->Input().Down(0, center);
  Frames(3);
  // The growth is added, not multiplied: 2 + 0.2 gives 2.2, where a factor of 1.2 would give 2.4.
  EXPECT_FLOAT_EQ(Scale(), 2.2f);
  host->Input().Up(0);
  Frames(4);
  EXPECT_FLOAT_EQ(Scale(), 2.0f);
  ButtonUtility::SetButtonAnimation(nullptr, 0.1f, 0.1f);  // no button: nothing
}

}  // namespace
