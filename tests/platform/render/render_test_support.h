#pragma once
// Shared by the renderer tests: one renderer for the whole program (skipping when there is no GL),
// PNG files through libspng, and pixel queries.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/render/frame_description.h"
#include "platform/render/frame_renderer.h"
#include "platform/render/texture.h"

namespace engine::test {

// The program's renderer, created on first use; null with the reason when there is no GL.
FrameRenderer* SharedRenderer(std::string* why);

#define VELKIN_REQUIRE_RENDERER(var)                                \
  std::string var##_why;                                            \
  engine::FrameRenderer* var = engine::test::SharedRenderer(&var##_why); \
  if (!var) GTEST_SKIP() << "no OpenGL ES 3 renderer here: " << var##_why

#define VELKIN_REQUIRE_TEXT(renderer) \
  if (!(renderer)->TextError().empty()) GTEST_SKIP() << "no UI font here: " << (renderer)->TextError()

bool ReadPng(const std::string& path, Texture& out, std::string* error);
bool WritePng(const std::string& path, const Texture& image, std::string* error);

// A frame whose camera looks down -z at the origin with an orthographic view two units across
// the shorter side, so the world's [-1, 1] square fills it: one unit is half the shorter side.
FrameDescription OrthoFrame(int width, int height);

MeshDraw Unlit(MeshKind mesh, glm::mat4 model, glm::vec4 color);

struct Rgba {
  int r, g, b, a;
};
Rgba At(const Texture& t, int x, int y);
bool Near(const Texture& t, int x, int y, glm::vec4 color, int tolerance = 2);

using PixelTest = std::function<bool(const Texture&, int x, int y)>;
PixelTest IsColor(glm::vec4 color, int tolerance = 2);
int Count(const Texture& t, const PixelTest& test);

struct Box {
  int left = 0, top = 0, right = -1, bottom = -1;  // inclusive; empty when right < left
  bool empty() const { return right < left; }
  int width() const { return empty() ? 0 : right - left + 1; }
  int height() const { return empty() ? 0 : bottom - top + 1; }
};
Box BoundsOf(const Texture& t, const PixelTest& test);

bool SamePixels(const Texture& a, const Texture& b);

}  // namespace engine::test
