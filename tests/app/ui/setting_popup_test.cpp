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
  void SetUp() override {
    StartScene({});
    setting = OpenSettings(0.4f, 0.7f);
    ASSERT_NE(setting, nullptr);
    Frames(5);
    // As its open would (the base's animation): the buttons inside can be hit from now on.
    setting->popup->SetScale(glm::vec3(1));
  }
  std::vector<HowToPlayPopup*> HowToPlays() const {
    return setting->GetObject().GetComponentsInChildren<HowToPlayPopup>(true);
  }

  SettingPopup* setting = nullptr;
};

TEST_F(SettingPopupTest, SlidersStartAtTheCurrentVolumes) {
  EXPECT_FLOAT_EQ(setting->bgmSlider->Value(), 0.4f);
  EXPECT_FLOAT_EQ(setting->voiceSlider->Value(), 0.7f);
}

TEST_F(SettingPopupTest, MovingASliderChangesTheVolumeAtOnce) {
  setting->bgmSlider->SetValue(0.9f);
  setting->voiceSlider->SetValue(0.1f);
  EXPECT_FLOAT_EQ(volumes->SeVolume, 0.9f);
  EXPECT_FLOAT_EQ(volumes->VoiceVolume, 0.1f);
  EXPECT_EQ(CountEvents(engine::StoreEventKind::SetFloat), 0);
}

TEST_F(SettingPopupTest, HowToPlayOpensOnceWithinSixtyFramesOverTheSettingsOwnDimmer) {
  Tap(setting->howToPlayButton->GetObject());
  Frames(10);
  Tap(setting->howToPlayButton->GetObject());
  ASSERT_EQ(HowToPlays().size(), 1u);
  HowToPlayPopup& howToPlay = *HowToPlays().front();
  Frames(10);
  EXPECT_EQ(howToPlay.popup->Scale(), glm::vec3(1));
  EXPECT_EQ(howToPlay.outArea->color.a, 0.0f) << "no second dimmer";
  EXPECT_TRUE(howToPlay.scrollView->ActiveSelf());

  engine().Destroy(howToPlay.GetObjectHandle());  // as its close would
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
  EXPECT_FALSE(setting->GetObject().MarkedForDestroy());
}

TEST_F(SettingPopupTest, OneBackPressClosesHowToPlayAndSettingsAndStoresTheVolumesOnce) {
  engine().CreateObject("Platform")->AddComponent<Ravo::manager::PlatformChecker>().platform =
      Ravo::manager::PLATFORM::ANDROID;
  Tap(setting->howToPlayButton->GetObject());
  Frames(10);
  ASSERT_EQ(HowToPlays().size(), 1u);
  engine::Ref<SettingPopup> settingRef(setting);
  host->Input().PressBack();
  Frames(10);
  EXPECT_FALSE(settingRef);
  EXPECT_EQ(Hud().GetObject().GetComponentsInChildren<HowToPlayPopup>(true).size(), 0u);
  EXPECT_EQ(CountEvents(engine::StoreEventKind::Flush), 1);
  EXPECT_FLOAT_EQ(host->Store().GetFloat("seVolume"), 0.4f);
}

}  // namespace
