// The photo preview: what a missing photo does, share, save to the gallery, a refused permission,
// a failed save, and the development editor's paths.
#include <gtest/gtest.h>

#include "capture_fixture.h"
#include "core/platform_checker.h"
#include "platform/audio/audio_output.h"
#include "platform/ui/text.h"
#include "sim/device/consent.h"
#include "ui/error_popup.h"

namespace {

using testing_support::CaptureFlow;

// Follows the photo preview from the capture button to sharing, saving, refusal and failure on the
// simulated phone. Most tests start the app, skip without a renderer, build the scene, take a
// photo and tap the preview's buttons. Results are read from the simulated share sheet and
// gallery, the device's call list, the log and the popups still open. Consents and other device
// options have to be set before StartApp, while gallery writability can change during a test.
class PreviewPopup : public CaptureFlow {
 protected:
  // Whether an active text anywhere reads exactly this.
  bool Showing(const std::string& text) {
    // Searches from every root object, so the text may sit on any canvas. Roots whose handle no
    // longer resolves are passed over.
    for (engine::ObjectHandle root : engine().RootObjects())
      if (engine::Object* o = root.Get())
        for (auto* t : o->GetComponentsInChildren<engine::Text>())
          if (t->IsActiveAndEnabled() && t->text == text) return true;
    return false;
  }
  // The popups' base closes them; its stand-in does not.
  static bool PopupsClose() {
    // Constant, so the closing checks guarded by it run, and the skips that depend on it alone are
    // not taken.
    return true;
  }
  // Counts the save calls made to the device, whatever their outcome; the files that really
  // arrived are in Gallery().Saved().
  int Saves() const {
    int n = 0;
    for (const auto& c : host->Device().Calls().Calls()) n += c.kind == sim::DeviceCallKind::GallerySave;
    return n;
  }
  int PermissionQuestions() const {
    int n = 0;
    for (const auto& c : host->Device().Calls().Calls())
      n += c.kind == sim::DeviceCallKind::GalleryPermission;
    return n;
  }
};

TEST_F(PreviewPopup, WithoutAPhotoTheImageIsSwitchedOff) {
  StartApp();
  ASSERT_NO_FATAL_FAILURE(BuildScene());
  // The popup is made directly, without a capture, so this test needs no renderer and no
  // REQUIRE_FRAMES.
  engine::ObjectHandle made = engine().Instantiate("CapturePreviewPopup", hudObject);
  auto* preview = made->GetComponent<Ravo::popup::CapturePreviewPopup>();
  ASSERT_TRUE(preview && preview->capturePreview);
  preview->SetCaptureTexture(nullptr);
  EXPECT_TRUE(log.Contains("textureがnull"));
  EXPECT_FALSE(preview->capturePreview->Enabled());
  EXPECT_FALSE(preview->captureTexture);
}

TEST_F(PreviewPopup, SharingLeavesItOpenAndClosingItThenPlaysTheCancelSound) {
  StartApp();
  REQUIRE_FRAMES();
  ASSERT_NO_FATAL_FAILURE(BuildScene());
  auto* preview = TakePhoto();
  ASSERT_TRUE(preview);
  TapOn(preview->shareButton);
  // About 0.3 s after the first share, well inside the one-second window, so the second tap must
  // add nothing to the share sheet.
  Seconds(0.3);
  TapOn(preview->shareButton);  // within the second: ignored
  const auto& shared = host->Device().ShareSheet().Shared();
  ASSERT_EQ(shared.size(), 1u);
  EXPECT_EQ(shared[0].content.text, "#ヴェルキンに急接近AR");
  EXPECT_EQ(shared[0].content.url, "");
  EXPECT_EQ(shared[0].content.filePath, ImagePath());
  Seconds(1);
  // Compares pointers: the very popup that was shared from must still be open, not a new one.
  ASSERT_EQ(Preview(), preview);

  if (!PopupsClose() || !Built("AudioManager") || !host->Content().TemplateExists("PersistentManagers"))
    GTEST_SKIP() << "closing with its button and the cancel sound belong to the popup base and the audio "
                    "manager, which are stand-ins here";
  // The audio manager is needed only for the cancel sound, so the sharing checks above also run
  // where it is absent.
  engine().Instantiate("PersistentManagers");
  Frames(1);
  TapOn(preview->closeButton);
  Seconds(0.3);
  EXPECT_FALSE(Preview());
  bool cancel = false;
  // Scans all the records, since other sounds may have been played before or after the cancel one.
  for (const auto& r : host->Audio().Records()) cancel |= r.clip == "SE/cancel";
  EXPECT_TRUE(cancel);
}

TEST_F(PreviewPopup, SavingPutsThePhotoInTheAlbum) {
  StartApp();
  REQUIRE_FRAMES();
  ASSERT_NO_FATAL_FAILURE(BuildScene());
  auto* preview = TakePhoto();
  ASSERT_TRUE(preview);
  // Copied before the tap, because saving closes the preview and its texture may go with it.
  const auto photo = preview->captureTexture->rgba;
  TapOn(preview->saveButton);
  const auto& saved = host->Device().Gallery().Saved();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].parent_path().filename(), "VelkinElvarnAR");
  EXPECT_EQ(saved[0].filename(), "VelkinElvarnAR_1.png");
  auto png = engine::DecodePng(Bytes(saved[0].string()));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->rgba, photo);
  EXPECT_EQ(log.Count("Capture +"), 1);
  if (PopupsClose()) {
    Seconds(0.3);
    EXPECT_FALSE(Preview());
  }
}

