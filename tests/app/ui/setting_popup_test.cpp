// The settings popup: sliders bound to the live volumes, the how-to-play popup opened over it, the
// marker overlay, and closing it with the back key.
#include "ui/setting_popup.h"

#include <gtest/gtest.h>

#include "audio/volume_manager.h"
#include "core/platform_checker.h"
#include "hud_fixture.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "ui/how_to_play_popup.h"

namespace {

using Ravo::popup::HowToPlayPopup;
using Ravo::popup::SettingPopup;
using testing_support::HudTest;

class SettingPopupTest : public HudTest {
 protected:
  // A fatal failure here keeps the test body from running, so the tests use setting without
  // checking it. The two volumes passed in differ, which would show up sliders bound to each
  // other's volume.
  void SetUp() override {
    StartScene({});
    setting = OpenSettings(0.4f, 0.7f);
    ASSERT_NE(setting, nullptr);
    Frames(5);
    // As its open would (the base's animation): the buttons inside can be hit from now on.
    setting->popup->SetScale(glm::vec3(1));
  }
  // Searches beneath the settings popup, because that is where its button puts the how-to-play
  // popup.
  std::vector<HowToPlayPopup*> HowToPlays() const {
    return setting->GetObject().GetComponentsInChildren<HowToPlayPopup>(true);
  }

