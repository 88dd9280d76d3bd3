// A rendered AR frame of the simulated phone: the room as the camera picture, the placed world,
// the UI, compared with tests/fixtures/render/ar_frame.png (tolerance in support/frame_compare.h:
// a channel off by more than 24 makes a pixel differ; at most 1 % may differ, mean difference at
// most 1.5). VELKIN_UPDATE_REFERENCES=1 stores a new reference and says so.
#include <gtest/gtest.h>

#include "platform/render/frame_renderer.h"
#include "platform/render/screen_capture.h"
#include "sim/ar/ar_room_simulation.h"
#include "sim/frames/sample_ar_scene.h"
#include "support/app_fixture.h"
#include "support/frame_compare.h"

namespace {

class ArFrame : public testing_support::AppTest {
 protected:
  void SetUp() override {
    options.screenWidth = 270;
    options.screenHeight = 480;
    Start();
    scene = sim::BuildSampleArScene(engine(), host->Ar());
    Frames(1);
  }
  engine::ScreenCapture& Capture() { return engine::ScreenCapture::Of(engine()); }

  sim::SampleArScene scene;
};

#define REQUIRE_FRAMES()      \
  if (!Capture().Available()) \
  GTEST_SKIP() << "no OpenGL ES 3 renderer here: " << Capture().UnavailableReason()

TEST_F(ArFrame, MatchesTheStoredImage) {
  REQUIRE_FRAMES();
  if (!Capture().Renderer()->TextError().empty())
    GTEST_SKIP() << "no UI font here: " << Capture().Renderer()->TextError();
  auto frame = Capture().Capture();
  ASSERT_EQ(frame->width, 270);
  ASSERT_EQ(frame->height, 480);
  testing_support::ExpectMatchesReference(
      *frame, std::filesystem::path(VELKIN_TEST_FIXTURES) / "render/ar_frame.png");
}

}  // namespace
