// A small frame using every feature, compared with a stored PNG. The comparison allows for other
// machines' rasterisation and font hinting: a pixel differs when a channel is off by more than
// kChannelTolerance, and at most kDifferingShare of the pixels may differ, with a mean channel
// difference of at most kMeanTolerance. Run with VELKIN_UPDATE_REFERENCES=1 to store a new reference.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>
#include <iostream>
#include <memory>

#include "render_test_support.h"

namespace engine {
namespace {

constexpr int kChannelTolerance = 24;
// Of the 128 x 96 = 12288 pixels this allows 122.88, so 122 may differ and 123 fail.
constexpr double kDifferingShare = 0.01;
// Catches a slight shift of the whole picture, which could stay under the channel tolerance at
// every pixel.
constexpr double kMeanTolerance = 1.5;

const std::string kReference = std::string(VELKIN_TEST_FIXTURES) + "/render/reference_frame.png";

// Fields alternate with the parity of column plus row, starting light at the top left; size 16
// with cell 4 gives 4 x 4 fields. Blue rises with y, by 17 per row at that size. The size must be
// at least 2, because size - 1 is a divisor.
std::shared_ptr<Texture> Checker(int size, int cell) {
  auto t = std::make_shared<Texture>(size, size);
  t->name = "checker";
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const bool dark = (x / cell + y / cell) % 2;
      std::uint8_t* p = t->Pixel(x, y);
      p[0] = dark ? 60 : 230;
      p[1] = dark ? 90 : 210;
      p[2] = static_cast<std::uint8_t>(y * 255 / (size - 1));  // tells top from bottom
      p[3] = 255;
    }
  }
  return t;
}

MeshDraw Lit(MeshKind kind, glm::mat4 model, glm::vec4 color) {
  MeshDraw d;
  d.mesh = kind;
  d.model = model;
  d.material.color = color;
  return d;
}

FrameDescription ReferenceFrame() {
  using glm::mat4, glm::translate, glm::scale, glm::rotate, glm::radians;
  FrameDescription f;
  f.width = 128;
  f.height = 96;
  f.camera.view = glm::lookAt(glm::vec3(0.5f, 1.6f, 3.2f), glm::vec3(0, 0.5f, 0), glm::vec3(0, 1, 0));
  // The aspect ratio repeats the frame's width and height, so a new frame size has to be entered
  // here too or the picture is stretched.
  f.camera.projection = glm::perspective(radians(50.0f), 128.0f / 96.0f, 0.1f, 30.0f);
  f.camera.clearColor = {0.1f, 0.1f, 0.15f, 1};
  auto checker = Checker(16, 4);

  MeshDraw floor = Lit(MeshKind::Plane, scale(mat4(1), {6, 1, 6}), {0.7f, 0.65f, 0.6f, 1});
  floor.material.texture = checker;
  floor.material.uvTiling = {3, 3};
  f.background.push_back(floor);
  f.background.push_back(Lit(MeshKind::Box, translate(mat4(1), {0, 1, -2}) * scale(mat4(1), {6, 2, 0.1f}),
                             {0.8f, 0.8f, 0.75f, 1}));

  MeshDraw mask =
      Lit(MeshKind::Quad, translate(mat4(1), {-0.9f, 0.6f, -0.6f}) * scale(mat4(1), {0.6f, 1.2f, 1}),
          {1, 1, 1, 1});
  // The quad marks its area with stencil value 1, and the sphere behind it (z -1.5 against -0.6)
  // is drawn only where that value is found. The two references must stay equal for the sphere to
  // show.
  mask.material.writeStencil = true;
  mask.material.stencilRef = 1;
  f.world.push_back(mask);
  MeshDraw other =
      Lit(MeshKind::Sphere, translate(mat4(1), {-0.9f, 0.6f, -1.5f}) * scale(mat4(1), glm::vec3(1.4f)),
          {0.2f, 0.5f, 0.9f, 1});
  other.material.stencilComp = kStencilEqual;
  other.material.stencilRef = 1;
  f.world.push_back(other);

  // Scaled, then turned, then moved. The centre at y = 0.25 is half the box's size of 0.5, so it
  // stands on the floor at y = 0.
  f.world.push_back(Lit(MeshKind::Box,
                        translate(mat4(1), {0.6f, 0.25f, 0}) * rotate(mat4(1), radians(30.0f), {0, 1, 0}) *
                            scale(mat4(1), glm::vec3(0.5f)),
                        {0.9f, 0.4f, 0.3f, 1}));
  const mat4 character = translate(mat4(1), {0, 0.4f, 0.3f}) * scale(mat4(1), {0.5f, 0.8f, 0.5f});
  MeshDraw body = Lit(MeshKind::Capsule, character, {0.95f, 0.8f, 0.6f, 1});
  body.material.dissolveHeight = -1.2f;  // cut through the middle
  body.material.dissolveColor = {0.3f, 1, 1, 1};
  // Repeats the capsule's vertical offset 0.4 and vertical scale 0.8 without its other offsets and
  // scales. Moving or resizing the capsule in y means changing both matrices, or the cut shifts on
  // the body.
  body.material.dissolveSpace = translate(mat4(1), {0, 0.4f, 0}) * scale(mat4(1), {1, 0.8f, 1});
  f.world.push_back(body);
  MeshDraw can =
      Lit(MeshKind::Cylinder, translate(mat4(1), {1.2f, 0.2f, -0.6f}) * scale(mat4(1), {0.3f, 0.4f, 0.3f}),
          {0.4f, 0.8f, 0.3f, 1});
  can.material.texture = checker;
  f.world.push_back(can);
  MeshDraw glass =
      Lit(MeshKind::Quad, translate(mat4(1), {0.2f, 0.5f, 0.9f}) * scale(mat4(1), {0.5f, 0.5f, 1}),
          {0.6f, 0.9f, 1, 0.4f});
  // At z = 0.9 the pane is nearer the camera than the box and the capsule, so its alpha of 0.4 has
  // something to blend with.
  glass.material.transparent = true;
  glass.material.unlit = true;
  f.world.push_back(glass);

  PointsDraw cloud;
  // The points run from x = -1.5 to 1.49 and cycle through five depths from z = 0.8 to -0.4. A
  // height of 0.02 keeps them just above the floor, so they do not compete with it for depth.
  for (int i = 0; i < 24; ++i) cloud.points.push_back({-1.5f + i * 0.13f, 0.02f, 0.8f - (i % 5) * 0.3f});
  cloud.color = {1, 0.9f, 0.2f, 1};
  cloud.sizePixels = 3;
  f.points.push_back(cloud);
  f.grade.saturation = 1.2f;
  f.grade.vignette = 0.35f;

  UiDraw panel;
  panel.center = {64, 84};
  panel.size = {120, 20};
  panel.color = {0, 0, 0, 0.55f};
  f.ui.push_back(panel);
  // Copying the panel gives the label the same rectangle, x 4 to 124 and y 74 to 94, so the
  // centred text sits in the middle of the panel. The text mixes bold, a colour tag and Japanese
  // letters, so it depends on the fonts at hand.
  UiDraw label = panel;
  label.color = {1, 1, 1, 1};
  label.text = "<b>Velkin</b> <color=#FFC040>ヴェルキン</color>";
  label.fontSize = 13;
  label.align = TextAlign::Center;
  label.verticalAlign = TextVerticalAlign::Middle;
  f.ui.push_back(label);
  UiDraw icon;
  icon.center = {16, 16};
  icon.size = {20, 20};
  icon.rotationDegrees = 20;
  icon.texture = checker;
  f.ui.push_back(icon);
  return f;
}