  SettingPopup* setting = nullptr;
};

TEST_F(SettingPopupTest, SlidersStartAtTheCurrentVolumes) {
  EXPECT_FLOAT_EQ(setting->bgmSlider->Value(), 0.4f);
  EXPECT_FLOAT_EQ(setting->voiceSlider->Value(), 0.7f);
}

// Each slider shows its level: a fill from its left edge to the value and a handle at the value, drawn
// over the track, and both follow a finger dragging the slider.
TEST_F(SettingPopupTest, SlidersShowTheirLevelWithAFillAndAHandle) {
  auto expectLevel = [](engine::Slider& slider, float level, const char* name) {
    SCOPED_TRACE(name);
    const auto track = engine::UiRect::Of(slider.GetObject())->GetScreenRect();
    // Leaves only the lambda when it fails, before the empty optionals or references are used.
    ASSERT_TRUE(slider.fillRect && slider.handleRect && track);
    const auto fill = slider.fillRect->GetScreenRect();
    const auto handle = slider.handleRect->GetScreenRect();
    ASSERT_TRUE(fill && handle);
    // The level as a screen position: on a track from x = 100 to x = 600, level 0.4 lies at 100 +
    // 0.4 * 500 = 300.
    const float at = track->min.x + level * track->Size().x;
    EXPECT_NEAR(fill->min.x, track->min.x, 0.5f);
    EXPECT_NEAR(fill->max.x, at, 0.5f);
    EXPECT_NEAR(handle->Center().x, at, 0.5f);
    EXPECT_NEAR(handle->Center().y, track->Center().y, 0.5f);
    // Drawn: enabled images on active objects, after (over) the track.
    for (engine::UiRect* part : {slider.fillRect.Get(), slider.handleRect.Get()}) {
      EXPECT_TRUE(part->GetObject().ActiveInHierarchy());
      // The cast gives null for a graphic that is not an image, and the assertion below then stops
      // the check.
      auto* image = dynamic_cast<engine::Image*>(part->GetGraphic());
      ASSERT_TRUE(image && image->Enabled());
      EXPECT_GT(image->color.a, 0.9f);
      EXPECT_FALSE(image->RaycastTarget()) << "the slider itself takes the finger";
    }
  };
  expectLevel(*setting->bgmSlider, 0.4f, "bgm");
  expectLevel(*setting->voiceSlider, 0.7f, "voice");

  const auto track = engine::UiRect::Of(setting->bgmSlider->GetObject())->GetScreenRect();
  // The finger goes down at 0.4, where the handle stands, so the press by itself hardly changes
  // the value and the move makes the difference.
  const glm::vec2 from(track->min.x + 0.4f * track->Size().x, track->Center().y);
  const glm::vec2 to(track->min.x + 0.85f * track->Size().x, track->Center().y);
  host->Input().Down(0, from);
  // A frame after each input step, so that press, move and release are each handled in a frame of
  // their own.
  Frames(1);
  host->Input().MoveTo(0, to);
  Frames(1);
  host->Input().Up(0);
  Frames(1);
  EXPECT_NEAR(setting->bgmSlider->Value(), 0.85f, 0.01f);
  // Measured against the value the slider really reached, not 0.85, so the half-pixel tolerance
  // tests the drawing alone and not the accuracy of the drag.
  expectLevel(*setting->bgmSlider, setting->bgmSlider->Value(), "bgm dragged");
}

TEST_F(SettingPopupTest, MovingASliderChangesTheVolumeAtOnce) {
  setting->bgmSlider->SetValue(0.9f);
  setting->voiceSlider->SetValue(0.1f);
  // The slider called bgm drives SeVolume, and the value stored under "seVolume" follows it as
  // well.
  EXPECT_FLOAT_EQ(volumes->SeVolume, 0.9f);
  EXPECT_FLOAT_EQ(volumes->VoiceVolume, 0.1f);
  // Moving a slider changes only the live volumes. Writing them to the store is left to the
  // closing of the popup.
  EXPECT_EQ(CountEvents(engine::StoreEventKind::SetFloat), 0);
}

TEST_F(SettingPopupTest, HowToPlayOpensOnceWithinSixtyFramesOverTheSettingsOwnDimmer) {
  Tap(setting->howToPlayButton->GetObject());
  Frames(10);
  // Comes about 10 frames after the first tap, within the 60 in which the button takes no second
  // one.
  Tap(setting->howToPlayButton->GetObject());
  ASSERT_EQ(HowToPlays().size(), 1u);
  HowToPlayPopup& howToPlay = *HowToPlays().front();
  Frames(10);
  EXPECT_EQ(howToPlay.popup->Scale(), glm::vec3(1));
  EXPECT_EQ(howToPlay.outArea->color.a, 0.0f) << "no second dimmer";
  EXPECT_TRUE(howToPlay.scrollView->ActiveSelf());

  engine().Destroy(howToPlay.GetObjectHandle());  // as its close would
  // The waits since the first tap now add up to 10 + 10 + 40 = 60 frames, so the button answers
  // again. The one popup found below is a new one, as the first was destroyed.
  Frames(40);
  Tap(setting->howToPlayButton->GetObject());
  EXPECT_EQ(HowToPlays().size(), 1u);
}

TEST_F(SettingPopupTest, TheMarkerOverlayShowsOnItsButtonAndHidesOnATap) {
  engine::Object& overlay = *setting->marker.Get();
  ASSERT_FALSE(overlay.ActiveSelf());
  Tap(setting->markerButton->GetObject());
  ASSERT_TRUE(overlay.ActiveSelf());
  Tap(overlay);
  EXPECT_FALSE(overlay.ActiveSelf());
  // The tap that hides the overlay must not go through to the settings popup and close it.
  EXPECT_FALSE(setting->GetObject().MarkedForDestroy());
}

TEST_F(SettingPopupTest, OneBackPressClosesHowToPlayAndSettingsAndStoresTheVolumesOnce) {
  engine().CreateObject("Platform")->AddComponent<Ravo::manager::PlatformChecker>().platform =
      Ravo::manager::PLATFORM::ANDROID;
  Tap(setting->howToPlayButton->GetObject());
  Frames(10);
  ASSERT_EQ(HowToPlays().size(), 1u);
  // Turns false when the popup is destroyed. After that setting dangles, so HowToPlays() can no
  // longer be used and the search below starts from the HUD instead.
  engine::Ref<SettingPopup> settingRef(setting);
  host->Input().PressBack();
  Frames(10);
  EXPECT_FALSE(settingRef);
  EXPECT_EQ(Hud().GetObject().GetComponentsInChildren<HowToPlayPopup>(true).size(), 0u);
  // Two popups close on the one key press, but the store is flushed once.
  EXPECT_EQ(CountEvents(engine::StoreEventKind::Flush), 1);
  // The slider was never moved, so the volume the popup was opened with is what gets stored.
  EXPECT_FLOAT_EQ(host->Store().GetFloat("seVolume"), 0.4f);
}

}  // namespace
