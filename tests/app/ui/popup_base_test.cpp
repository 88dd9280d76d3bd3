// Opening and closing popups: the dimmer's timing, the close button taken once, the back key that
// closes every open popup (and only on Android), and close requests during a close.
#include <gtest/gtest.h>

#include "app/ui/popup_fixture.h"
#include "platform/ui/image.h"
#include "sim/device/device_profile.h"

namespace {

using Ravo::popup::PopupBase;

class Popups : public app_test::PopupTest {};

TEST_F(Popups, TheDimmerStaysClearWhileThePanelGrowsThenTurnsHalfBlack) {
  StartPopups();
  for (bool outAreaVisible : {true, false}) {
    SCOPED_TRACE(outAreaVisible ? "dimmed" : "not dimmed");
    int opened = 0;
    PopupBase* p = Open(outAreaVisible);
    // Open has already called Show, but the callback is still in time: it runs only when the
    // growth ends, some frames later.
    p->SetOpenCallback([&] { ++opened; });
    int frames = 0;
    // The checks come before each frame, so they see the popup after 0 to 4 frames; the fifth ends
    // at about 0.167 s, past the 0.15 s opening. The limit of 30 makes a popup that never opens
    // fail the count below instead of looping for ever.
    while (opened == 0 && frames < 30) {
      EXPECT_EQ(p->outArea->color.a, 0.0f) << "frame " << frames;
      EXPECT_LT(p->popup->Scale().x, 1.0f);
      Frames(1);
      ++frames;
    }
    EXPECT_EQ(frames, 5) << "0.15 s at 30 fps";
    EXPECT_EQ(p->popup->Scale(), glm::vec3(1));
    EXPECT_EQ(p->outArea->color, (outAreaVisible ? engine::Color{0, 0, 0, 0.5f} : engine::Color{0, 0, 0, 0}));
    // Runs on well past the opening to show that the callback does not come a second time.
    Seconds(0.5);
    EXPECT_EQ(opened, 1);
    // Closes this popup and waits the closing out, so the second round starts with no other popup
    // open.
    p->Hide(true);
    Seconds(0.3);
  }
  EXPECT_EQ(log.Count("open"), 2);
}

TEST_F(Popups, TheCloseButtonClosesOnceWithTheCancelSound) {
  StartPopups();
  int closed = 0;
  PopupBase* p = Open(true, &closed);
  // The handle turns false once the object is destroyed, whereas p would dangle and could not be
  // asked.
  engine::ObjectHandle h = p->GetObjectHandle();
  Seconds(0.3);
  // Worked out once, after the opening, when the panel has its full size. Both taps then land on
  // the same point, even if the first has already set the panel moving.
  const glm::vec2 close = CenterOf("Canvas/TestPopup/Panel/Close");
  TapAt(close);
  TapAt(close);
  Seconds(0.3);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(Plays("SE/cancel"), 1);
  EXPECT_FALSE(h);
  EXPECT_EQ(log.Count("close"), 1);
}

TEST_F(Popups, OneBackPressClosesEveryOpenPopupEachWithItsSound) {
  StartPopups();
  int closedA = 0, closedB = 0;
  engine::ObjectHandle a = Open(true, &closedA)->GetObjectHandle();
  Seconds(0.3);
  engine::ObjectHandle b = Open(false, &closedB)->GetObjectHandle();
  Seconds(0.3);
  PressBack();
  Seconds(0.3);
  EXPECT_EQ(closedA, 1);
  EXPECT_EQ(closedB, 1);
  // One for each popup: a single key press reaches both, and each plays the sound for its own
  // close.
  EXPECT_EQ(Plays("SE/cancel"), 2);
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
}

TEST_F(Popups, ASecondBackPressDuringTheCloseRunsTheCloseActionOnce) {
  StartPopups();
  int closed = 0;
  engine::ObjectHandle h = Open(true, &closed)->GetObjectHandle();
  Seconds(0.3);
  PressBack();
  PressBack();
  // A third request, this time through the button, while the close begun by the first key press is
  // still to finish.
  TapOn("Canvas/TestPopup/Panel/Close");
  Seconds(0.3);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(Plays("SE/cancel"), 1);
  EXPECT_EQ(log.Count("close"), 1);
  EXPECT_FALSE(h);
}

TEST_F(Popups, WithoutDestroyOnCloseThePopupStaysHiddenAndCanOpenAgain) {
  StartPopups();
  int closed = 0;
  PopupBase* p = Open(true, &closed);
  p->SetCloseActionDestroy(false);
  Seconds(0.3);
  PressBack();
  Seconds(0.3);
  // The object must still exist here, or p would dangle in the lines below. The close action has
  // run all the same; only the destruction is left out.
  ASSERT_TRUE(Find("Canvas/TestPopup"));
  EXPECT_EQ(closed, 1);
  // Hidden means shrunk to nothing, not switched off or removed, and Show grows the same panel
  // again.
  EXPECT_EQ(p->popup->Scale(), glm::vec3(0));
  p->Show(true);
  Seconds(0.3);
  EXPECT_EQ(p->popup->Scale(), glm::vec3(1));
  PressBack();
  Seconds(0.3);
  EXPECT_EQ(closed, 2) << "the back key works again once it is open again";
}

TEST_F(Popups, AClosingDuringTheOpeningTakesOverAndTheOpenActionNeverRuns) {
  StartPopups();
  int opened = 0, closed = 0;
  PopupBase* p = Open(true, &closed);
  p->SetOpenCallback([&] { ++opened; });
  // Two frames are about 0.067 s of the 0.15 s opening, so the close arrives while the panel is
  // still growing.
  Frames(2);
  p->Hide(true);
  // Longer than the interrupted opening would have taken, so an open action that still ran late
  // would be counted.
  Seconds(0.5);
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(Find("Canvas/TestPopup"));
}

class BackKeyPlatform : public Popups, public ::testing::WithParamInterface<engine::RuntimePlatform> {};

TEST_P(BackKeyPlatform, ClosesOnlyOnAndroid) {
  // The device has to be chosen before StartPopups, which starts the engine with these options.
  options.device = sim::DeviceProfile::For(GetParam(), data.Path() / "data");
  StartPopups();
  int closed = 0;
  Open(true, &closed);
  Seconds(0.3);
  PressBack();
  Seconds(0.3);
  EXPECT_EQ(closed, GetParam() == engine::RuntimePlatform::Android ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Platforms, BackKeyPlatform,
                         ::testing::Values(engine::RuntimePlatform::Android, engine::RuntimePlatform::Ios,
                                           engine::RuntimePlatform::Editor),
                         [](const auto& info) {
                           return std::string(engine::RuntimePlatformName(info.param));
                         });

TEST_F(Popups, WithoutAnAudioManagerClosingIsSilent) {
  StartPopups();
  engine().Destroy(engine().FindByPath("Audio"));
  // Lets the destruction take effect, so the manager is gone before the popup opens.
  Frames(1);
  int closed = 0;
  Open(true, &closed);
  Seconds(0.3);
  PressBack();
  Seconds(0.3);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(Plays("SE/cancel"), 0);
}

}  // namespace