TEST(ReferenceFrame, MatchesTheStoredImage) {
  VELKIN_REQUIRE_RENDERER(renderer);
  VELKIN_REQUIRE_TEXT(renderer);
  const Texture actual = renderer->Render(ReferenceFrame());
  ASSERT_EQ(actual.width, 128);
  std::string error;
  // Only the exact value "1" counts. An update run returns before any comparison, so it passes
  // with whatever was drawn, and the new picture has to be looked at by a person.
  if (const char* update = std::getenv("VELKIN_UPDATE_REFERENCES"); update && std::string(update) == "1") {
    ASSERT_TRUE(test::WritePng(kReference, actual, &error)) << error;
    std::cout << "updated the reference image " << kReference << "\n";
    RecordProperty("updated_reference", kReference);
    return;
  }
  Texture expected;
  ASSERT_TRUE(test::ReadPng(kReference, expected, &error))
      << error << " (run with VELKIN_UPDATE_REFERENCES=1 to store the reference)";
  // The loop below uses one index for both buffers, so different sizes must end the test first.
  ASSERT_EQ(expected.width, actual.width);
  ASSERT_EQ(expected.height, actual.height);

  long differing = 0;
  double total = 0;
  for (size_t i = 0; i < actual.rgba.size(); i += 4) {
    int worst = 0;
    // Only red, green and blue are compared; alpha is left out. A pixel counts once, by its worst
    // channel, while the total adds up all three.
    for (size_t c = 0; c < 3; ++c) {
      const int d = std::abs(actual.rgba[i + c] - expected.rgba[i + c]);
      worst = std::max(worst, d);
      total += d;
    }
    // The limit itself still passes: a difference of 24 is accepted, 25 is counted.
    differing += worst > kChannelTolerance ? 1 : 0;
  }
  const double pixels = static_cast<double>(actual.width) * actual.height;
  const double mean = total / (pixels * 3);
  // Both limits must hold. The first catches a large change in a small area, the second a small
  // change over a large one.
  const bool ok = differing <= kDifferingShare * pixels && mean <= kMeanTolerance;
  if (!ok) {
    const std::string written =
        (std::filesystem::temp_directory_path() / "reference_frame.actual.png").string();
    // If this file cannot be written, just the hint is missing; the test result is decided by `ok`
    // alone. A later failure writes to the same name.
    if (test::WritePng(written, actual, &error)) std::cout << "the rendered frame is in " << written << "\n";
  }
  EXPECT_TRUE(ok) << differing << " pixels differ by more than " << kChannelTolerance << " (allowed "
                  << kDifferingShare * pixels << "); mean channel difference " << mean << " (allowed "
                  << kMeanTolerance << ")";
}

}  // namespace
}  // namespace engine
