// The UI templates build without a content problem, every reference the code needs is set, and
// every text of the content is there.
#include <gtest/gtest.h>

#include "hud_fixture.h"
#include "platform/ui/image.h"
#include "ui/error_popup.h"
#include "ui/loading_message.h"

namespace {

using testing_support::HudTest;

class UiTemplate : public HudTest, public ::testing::WithParamInterface<const char*> {};

// The template name is the test parameter. Content must be written and the app started before
// Instantiate can build anything by name.
TEST_P(UiTemplate, BuildsWithoutProblems) {
  WriteContent();
  Start();
  engine::ObjectHandle root = engine().Instantiate(GetParam());
  ASSERT_TRUE(root);
  // ADD_FAILURE does not stop the test, so one run reports the whole list of problems and not just
  // the first.
  for (auto& p : host->Content().TakeProblems()) ADD_FAILURE() << p.ToString();
}

// The last argument names each case after its template, as in
// Templates/UiTemplate.BuildsWithoutProblems/HUD. GoogleTest takes only letters, digits and
// underscores there, and each name once, so a template with another character in its name would
// need converting.
INSTANTIATE_TEST_SUITE_P(Templates, UiTemplate,
                         ::testing::Values("HUD", "MarkerHUD", "ErrorPopup", "SimpleMessagePopup",
                                           "HowToPlayPopup", "HowToPlayFirstPopup", "SettingPopup"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(HudTest, TheHudHasEveryReferenceAndHint) {
  StartScene({});
  auto& hud = Hud();
  for (auto* button : {&hud.titleButton, &hud.CaptureButton, &hud.actionListButton, &hud.pauseButton,
                       &hud.settingButton, &hud.waitButton, &hud.magicButton, &hud.whisperButton,
                       &hud.gobackButton, &hud.resetButton, &hud.sleepButton})
    EXPECT_TRUE(*button);
  EXPECT_TRUE(hud.actionList && hud.loadingMessage && hud.whiteBack && hud.pauseImage && hud.playImage);
  // This only looks the names up in the content, without building the popups. A HUD can be built
  // while a prefab name leads nowhere, and that would then show only when the popup is opened.
  for (auto* prefab : {&hud.ErrorPopupPrefab, &hud.settingPopupPrefab, &hud.simpleMessagePopupPrefab,
                       &hud.howToPlayPopupPrefab, &hud.howToPlayFirstPopupPrefab})
    EXPECT_TRUE(host->Content().TemplateExists(prefab->name)) << prefab->name;
  // The motion buttons live in the list: closing it hides them.
  for (auto* button :
       {&hud.sleepButton, &hud.waitButton, &hud.magicButton, &hud.whisperButton, &hud.gobackButton})
    EXPECT_EQ((*button)->GetTransform().Parent(), hud.actionList->GetObjectHandle());
  EXPECT_FALSE(hud.whiteBack->RaycastTarget()) << "the white image must not swallow touches";

  // Any non-empty text passes, so wording can change without touching this test.
  const SubPopup& hint = Hint();
  for (const std::string* text :
       {&hint.magicText, &hint.notPlaneDetectedText, &hint.planeDetectedText, &hint.elvarnTapText,
        &hint.lostTrackingText, &hint.leaveText, &hint.planeSearchFailedText, &hint.markerSearchText,
        &hint.elvarnBodyTapMessageText, &hint.whisperText})
    EXPECT_FALSE(text->empty());
}

TEST_F(HudTest, EachSceneHasItsLoadingMessage) {
  using Ravo::popup::LOADINGMESSAGE_TYPE;
  StartScene({});
  EXPECT_EQ(Hud().loadingMessage->messageType, LOADINGMESSAGE_TYPE::PLANE_SEARCH);
  // The first app is released before the second scene starts, so the two never exist together.
  // storeEvents outlives the host and has to be emptied by hand.
  host.reset();
  storeEvents.clear();
  StartScene({.marker = true});
  EXPECT_EQ(Hud().loadingMessage->messageType, LOADINGMESSAGE_TYPE::MARKER_SEARCH);
}

}  // namespace
