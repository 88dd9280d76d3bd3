// The renderer as a whole: creation, orientation of the read-back, frame sizes, determinism and
// texture updates.
#include "platform/render/frame_renderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>

#include "platform/log/log.h"
#include "render_test_support.h"

namespace engine {
namespace {

using test::Count;
using test::IsColor;
using test::Near;
using test::OrthoFrame;
using test::Unlit;

constexpr glm::vec4 kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kWhite{1, 1, 1, 1};

TEST(RendererCreate, WithoutADriverReturnsNullAndSaysWhy) {
  // In a fresh process, so that no display has been opened yet.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("LIBGL_DRIVERS_PATH", "/nonexistent-velkin-drivers", 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        std::string error;
        auto renderer = FrameRenderer::Create(&error);
        fprintf(stderr, "error: %s\n", error.c_str());
        std::exit(renderer == nullptr && error.find("OpenGL ES 3") != std::string::npos ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "error: no headless OpenGL ES 3 context: .*surfaceless");
}

// A process that ends with a renderer still alive (std::exit, as a death test's child does) ends
// cleanly: the driver's threads are gone before the sanitizer build's leak check stops and scans
// every thread at exit, which it does not survive while they run.
TEST(RendererCreate, AProcessMayEndWithARendererAlive) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        auto renderer = FrameRenderer::Create(nullptr);
        if (!renderer) std::exit(0);  // nothing to show without a driver
        for (int i = 0; i < 3; ++i) renderer->Render(OrthoFrame(256, 256));
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(FrameRenderer, ReadsBackTopRowFirstAndOpaque) {
  VELKIN_REQUIRE_RENDERER(renderer);
  FrameDescription f = OrthoFrame(64, 64);
  // A box in the upper half of the 3D view and a UI bar along the top of the screen.
  f.world.push_back(Unlit(MeshKind::Box,
                          glm::translate(glm::mat4(1), {0, 0.5f, 0}) * glm::scale(glm::mat4(1), {2, 1, 1}),
                          kGreen));
  UiDraw bar;
  bar.center = {32, 4};
  bar.size = {64, 8};
  bar.color = kRed;
  f.ui.push_back(bar);
  Texture t = renderer->Render(f);
  ASSERT_EQ(t.width, 64);
  ASSERT_EQ(t.height, 64);
  EXPECT_TRUE(Near(t, 10, 2, kRed));     // the UI's top is the image's first rows
  EXPECT_TRUE(Near(t, 10, 12, kGreen));  // the 3D view's top too
  EXPECT_TRUE(Near(t, 10, 50, {0, 0, 0, 1}));
  EXPECT_EQ(Count(t, [](const Texture& img, int x, int y) { return img.Pixel(x, y)[3] != 255; }), 0);
}

TEST(FrameRenderer, RefusesFramesWithoutPixelsAndKeepsWorking) {
  VELKIN_REQUIRE_RENDERER(renderer);
  std::vector<std::string> errors;
  int sink = Log::AddSink([&](LogLevel level, std::string_view m) {
    if (level == LogLevel::Error) errors.emplace_back(m);
  });
  for (auto [w, h] : {std::pair{0, 10}, {10, -1}, {100000, 10}}) {
    FrameDescription f = OrthoFrame(1, 1);
    f.width = w;
    f.height = h;
    EXPECT_EQ(renderer->Render(f).rgba.size(), 0u) << w << " x " << h;
  }
  Log::RemoveSink(sink);
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_NE(errors[0].find("0 x 10"), std::string::npos) << errors[0];
  FrameDescription f = OrthoFrame(8, 8);
  f.camera.clearColor = kBlue;
  Texture t = renderer->Render(f);
  EXPECT_EQ(Count(t, IsColor(kBlue)), 64);
}

TEST(FrameRenderer, FollowsSizeChangesBetweenFrames) {
  VELKIN_REQUIRE_RENDERER(renderer);
  for (auto [w, h] : {std::pair{64, 32}, {17, 90}, {64, 32}}) {
    FrameDescription f = OrthoFrame(w, h);
    f.world.push_back(Unlit(MeshKind::Quad, glm::scale(glm::mat4(1), {0.5f, 0.5f, 1}), kWhite));
    Texture t = renderer->Render(f);
    ASSERT_EQ(t.width, w);
    ASSERT_EQ(t.height, h);
    EXPECT_TRUE(Near(t, w / 2, h / 2, kWhite)) << w << " x " << h;
    EXPECT_TRUE(Near(t, 0, 0, {0, 0, 0, 1})) << w << " x " << h;
  }
}

FrameDescription BusyFrame(const std::shared_ptr<const Texture>& texture) {
  FrameDescription f = OrthoFrame(96, 80);
  f.background.push_back(Unlit(MeshKind::Quad, glm::scale(glm::mat4(1), {4, 4, 1}), {0.3f, 0.3f, 0.35f, 1}));
  MeshDraw sphere;
  sphere.mesh = MeshKind::Sphere;
  sphere.model = glm::scale(glm::mat4(1), glm::vec3(1.2f));
  sphere.material.color = {0.9f, 0.6f, 0.2f, 1};
  sphere.material.texture = texture;
  f.world.push_back(sphere);
  f.points.push_back({{{0.5f, 0.5f, 2}, {-0.5f, -0.2f, 2}}, {}, {1, 1, 0, 1}, 5});
  f.blur = true;
  f.grade.saturation = 0.7f;
  f.grade.vignette = 0.4f;
  UiDraw text;
  text.center = {48, 60};
  text.size = {90, 30};
  text.text = "<b>Hi</b> あ";
  text.fontSize = 18;
  f.ui.push_back(text);
  return f;
}

TEST(FrameRenderer, SameFrameGivesSamePixels) {
  VELKIN_REQUIRE_RENDERER(renderer);
  auto texture = std::make_shared<Texture>(2, 2);
  for (int i = 0; i < 4; ++i) texture->rgba[i * 4 + i % 3] = texture->rgba[i * 4 + 3] = 255;
  const FrameDescription f = BusyFrame(texture);
  Texture first = renderer->Render(f);
  Texture other = renderer->Render(OrthoFrame(50, 50));  // something else in between
  Texture second = renderer->Render(f);
  EXPECT_TRUE(test::SamePixels(first, second));
}

TEST(FrameRenderer, UploadsATextureAgainWhenItsRevisionChanges) {
  VELKIN_REQUIRE_RENDERER(renderer);
  auto texture = std::make_shared<Texture>(1, 1);
  auto paint = [&](glm::vec4 c) {
    for (int i = 0; i < 4; ++i) texture->rgba[i] = static_cast<std::uint8_t>(c[i] * 255);
    ++texture->revision;
  };
  FrameDescription f = OrthoFrame(16, 16);
  MeshDraw quad = Unlit(MeshKind::Quad, glm::scale(glm::mat4(1), {4, 4, 1}), kWhite);
  quad.material.texture = texture;
  f.world.push_back(quad);
  paint(kRed);
  EXPECT_TRUE(Near(renderer->Render(f), 8, 8, kRed));
  paint(kGreen);
  EXPECT_TRUE(Near(renderer->Render(f), 8, 8, kGreen));
  // A new texture object in the same draw replaces the old one.
  auto other = std::make_shared<Texture>(1, 1);
  other->rgba = {0, 0, 255, 255};
  f.world[0].material.texture = other;
  texture.reset();
  EXPECT_TRUE(Near(renderer->Render(f), 8, 8, kBlue));
}

TEST(FrameRenderer, DrawsATextureWithTheWrongPixelCountUntexturedAndSaysSo) {
  VELKIN_REQUIRE_RENDERER(renderer);
  auto broken = std::make_shared<Texture>();
  broken->width = 4;
  broken->height = 4;
  broken->rgba.resize(10);
  broken->name = "IMAGE/broken";
  std::vector<std::string> errors;
  int sink = Log::AddSink([&](LogLevel level, std::string_view m) {
    if (level == LogLevel::Error) errors.emplace_back(m);
  });
  FrameDescription f = OrthoFrame(16, 16);
  MeshDraw quad = Unlit(MeshKind::Quad, glm::scale(glm::mat4(1), {4, 4, 1}), kGreen);
  quad.material.texture = broken;
  f.world.push_back(quad);
  UiDraw image;
  image.center = {4, 4};
  image.size = {8, 8};
  image.texture = broken;
  f.ui.push_back(image);
  Texture t = renderer->Render(f);
  Log::RemoveSink(sink);
  EXPECT_TRUE(Near(t, 12, 12, kGreen));
  EXPECT_TRUE(Near(t, 2, 2, kWhite));
  ASSERT_EQ(errors.size(), 1u);  // once per revision, not once per use
  EXPECT_NE(errors[0].find("\"IMAGE/broken\" is 4 x 4 but holds 10 bytes"), std::string::npos) << errors[0];
}

}  // namespace
}  // namespace engine
