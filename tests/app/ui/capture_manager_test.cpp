// Photos of the scene: nothing of the interface on them, the screen's full size, one photo per
// second of presses, the kept copy replaced whole.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "capture_fixture.h"
#include "character/tap_effect_manager.h"
#include "platform/render/particle_system.h"
#include "platform/render/png_writer.h"

namespace {

using testing_support::CaptureFlow;

class Capture : public CaptureFlow {};

TEST_F(Capture, ThePhotoHoldsTheSceneWithoutHudHintOrTransitionOverlay) {
  StartApp();
  REQUIRE_FRAMES();
  ASSERT_NO_FATAL_FAILURE(BuildScene());
  const engine::Texture withInterface = Screen();
  hudCanvas->SetEnabled(false);
  hintCanvas->SetEnabled(false);
  transition->SetActive(false);
  const engine::Texture sceneAlone = Screen();
  hudCanvas->SetEnabled(true);
  hintCanvas->SetEnabled(true);
  transition->SetActive(true);
  ASSERT_NE(withInterface.rgba, sceneAlone.rgba) << "the interface should show in an ordinary frame";

  Ravo::popup::CapturePreviewPopup* preview = TakePhoto();
  ASSERT_TRUE(preview);
  ASSERT_TRUE(preview->captureTexture);
  EXPECT_EQ(preview->captureTexture->rgba, sceneAlone.rgba);
  auto stored = StoredPhoto();
  ASSERT_TRUE(stored) << ImagePath();
  EXPECT_EQ(stored->rgba, sceneAlone.rgba);
  EXPECT_TRUE(log.Contains("canvasSetActive") && log.Contains("EndOfFrame") && log.Contains("Captured"));

  // Everything is back for the frames after the photo (the preview now covers part of them).
  EXPECT_TRUE(hudCanvas->Enabled());
  EXPECT_TRUE(hintCanvas->Enabled());
  EXPECT_TRUE(transition->ActiveSelf());
  ClosePreviewsNow();
  EXPECT_EQ(Screen().rgba, withInterface.rgba);
}

struct ScreenSize {
  int width, height;
  double divisor = 1;  // the live view's rendering size is the native size over this (1.25 in AR scenes)
};

class CaptureSize : public CaptureFlow, public ::testing::WithParamInterface<ScreenSize> {};

// The photo has the panel's native size even where the live view is rendered smaller, and the preview
// is 1920 UI units high times its template scale, whatever the screen.
TEST_P(CaptureSize, ThePhotoIsTheWholeScreenAndThePreviewScalesItTo1920Units) {
  const ScreenSize s = GetParam();
  StartApp(s.width, s.height);
  REQUIRE_FRAMES();
  const int liveWidth = static_cast<int>(s.width / s.divisor), liveHeight = static_cast<int>(s.height / s.divisor);
  engine().Screen().SetResolution(liveWidth, liveHeight, true);
  ASSERT_NO_FATAL_FAILURE(BuildScene());
  auto* preview = TakePhoto();
  ASSERT_TRUE(preview);
  ASSERT_TRUE(preview->captureTexture);
  EXPECT_EQ(preview->captureTexture->width, s.width);
  EXPECT_EQ(preview->captureTexture->height, s.height);
  auto stored = StoredPhoto();
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->width, s.width);
  EXPECT_EQ(stored->height, s.height);
  engine::UiRect* rect = engine::UiRect::Of(preview->capturePreview->GetObject());
  constexpr float kTemplateScale = 0.62f;  // content/templates/CapturePreviewPopup.json
  EXPECT_EQ(rect->Size(), glm::vec2(s.width, s.height));
  EXPECT_FLOAT_EQ(rect->Scale().x, kTemplateScale * 1920.0f / s.height);
  EXPECT_FLOAT_EQ(rect->Scale().y, kTemplateScale * 1920.0f / s.height);
  EXPECT_FLOAT_EQ(rect->Size().y * rect->Scale().y, kTemplateScale * 1920.0f);
  // The live view keeps its own size, and the next frame is drawn at it.
  EXPECT_EQ(engine().Screen().width, liveWidth);
  EXPECT_EQ(engine().Screen().height, liveHeight);
  EXPECT_EQ(engine::ScreenCapture::Of(engine()).Capture()->height, liveHeight);
}

INSTANTIATE_TEST_SUITE_P(Screens, CaptureSize,
                         ::testing::Values(ScreenSize{1080, 2340}, ScreenSize{1080, 1920},
                                           ScreenSize{864, 1536}, ScreenSize{1170, 2532},
                                           ScreenSize{1080, 2340, 1.25}, ScreenSize{1080, 1920, 1.25}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) +
                                  (info.param.divisor != 1 ? "Reduced" : "");
                         });

TEST_F(Capture, PressesWithinASecondTakeOnePhoto) {
  StartApp();
  REQUIRE_FRAMES();
  ASSERT_NO_FATAL_FAILURE(BuildScene());
  auto photos = [&] { return log.Count("Captured"); };
  TakePhoto();
  ClosePreviewsNow();
  EXPECT_EQ(photos(), 1);
  Seconds(0.5);
  TakePhoto();
  EXPECT_EQ(photos(), 1);
  EXPECT_FALSE(Preview());
  Seconds(0.6);  // 1.2 s after the first press
  TakePhoto();
  EXPECT_EQ(photos(), 2);
}

