// Frames of the running scene: the size, what is switched off being really absent, the same
// pixels for the same scene, and life without GL.
#include "platform/render/screen_capture.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/render/camera.h"
#include "platform/render/frame_renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_rect.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

class Capturing : public testing_support::EngineTest {
 protected:
  Capturing() { engine->Screen().SetNativeSize(120, 200); }
  ScreenCapture& Capture() { return ScreenCapture::Of(*engine); }

  // Blue sky from the camera, a red bar on the HUD canvas.
  Canvas& BuildScene() {
    ObjectHandle cam = Create("Main Camera");
    cam->SetTag("MainCamera");
    auto& camera = cam->AddComponent<Camera>();
    camera.clearMode = CameraClear::SolidColor;
    camera.backgroundColor = {0, 0, 1, 1};
    ObjectHandle hud = Create("HUD");
    auto& canvas = hud->AddComponent<Canvas>();
    canvas.referenceResolution = {120, 200};
    ObjectHandle bar = Create("Bar", hud);
    bar->AddComponent<UiRect>().SetSize({120, 40});
    bar->GetTransform().SetLocalPosition({0, 80, 0});
    bar->AddComponent<Image>().color = {1, 0, 0, 1};
    return canvas;
  }
  static int CountRed(const Texture& t) {
    int n = 0;
    for (size_t i = 0; i < t.rgba.size(); i += 4) n += t.rgba[i] > 200 && t.rgba[i + 2] < 50;
    return n;
  }
};

#define REQUIRE_FRAMES()      \
  if (!Capture().Available()) \
  GTEST_SKIP() << "no OpenGL ES 3 renderer here: " << Capture().UnavailableReason()

TEST_F(Capturing, TakesTheScreenAtItsCurrentSizeAndLacksWhatIsSwitchedOff) {
  REQUIRE_FRAMES();
  Canvas& hud = BuildScene();
  auto shown = Capture().Capture();
  ASSERT_EQ(shown->width, 120);
  ASSERT_EQ(shown->height, 200);
  EXPECT_EQ(CountRed(*shown), 120 * 40);
  EXPECT_EQ(shown->Pixel(60, 0)[0], 255);    // the bar is at the top (rows run top to bottom)
  EXPECT_EQ(shown->Pixel(60, 199)[2], 255);  // sky below

  hud.SetEnabled(false);
  auto hidden = Capture().Capture();
  EXPECT_EQ(CountRed(*hidden), 0);

  engine->Screen().SetResolution(96, 160, true);
  EXPECT_EQ(Capture().Capture()->width, 96);
}

// A photo at the native size, or at a fraction of it where one is set: the scene laid out for that
// size, and the rendering size kept. A scale outside (0, 1) means every pixel.
TEST_F(Capturing, PhotosTakeTheNativeSizeOrTheSetFractionOfIt) {
  REQUIRE_FRAMES();
  BuildScene();
  engine->Screen().SetResolution(96, 160, true);
  struct Row {
    float scale;
    int width, height;
  };
  for (const Row& row : {Row{1, 120, 200}, Row{0.25f, 30, 50}, Row{0.001f, 1, 1}, Row{0, 120, 200}, Row{-1, 120, 200},
                         Row{2, 120, 200}}) {
    Capture().SetPhotoScale(row.scale);
    auto photo = Capture().CaptureAtNativeSize();
    EXPECT_EQ(photo->width, row.width) << row.scale;
    EXPECT_EQ(photo->height, row.height) << row.scale;
    if (row.width > 1) {
      EXPECT_EQ(CountRed(*photo), row.width * row.height / 5) << row.scale;  // the bar: a fifth
    }
    EXPECT_EQ(engine->Screen().width, 96);
    EXPECT_EQ(engine->Screen().height, 160);
  }
}

TEST_F(Capturing, TheSameSceneGivesTheSamePixels) {
  REQUIRE_FRAMES();
  BuildScene();
  auto a = Capture().Capture();
  Frames(3);
  auto b = Capture().Capture();
  EXPECT_EQ(a->rgba, b->rgba);
}

TEST_F(Capturing, TheLastFrameCanBeReadBackWithoutDrawingAgain) {
  REQUIRE_FRAMES();
  Canvas& hud = BuildScene();
  Texture before;
  EXPECT_FALSE(Capture().Renderer()->ReadBack(before)) << "nothing drawn yet";
  auto shown = Capture().Capture();
  hud.SetEnabled(false);  // not drawn: the read-back still has the bar
  Texture again;
  ASSERT_TRUE(Capture().Renderer()->ReadBack(again));
  EXPECT_EQ(again.width, 120);
  EXPECT_EQ(again.rgba, shown->rgba);
}

// Run in a fresh process (the death-test machinery re-runs the test), where EGL finds no vendor.
TEST_F(Capturing, WithoutGlSaysSoOnceAndGivesBlackFramesOfTheScreensSize) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/vendor.json", 1);
        BuildScene();
        auto first = Capture().Capture();
        auto second = Capture().Capture();
        Texture untouched(4, 4);
        const bool rendered = Capture().Render(untouched);
        const bool black = first->width == 120 && first->height == 200 && first->Pixel(60, 0)[0] == 0 &&
                           first->Pixel(60, 0)[3] == 255;
        const int said = log.Count(std::string("frames: no renderer, nothing will be drawn: ") +
                                   Capture().UnavailableReason());
        std::exit(black && second->width == 120 && !rendered && untouched.width == 4 && said == 1 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
