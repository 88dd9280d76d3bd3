// Frames of a simulated run: when they are taken, their names, the contact sheet, the same pixels
// for the same run, and a run without GL.
#include "sim/frames/frame_recorder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/render/png_reader.h"
#include "platform/render/screen_capture.h"
#include "sim/frames/sample_ar_scene.h"
#include "support/app_fixture.h"

namespace {

std::vector<std::uint8_t> Bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Recording : public testing_support::AppTest {
 protected:
  Recording() {
    options.screenWidth = 270;
    options.screenHeight = 480;
  }
  void Build() {
    Start();
    sim::BuildSampleArScene(engine(), host->Ar());
  }
  bool HaveFrames() { return engine::ScreenCapture::Of(engine()).Available(); }
  static std::vector<std::string> Names(const sim::FrameRecorder& r) {
    std::vector<std::string> names;
    for (const auto& f : r.Files()) names.push_back(f.filename().string());
    return names;
  }
  // A run of 75 frames whose reason changes at frames 40 and 70.
  static void Play(Recording& t, sim::FrameRecorder& recorder) {
    for (int i = 1; i <= 75; ++i) {
      t.Frames(1);
      recorder.MaybeRecord(i < 40 ? "PLANE_SEARCH" : i < 70 ? "VELKIN_SUMMON" : "");
    }
  }

  testing_support::TempDir out;
};

#define REQUIRE_FRAMES() \
  if (!HaveFrames())     \
  GTEST_SKIP() << "no OpenGL ES 3 renderer here: " << engine::ScreenCapture::Of(engine()).UnavailableReason()

TEST_F(Recording, TakesAFrameEachIntervalAndOnEachChangeOfReason) {
  Build();
  REQUIRE_FRAMES();
  sim::FrameRecorder recorder(engine(), out.Path() / "frames", 1.0);
  Play(*this, recorder);
  recorder.RecordNow("tap on 写真");
  // Leaving every reason ("") is no change to show; the interval frames carry no reason.
  EXPECT_EQ(Names(recorder), (std::vector<std::string>{
                                 "0000_f000001_t0.033s_PLANE_SEARCH.png",
                                 "0001_f000030_t1.000s.png",
                                 "0002_f000040_t1.333s_VELKIN_SUMMON.png",
                                 "0003_f000060_t2.000s.png",
                                 "0004_f000075_t2.500s_tap_on_______.png",
                             }));
  EXPECT_EQ(recorder.Count(), 5);
  for (const auto& f : recorder.Files()) {
    auto png = engine::DecodePng(Bytes(f));
    ASSERT_TRUE(png) << f;
    EXPECT_EQ(png->width, 270);
    EXPECT_EQ(png->height, 480);
  }
}

TEST_F(Recording, WithoutAnIntervalOnlyChangesAndRequestsAreTaken) {
  Build();
  REQUIRE_FRAMES();
  sim::FrameRecorder recorder(engine(), out.Path(), 0);
  Play(*this, recorder);
  EXPECT_EQ(Names(recorder), (std::vector<std::string>{"0000_f000001_t0.033s_PLANE_SEARCH.png",
                                                       "0001_f000040_t1.333s_VELKIN_SUMMON.png"}));
}

TEST_F(Recording, TheContactSheetShowsEveryFrameInOrderWithItsCaption) {
  Build();
  REQUIRE_FRAMES();
  sim::FrameRecorder recorder(engine(), out.Path(), 1.0);
  Play(*this, recorder);
  ASSERT_TRUE(recorder.WriteContactSheet());
  auto sheet = engine::DecodePng(Bytes(out.Path() / "contact_sheet.png"));
  ASSERT_TRUE(sheet);
  // Four thumbnails of 135 x 240 in one row, 8 pixels apart, with a 34-pixel caption band each.
  EXPECT_EQ(sheet->width, 8 + 4 * (135 + 8));
  EXPECT_EQ(sheet->height, 8 + 240 + 34 + 8);
  // The first thumbnail is the first frame, shrunk.
  auto first = engine::DecodePng(Bytes(recorder.Files()[0]));
  const engine::Texture thumb = sim::Thumbnail(*first, 180);
  const std::uint8_t* expected = thumb.Pixel(60, 120);
  const std::uint8_t* actual = sheet->Pixel(8 + 60, 8 + 120);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(actual[c], expected[c], 2) << c;
  // Captions: light text on the dark band under each picture.
  int light = 0;
  for (int y = 8 + 240; y < 8 + 240 + 34; ++y)
    for (int x = 8; x < 8 + 135; ++x) light += sheet->Pixel(x, y)[0] > 150;
  EXPECT_GT(light, 20);
}

TEST_F(Recording, TheSameRunGivesTheSamePictures) {
  Build();
  REQUIRE_FRAMES();
  sim::FrameRecorder first(engine(), out.Path() / "a", 1.0);
  Play(*this, first);
  host.reset();
  Build();
  sim::FrameRecorder second(engine(), out.Path() / "b", 1.0);
  Play(*this, second);
  ASSERT_EQ(Names(first), Names(second));
  for (size_t i = 0; i < first.Files().size(); ++i)
    EXPECT_EQ(Bytes(first.Files()[i]), Bytes(second.Files()[i])) << first.Files()[i];
}

// In a fresh process (the death-test machinery re-runs the test) where EGL finds no vendor.
TEST_F(Recording, WithoutGlSaysSoOnceAndRecordsNothing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/vendor.json", 1);
        Build();
        sim::FrameRecorder recorder(engine(), out.Path() / "frames", 1.0);
        Play(*this, recorder);
        recorder.RecordNow("late");
        const bool nothing = recorder.Count() == 0 && !recorder.WriteContactSheet() && !recorder.Drawing() &&
                             !std::filesystem::exists(out.Path() / "frames");
        std::exit(nothing ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "^frames: not rendered: no headless OpenGL ES 3 context[^\n]*\n$");
}

}  // namespace
