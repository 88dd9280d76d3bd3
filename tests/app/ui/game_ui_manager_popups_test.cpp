// The HUD as the factory and parent of popups, the settings button with its volume save, the
// loading message switch and the white fades.
#include <gtest/gtest.h>

#include "audio/volume_manager.h"
#include "hud_fixture.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "ui/error_popup.h"
#include "ui/how_to_play_popup.h"
#include "ui/loading_message.h"
#include "ui/setting_popup.h"
#include "ui/simple_message_popup.h"

namespace {

using testing_support::HudTest;
using S = Ravo::manager::SORVIA_STATE;

engine::ObjectHandle ParentOf(const engine::Component& c) {
  return c.GetTransform().Parent();
}

TEST_F(HudTest, FactoriesMakeUnshownPopupsUnderTheHudOrTheGivenParent) {
  StartScene({});
  auto& hud = Hud();
  // Itself a child of the HUD, so the last two checks tell the given parent apart from the default
  // one, not merely from something outside the HUD.
  engine::ObjectHandle other = engine().CreateObject("Other", hud.GetObjectHandle());

  // Called without a parent, all four factories fall back to the HUD itself.
  Ravo::popup::PopupBase* made[] = {hud.CreateErrorPopup(), hud.CreateSimpleMessagePopup(),
                                    hud.CreateHowToPlayPopup(), hud.CreateHowToPlayFirstPopup()};
  for (Ravo::popup::PopupBase* p : made) {
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(ParentOf(*p), hud.GetObjectHandle()) << p->GetObject().Name();
    // A scale of zero is how a popup looks between its creation and its showing; the factory
    // leaves the showing to the caller.
    EXPECT_EQ(p->popup->Scale(), glm::vec3(0)) << p->GetObject().Name() << " is not shown yet";
  }
  EXPECT_EQ(ParentOf(*hud.CreateHowToPlayPopup(other)), other);
  EXPECT_EQ(ParentOf(*hud.CreateHowToPlayFirstPopup(other)), other);
}

// Covers both ways a template can be absent: an empty reference, and a name that matches nothing.
// Each gives null, so callers have to check the result.
TEST_F(HudTest, AFactoryWithoutItsTemplateGivesNothing) {
  StartScene({});
  Hud().ErrorPopupPrefab = {};
  EXPECT_EQ(Hud().CreateErrorPopup(), nullptr);
  Hud().simpleMessagePopupPrefab = {"NoSuchTemplate"};
  EXPECT_EQ(Hud().CreateSimpleMessagePopup(), nullptr);
}

TEST_F(HudTest, LoadingMessageSwitchesWithTheSceneText) {
  StartScene({});
  auto& message = *Hud().loadingMessage;
  Hud().LoadingMessageActive(true);
  EXPECT_TRUE(message.GetObject().ActiveSelf());
  EXPECT_EQ(message.loadingMessageText->text, "平面を検知中...");
  Hud().LoadingMessageActive(false);
  EXPECT_FALSE(message.GetObject().ActiveSelf());
}

// The same switch picks its text by scene: the plane scene reports looking for a surface, this one
// for the marker.
TEST_F(HudTest, TheMarkerSceneSearchesForThePicture) {
  StartScene({.marker = true});
  Hud().LoadingMessageActive(true);
  EXPECT_EQ(Hud().loadingMessage->loadingMessageText->text, "マーカーを探しています...");
}

// --- settings

class SettingButton : public HudTest {
 protected:
  void SetUp() override {
    StartScene({});
    // The levels are set on the volume holder before the popup opens. The popup is looked up among
    // the HUD's children, so a null here would also mean it was opened elsewhere.
    setting = OpenSettings(0.6f, 0.3f);
  }
  Ravo::popup::SettingPopup* setting = nullptr;
};

TEST_F(SettingButton, OpensTheSettingsUnderTheHudAndStoresTheVolumesWhenItHasClosed) {
  ASSERT_NE(setting, nullptr);
  EXPECT_TRUE(log.Contains("settingButton callback"));
  // Until the popup reports that it has closed, the levels live in the volume holder alone.
  EXPECT_EQ(CountEvents(engine::StoreEventKind::SetFloat), 0) << "moving the sliders stores nothing";
  ASSERT_TRUE(setting->OnClosePopupCompleteCallback);
  // Runs the callback by hand instead of closing the popup, so the save is tested without the
  // closing animation. It has to write both levels and flush once.
  setting->OnClosePopupCompleteCallback();
  EXPECT_EQ(CountEvents(engine::StoreEventKind::Flush), 1);
  EXPECT_FLOAT_EQ(host->Store().GetFloat("seVolume"), 0.6f);
  EXPECT_FLOAT_EQ(host->Store().GetFloat("voiceVolume"), 0.3f);
}

TEST_F(SettingButton, LeavingTheSceneWithTheSettingsOpenStoresNothing) {
  ASSERT_NE(setting, nullptr);
  setting->bgmSlider->SetValue(0.9f);
  Frames(2);
  // Loading another scene takes the popup away without its close callback, and saving hangs on
  // that callback, so the moved slider leaves no trace in the store.
  ASSERT_TRUE(engine().LoadScene("Title"));
  Frames(2);
  EXPECT_FALSE(host->Store().HasKey("seVolume"));
  EXPECT_EQ(CountEvents(engine::StoreEventKind::SetFloat), 0);
}

// --- white image

TEST_F(HudTest, WhiteFadesTakeFourTenthsOfASecond) {
  StartScene({});
  engine::Image& white = *Hud().whiteBack;
  Hud().ShowWhite();
  EXPECT_EQ(white.color, (engine::Color{1, 1, 1, 0}));
  // Half of the fade: 0.4 s are 12 frames at 30 per second. The alpha is only required to lie
  // strictly between 0 and 1, so the test does not depend on the easing curve.
  Frames(6);
  EXPECT_GT(white.color.a, 0.0f);
  EXPECT_LT(white.color.a, 1.0f);
  Frames(6);
  EXPECT_FLOAT_EQ(white.color.a, 1.0f);
  Hud().HideWhite();
  Frames(12);
  EXPECT_FLOAT_EQ(white.color.a, 0.0f);
}

TEST_F(HudTest, TheLeaveFinishFlashCallsBackAfterOnePointEightSeconds) {
  StartScene({});
  engine::Image& white = *Hud().whiteBack;
  int calls = 0;
  Hud().ShowLeaveFinishAnim([&] { ++calls; });
  Frames(20);  // in the hold
  EXPECT_FLOAT_EQ(white.color.a, 1.0f);
  // At 30 frames per second 1.8 s are 54 frames: 20 + 33 = 53 must not call back yet, and the next
  // one must.
  Frames(33);  // 53 frames: one short of 1.8 s
  EXPECT_EQ(calls, 0);
  Frames(1);
  EXPECT_EQ(calls, 1);
  EXPECT_FLOAT_EQ(white.color.a, 0.0f);
  // Another second passes to show that the callback runs once and does not repeat.
  Frames(30);
  EXPECT_EQ(calls, 1);
}

// Code that continues from the callback never gets to run without the image. The 3 s wait is well
// beyond the normal 1.8 s, so a late call would be caught.
TEST_F(HudTest, WithoutTheWhiteImageTheFlashNeverCallsBack) {
  StartScene({});
  Hud().whiteBack = {};
  int calls = 0;
  Hud().ShowLeaveFinishAnim([&] { ++calls; });
  Hud().ShowWhite();
  Seconds(3);
  EXPECT_EQ(calls, 0);
}

}  // namespace