TEST_F(Capture, AnotherPhotoReplacesTheKeptCopyAndTheShareSheetGetsTheLatest) {
  StartApp();
  REQUIRE_FRAMES();
  ASSERT_NO_FATAL_FAILURE(BuildScene());
  auto* first = TakePhoto();
  ASSERT_TRUE(first);
  const auto firstPixels = first->captureTexture->rgba;
  ClosePreviewsNow();
  box->GetComponent<engine::MeshRenderer>()->GetMaterial()->color = {1, 0.5f, 0, 1};
  Seconds(1.1);
  auto* second = TakePhoto();
  ASSERT_TRUE(second);
  ASSERT_NE(second->captureTexture->rgba, firstPixels);
  auto stored = StoredPhoto();
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->rgba, second->captureTexture->rgba);
  // Only the one file: written through a temporary file, renamed over the old photo.
  std::vector<std::string> files;
  for (auto& e : std::filesystem::directory_iterator(std::filesystem::path(ImagePath()).parent_path()))
    if (e.path().extension() == ".png" || e.path().extension() == ".tmp")
      files.push_back(e.path().filename());
  EXPECT_EQ(files, std::vector<std::string>{"image.png"});

  TapOn(second->shareButton);
  const auto& shared = host->Device().ShareSheet().Shared();
  ASSERT_EQ(shared.size(), 1u);
  std::uintmax_t size = 0;
  std::uint64_t hash = 0;
  ASSERT_TRUE(sim::HashFile(ImagePath(), &size, &hash));
  EXPECT_EQ(shared[0].content.filePath, ImagePath());
  EXPECT_TRUE(shared[0].fileFound);
  EXPECT_EQ(shared[0].fileHash, hash);
}

// A write that fails half way (here: past the process's file size limit) leaves the previous
// photo as it was. In a fresh process, as the limit must not reach other tests.
TEST_F(Capture, AFailedWriteKeepsThePreviousPhotoWhole) {
  StartApp();
  REQUIRE_FRAMES();
  ASSERT_NO_FATAL_FAILURE(BuildScene());
  TakePhoto();
  ClosePreviewsNow();
  const auto before = Bytes(ImagePath());
  ASSERT_FALSE(before.empty());
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto failingWrite = [&] {
    box->GetComponent<engine::MeshRenderer>()->GetMaterial()->color = {1, 0, 1, 1};
    Seconds(1.1);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{static_cast<rlim_t>(before.size() / 2), RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &limit);
    auto* preview = TakePhoto();
    const bool logged = log.Contains("写真を保存できません");
    const bool whole = Bytes(ImagePath()) == before;
    // The photo itself is not lost: the preview still has it.
    std::exit(logged && whole && preview && preview->captureTexture ? 0 : 1);
  };
  EXPECT_EXIT(failingWrite(), ::testing::ExitedWithCode(0), "");
}

// The bursts of the tap layer (its real template) stay out of the photo and answer taps again at once.
TEST_F(Capture, TapBurstsAreLeftOutAndComeBackRightAfter) {
  StartApp();
  if (!Built("TapEffectManager"))
    GTEST_SKIP() << "TapEffectManager here is the stand-in of the tap bursts' owner";
  REQUIRE_FRAMES();
  ASSERT_NO_FATAL_FAILURE(BuildScene());
  engine::ObjectHandle layer = engine().Instantiate("TapEffectCanvas");
  ASSERT_TRUE(layer);
  Frames(1);
  hudCanvas->SetEnabled(false);
  transition->SetActive(false);
  const engine::Texture sceneAlone = Screen();
  hudCanvas->SetEnabled(true);
  transition->SetActive(true);
  // The bursts' pale yellow (#FFF3B0).
  auto sparkles = [](const engine::Texture& t) {
    int n = 0;
    for (size_t i = 0; i < t.rgba.size(); i += 4)
      n += t.rgba[i] > 240 && t.rgba[i + 1] > 225 && t.rgba[i + 2] > 150 && t.rgba[i + 2] < 200;
    return n;
  };
  auto tapAside = [&] {
    host->Input().Down(1, {60, 300});
    Frames(1);
    host->Input().Up(1);
    Frames(1);
  };
  tapAside();
  ASSERT_GT(sparkles(Screen()), 0) << "the tap should leave a burst";
  auto* preview = TakePhoto();  // while the burst still flies
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->captureTexture->rgba, sceneAlone.rgba);
  auto* taps = layer->GetComponent<Ravo::manager::TapEffectManager>();
  ASSERT_TRUE(taps);
  ASSERT_FALSE(taps->particles.empty());
  for (const auto& p : taps->particles)
    EXPECT_TRUE(p && p->GetObject().ActiveInHierarchy()) << "the pool is back at once";
  ClosePreviewsNow();
  Seconds(0.5);
  tapAside();
  EXPECT_GT(sparkles(Screen()), 0) << "taps after the photo burst again";
}

}  // namespace
