// The notice popup's messages and titles, the simple message popup, the loading message and the
// how-to-play popup's own open, on the real templates.
#include <gtest/gtest.h>

#include "core/platform_checker.h"
#include "hud_fixture.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "support/engine_fixture.h"
#include "ui/error_popup.h"
#include "ui/how_to_play_popup.h"
#include "ui/loading_message.h"
#include "ui/simple_message_popup.h"

namespace {

using Ravo::manager::PLATFORM;
using Ravo::popup::ErrorPopup;
using Ravo::popup::LoadingMessage;
using Ravo::popup::LOADINGMESSAGE_TYPE;
using testing_support::HudTest;

// One case: a setter, reached through a member pointer, the platform it runs on, and what the
// popup should read afterwards. message is a member pointer too, so a row names the field the text
// must come from and needs no copy of the template's wording. When message is set, fixedMessage is
// not looked at.
struct MessageRow {
  const char* name;
  void (ErrorPopup::*set)();
  PLATFORM platform;
  const char* title;                 // null: the template's title stays
  std::string ErrorPopup::*message;  // null: see fixedMessage
  const char* fixedMessage;          // null with a null message: the template's message stays
};

class ErrorPopupMessages : public HudTest, public ::testing::WithParamInterface<MessageRow> {};

TEST_P(ErrorPopupMessages, SetTheTitleAndTheMessageOfTheirRole) {
  const MessageRow& row = GetParam();
  StartScene({});
  // Goes in before the setter is called, because the camera rows call the same setter and differ
  // in this platform alone.
  engine().CreateObject("Platform")->AddComponent<Ravo::manager::PlatformChecker>().platform = row.platform;
  ErrorPopup& popup = *Hud().CreateErrorPopup();
  // Read before the setter runs, since a row with a null title expects exactly this text
  // afterwards.
  const std::string templateTitle = popup.errorTitle->text;
  // A marker no setter writes. It tells a setter that left the message alone from one that wrote
  // the template's own text back, which the CameraOnNoPlatform row depends on.
  popup.errorMessage->text = "as the template had it";

  (popup.*row.set)();
  EXPECT_EQ(popup.errorTitle->text, row.title ? std::string(row.title) : templateTitle);
  // The expected text is taken from the popup under test. CameraOnAndroid, for example, compares
  // the message with this popup's AndroidCameraErrorMessage, while CameraInTheEditor compares it
  // with the literal in its row.
  const std::string expected = row.message        ? popup.*row.message
                               : row.fixedMessage ? std::string(row.fixedMessage)
                                                  : std::string("as the template had it");
  EXPECT_EQ(popup.errorMessage->text, expected);
  // An empty template field would equal an empty message and the comparison above would pass, so
  // the field must hold text as well.
  if (row.message) {
    EXPECT_FALSE(expected.empty()) << "the template has no text for this message";
  }
}

// The four camera rows keep the template's title. The other four replace title and message
// together, so both columns matter there. The row's name becomes part of the test's name and must
// be unique, of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Setters, ErrorPopupMessages,
    ::testing::Values(MessageRow{"CameraOnAndroid", &ErrorPopup::SetErrorMessageType, PLATFORM::ANDROID,
                                 nullptr, &ErrorPopup::AndroidCameraErrorMessage, nullptr},
                      MessageRow{"CameraOnIos", &ErrorPopup::SetErrorMessageType, PLATFORM::IOS, nullptr,
                                 &ErrorPopup::iOSCameraErrorMessage, nullptr},
                      MessageRow{"CameraInTheEditor", &ErrorPopup::SetErrorMessageType, PLATFORM::EDITOR,
                                 nullptr, nullptr, "これはエディターの権限エラー"},
                      MessageRow{"CameraOnNoPlatform", &ErrorPopup::SetErrorMessageType, PLATFORM::NONE,
                                 nullptr, nullptr, nullptr},
                      MessageRow{"NotSupportedDevice", &ErrorPopup::SetNotSupportDeviceMessage,
                                 PLATFORM::ANDROID, "エラー", &ErrorPopup::notSupportDeviceMessage, nullptr},
                      MessageRow{"MediaSave", &ErrorPopup::SetMediaSaveError, PLATFORM::IOS,
                                 "写真アクセス許可", &ErrorPopup::MediaSaveErrorMessage, nullptr},
                      MessageRow{"MarkerModeUnlock", &ErrorPopup::SetMarkerARModeUnlockMessage,
                                 PLATFORM::ANDROID, "新機能解放", &ErrorPopup::MarkerModeUnlockMessage,
                                 nullptr},
                      MessageRow{"MarkerModeFirst", &ErrorPopup::SetMarkerModeFirstMessage, PLATFORM::ANDROID,
                                 "おまけモード", &ErrorPopup::MarkerModeFirstMessage, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HudTest, TheEditorsCameraTextHoldsWhateverTheTemplateSays) {
  StartScene({});
  engine().CreateObject("Platform")->AddComponent<Ravo::manager::PlatformChecker>().platform =
      PLATFORM::EDITOR;
  ErrorPopup& popup = *Hud().CreateErrorPopup();
  // Both device texts are overwritten, so the editor's message cannot have come from either field.
  popup.AndroidCameraErrorMessage = popup.iOSCameraErrorMessage = "something else";
  popup.SetErrorMessageType();
  EXPECT_EQ(popup.errorMessage->text, "これはエディターの権限エラー");
}

TEST_F(HudTest, ASimpleMessageWithoutItsTextIsIgnored) {
  StartScene({});
  auto& popup = *Hud().CreateSimpleMessagePopup();
  popup.SetText("こんにちは");
  EXPECT_EQ(popup.messageText->text, "こんにちは");
  // Nothing can be read back once the reference is empty. The test passes if the next call returns
  // without throwing or crashing.
  popup.messageText = {};
  popup.SetText("もう一度");
}

// --- loading message

class LoadingMessageTest : public testing_support::EngineTest {
 protected:
  // The object is switched off before LoadingMessage is added, so the component first comes on in
  // Reactivate, when its text reference and type are already set. Until then the text stays
  // "before".
  LoadingMessageTest() {
    engine::ObjectHandle o = Create("LoadingMessage");
    text = &o->AddComponent<engine::Text>();
    text->text = "before";
    o->SetActive(false);
    message = &o->AddComponent<LoadingMessage>();
    message->loadingMessageText = engine::Ref<engine::Text>(text);
  }
  // Switches off first because from the second round on the object is already active, and
  // switching on an active object would not make it come on again.
  void Reactivate() {
    message->GetObject().SetActive(false);
    message->GetObject().SetActive(true);
  }
  engine::Text* text = nullptr;
  LoadingMessage* message = nullptr;
};

TEST_F(LoadingMessageTest, ReadsItsTypeEachTimeItComesOn) {
  const std::pair<LOADINGMESSAGE_TYPE, const char*> rows[] = {
      {LOADINGMESSAGE_TYPE::LOAD, "Loading..."},
      {LOADINGMESSAGE_TYPE::PLANE_SEARCH, "平面を検知中..."},
      {LOADINGMESSAGE_TYPE::MARKER_SEARCH, "マーカーを探しています..."}};
  for (auto& [type, expected] : rows) {
    message->messageType = type;
    // At this point the text is still the previous round's, for example "Loading..." when the type
    // is already PLANE_SEARCH. The check works because the three expected texts and "before" all
    // differ.
    EXPECT_NE(text->text, expected) << "written only when it comes on";
    Reactivate();
    EXPECT_EQ(text->text, expected);
  }
}

TEST_F(LoadingMessageTest, AnUnknownTypeLeavesTheText) {
  // A value with no message of its own. The text must still be the one the constructor wrote, so
  // coming on wrote nothing.
  message->messageType = static_cast<LOADINGMESSAGE_TYPE>(5);
  Reactivate();
  EXPECT_EQ(text->text, "before");
}

// --- how to play

class HowToPlayOpen : public HudTest, public ::testing::WithParamInterface<bool> {};

TEST_P(HowToPlayOpen, ShowsItsPageOnlyOnceThePanelHasGrown) {
  const bool outAreaVisible = GetParam();
  StartScene({});
  auto& popup = *Hud().CreateHowToPlayPopup();
  int opened = 0;
  // Set before Show, so the count covers the whole opening.
  popup.OnOpenPopupCompleteCallback = [&] { ++opened; };
  popup.Show(outAreaVisible);
  engine::Object& page = *popup.scrollView.Get();
  // Frame 4 ends at about 0.133 s and frame 5 at about 0.167 s, so the 0.15 s growth is unfinished
  // through this loop and done after the single frame that follows it.
  for (int frame = 1; frame <= 4; ++frame) {  // 0.15 s = 4.5 frames
    Frames(1);
    EXPECT_FALSE(page.ActiveSelf()) << "frame " << frame;
    EXPECT_EQ(popup.outArea->color.a, 0.0f) << "frame " << frame;
    EXPECT_LT(popup.popup->Scale().x, 1.0f);
  }
  Frames(1);
  EXPECT_TRUE(page.ActiveSelf());
  EXPECT_EQ(popup.popup->Scale(), glm::vec3(1));
  // Without the dimmer the area stays fully clear even after opening, so a popup opened over
  // another does not darken the screen twice.
  EXPECT_EQ(popup.outArea->color,
            outAreaVisible ? (engine::Color{0, 0, 0, 0.5f}) : (engine::Color{0, 0, 0, 0}));
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(log.Count("open"), 1);
}

INSTANTIATE_TEST_SUITE_P(Dimmer, HowToPlayOpen, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WithDimmer" : "OverAnotherPopup"; });

}  // namespace
