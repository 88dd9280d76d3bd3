// A rendered photo (the sample AR scene at 1080 x 2340: the camera picture of the room, the world,
// the character) written by our striped encoder stays within 1.3 x the size of libpng's file at its
// defaults, and libpng reads it back to the same pixels.
#include <gtest/gtest.h>

#include "platform/render/png_writer.h"
#include "platform/render/screen_capture.h"
#include "sim/frames/sample_ar_scene.h"
#include "support/app_fixture.h"
#include "support/libpng_reference.h"

namespace {

class PhotoSize : public testing_support::AppTest {};

TEST_F(PhotoSize, StaysWithinAThirdOfLibpngsDefaults) {
  options.screenWidth = 1080;
  options.screenHeight = 2340;
  Start();
  engine::ScreenCapture& capture = engine::ScreenCapture::Of(engine());
  if (!capture.Available()) GTEST_SKIP() << "no OpenGL ES 3 renderer here: " << capture.UnavailableReason();
  sim::BuildSampleArScene(engine(), host->Ar());
  Frames(1);
  auto photo = capture.Capture();
  const std::vector<std::uint8_t> ours = engine::EncodePng(*photo);
  const size_t theirs = testing_support::LibpngDefaultSize(*photo, true);
  ASSERT_GT(theirs, 0u);
  EXPECT_LE(static_cast<double>(ours.size()), 1.3 * static_cast<double>(theirs))
      << "ours " << ours.size() << " bytes, libpng's " << theirs;
  std::string error;
  auto decoded = testing_support::DecodeWithLibpng(ours, error);
  ASSERT_TRUE(decoded) << error;
  EXPECT_TRUE(decoded->rgba == photo->rgba);
  std::cout << "photo: ours " << ours.size() << " bytes, libpng's " << theirs << "\n";
}

}  // namespace