// Mended: the preview stays, so the photo is not lost and can be saved or shared again, and an error
// popup over it says the photo could not be saved.
TEST_F(PreviewPopup, AFailedSaveSaysSoAndKeepsItOpenToTryAgain) {
  StartApp();
  REQUIRE_FRAMES();
  ASSERT_NO_FATAL_FAILURE(BuildScene());
  auto* preview = TakePhoto();
  ASSERT_TRUE(preview);
  // Switched off only after the photo is taken, so just the gallery save fails and the preview has
  // a photo to keep.
  host->Device().Gallery().SetWritable(false);
  TapOn(preview->saveButton);
  EXPECT_TRUE(host->Device().Gallery().Saved().empty());
  EXPECT_TRUE(log.Contains("Capture +"));
  // Contains finds the text inside a longer message, while Count finds no message that consists of
  // it alone. A successful save logs exactly that text once.
  EXPECT_EQ(log.Count("Capture +"), 0) << "a failure is logged with its reason";
  auto* notice = engine().FindFirstObjectOfType<Ravo::popup::ErrorPopup>();
  ASSERT_TRUE(notice) << "the user is told";
  ASSERT_TRUE(notice->errorTitle && notice->errorMessage);
  EXPECT_EQ(notice->errorTitle->text, "保存できませんでした");
  // Compares the label with the popup's own field, which two empty strings would also satisfy; the
  // next check rules that out.
  EXPECT_EQ(notice->errorMessage->text, notice->MediaSaveFailedMessage);
  EXPECT_FALSE(notice->MediaSaveFailedMessage.empty()) << "the template carries the message";
  Seconds(0.5);
  EXPECT_TRUE(Showing("保存できませんでした"));
  TapOn(notice->closeButton);
  Seconds(0.6);
  EXPECT_FALSE(engine().FindFirstObjectOfType<Ravo::popup::ErrorPopup>());
  // The original popup must have survived both the failed save and the closing of the error over
  // it, as it is used for the retry.
  ASSERT_EQ(Preview(), preview);
  host->Device().Gallery().SetWritable(true);
  TapOn(preview->saveButton);
  // One file in total: the failed attempt left no entry behind.
  EXPECT_EQ(host->Device().Gallery().Saved().size(), 1u);
}

// Runs the same refusal test once for each consent listed in the instantiation below, with the
// helpers of PreviewPopup.
class RefusedPhotos : public PreviewPopup, public ::testing::WithParamInterface<sim::Consent> {};

// Anything but a grant: no save, the preview closes (its close action cleared) and the
// photo-permission error opens.
TEST_P(RefusedPhotos, CloseThePreviewAndOpenThePhotoPermissionError) {
  options.device.photos = GetParam();
  StartApp();
  REQUIRE_FRAMES();
  ASSERT_NO_FATAL_FAILURE(BuildScene());
  auto* preview = TakePhoto();
  ASSERT_TRUE(preview);
  TapOn(preview->saveButton);
  // The question is put to the device once, even where the consent was already denied beforehand.
  EXPECT_EQ(PermissionQuestions(), 1);
  // Stronger than an empty gallery: no save may even be attempted.
  EXPECT_EQ(Saves(), 0);
  EXPECT_TRUE(host->Device().Gallery().Saved().empty());
  auto* error = engine().FindFirstObjectOfType<Ravo::popup::ErrorPopup>();
  ASSERT_TRUE(error) << "the photo-permission error should open";
  ASSERT_TRUE(error->errorTitle);
  EXPECT_EQ(error->errorTitle->text, "写真アクセス許可");
  EXPECT_TRUE(Showing("写真アクセス許可"));
  if (!PopupsClose()) GTEST_SKIP() << "closing the preview belongs to the popup base, a stand-in here";
  Seconds(0.5);
  EXPECT_FALSE(Preview());
  // The error has to outlive the preview it was opened from, so it is looked for again once the
  // preview has closed.
  EXPECT_TRUE(engine().FindFirstObjectOfType<Ravo::popup::ErrorPopup>());
}

INSTANTIATE_TEST_SUITE_P(Answers, RefusedPhotos,
                         ::testing::Values(sim::Consent::Denied, sim::Consent::RefusesWhenAsked,
                                           sim::Consent::DismissesWhenAsked),
                         [](const auto& info) {
                           std::string name = sim::ConsentName(info.param);
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so the spaces are removed.
                           std::erase(name, ' ');
                           return name;
                         });

TEST_F(PreviewPopup, InTheEditorShareClosesAndSaveOnlyLogs) {
  StartApp();
  REQUIRE_FRAMES();
  ASSERT_NO_FATAL_FAILURE(BuildScene());
  engine::ObjectHandle checker = engine().CreateObject("PlatformChecker");
  // Set before the photo is taken, so the preview's buttons see the editor platform although the
  // simulated phone underneath is unchanged.
  checker->AddComponent<Ravo::manager::PlatformChecker>().platform = Ravo::manager::PLATFORM::EDITOR;
  auto* preview = TakePhoto();
  ASSERT_TRUE(preview);
  // Save goes first because it leaves the preview open; share closes it, and its buttons could not
  // be tapped afterwards.
  TapOn(preview->saveButton);
  EXPECT_TRUE(log.Contains("実機確認してね"));
  EXPECT_EQ(PermissionQuestions(), 0);
  TapOn(preview->shareButton);
  // The preview closes without anything reaching the share sheet.
  EXPECT_TRUE(host->Device().ShareSheet().Shared().empty());
  if (PopupsClose()) {
    Seconds(0.3);
    EXPECT_FALSE(Preview());
  }
}

}  // namespace
