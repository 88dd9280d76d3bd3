// The height dissolve: nothing at or below -2.4, everything at or above 2, a cut in between at
// h = 2.75 y - 2.4 of the dissolve space, with a glowing edge just below the cut.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <ostream>

#include "render_test_support.h"

namespace engine {
namespace {

using test::BoundsOf;
using test::Count;
using test::IsColor;
using test::OrthoFrame;
using test::Unlit;

constexpr glm::vec4 kSkin{0.9f, 0.6f, 0.4f, 1}, kGlow{0, 1, 1, 1};
constexpr int kSize = 128;  // 64 x 128 pixels show the world's x -1..1, y -2..2: 32 px a unit
constexpr float kPixelsPerUnit = 32;

// A 1.6-unit "character" standing on y = 0, dissolved in the space of its root (the origin).
MeshDraw Character(float height) {
  const glm::mat4 model =
      glm::translate(glm::mat4(1), {0, 0.8f, 0}) * glm::scale(glm::mat4(1), {0.5f, 1.6f, 0.5f});
  MeshDraw d = Unlit(MeshKind::Box, model, kSkin);
  d.material.dissolveHeight = height;
  d.material.dissolveSpace = model;
  return d;
}

int RowOfY(float y) {
  return static_cast<int>(std::lround(kSize / 2 - y * kPixelsPerUnit));
}

struct HeightCase {
  const char* name;
  float height;
  enum { kNothing, kEverything, kCut } expect;
};
void PrintTo(const HeightCase& c, std::ostream* os) {
  *os << c.name;
}

class DissolveHeight : public ::testing::TestWithParam<HeightCase> {};

TEST_P(DissolveHeight, DrawsWhatTheHeightAllows) {
  VELKIN_REQUIRE_RENDERER(renderer);
  FrameDescription whole = OrthoFrame(kSize / 2, kSize);
  whole.world.push_back(Character(kDissolveAlwaysShown));
  const Texture full = renderer->Render(whole);
  const test::Box fullBox = BoundsOf(full, IsColor(kSkin));
  ASSERT_EQ(fullBox.top, RowOfY(1.6f));

  FrameDescription f = whole;
  f.world[0] = Character(GetParam().height);
  const Texture t = renderer->Render(f);
  switch (GetParam().expect) {
    case HeightCase::kNothing:
      EXPECT_EQ(Count(t,
                      [&](const Texture& img, int x, int y) {
                        return !test::Near(img, x, y, {0, 0, 0, 1});
                      }),
                0);
      break;
    case HeightCase::kEverything:
      EXPECT_TRUE(test::SamePixels(t, full));
      break;
    case HeightCase::kCut: {
      const float cutY = (GetParam().height - kDissolveHidden) / kDissolveHeightScale;
      const test::Box box = BoundsOf(t, IsColor(kSkin));
      EXPECT_NEAR(box.top, RowOfY(cutY), 1);
      EXPECT_EQ(box.bottom, fullBox.bottom);
      EXPECT_EQ(box.width(), fullBox.width());
      break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Heights, DissolveHeight,
                         ::testing::Values(HeightCase{"Hidden", kDissolveHidden, HeightCase::kNothing},
                                           HeightCase{"FarBelowHidden", -50, HeightCase::kNothing},
                                           HeightCase{"Shown", kDissolveShown, HeightCase::kEverything},
                                           HeightCase{"AboveShown", 5, HeightCase::kEverything},
                                           HeightCase{"AtTheWaist", -0.2f, HeightCase::kCut},
                                           HeightCase{"NearTheFeet", -2.0f, HeightCase::kCut},
                                           HeightCase{"NearTheHead", 1.8f, HeightCase::kCut}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Dissolve, HiddenRegardlessOfWhereTheGeometryIs) {
  // Geometry far below the character's feet would be under any cut: -2.4 still hides it.
  VELKIN_REQUIRE_RENDERER(renderer);
  FrameDescription f = OrthoFrame(kSize / 2, kSize);
  MeshDraw low = Character(kDissolveHidden);
  low.material.dissolveSpace = glm::translate(glm::mat4(1), {0, -40, 0});
  f.world.push_back(low);
  EXPECT_EQ(Count(renderer->Render(f), IsColor(kSkin)), 0);
}

TEST(Dissolve, EdgeGlowsJustBelowTheCutOnly) {
  VELKIN_REQUIRE_RENDERER(renderer);
  FrameDescription f = OrthoFrame(kSize / 2, kSize);
  MeshDraw d = Character(-0.2f);
  // Stretch the dissolve space 20 times about the cut (y = 0.8) so the thin edge spans pixels.
  d.material.dissolveSpace =
      glm::translate(glm::mat4(1), {0, 0.76f, 0}) * glm::scale(glm::mat4(1), {1, 0.05f, 1}) * d.model;
  d.material.dissolveColor = kGlow;
  f.world.push_back(d);
  const Texture cut = renderer->Render(f);
  const test::Box glow = BoundsOf(cut, IsColor(kGlow));
  const test::Box skin = BoundsOf(cut, IsColor(kSkin));
  ASSERT_FALSE(glow.empty());
  ASSERT_FALSE(skin.empty());
  EXPECT_EQ(glow.bottom + 1, skin.top);  // the glow caps what is left
  EXPECT_EQ(glow.top, RowOfY(0.8f));
  EXPECT_EQ(glow.width(), skin.width());
  const float edgePixels = kDissolveEdgeWidth / kDissolveHeightScale / 0.05f * kPixelsPerUnit;
  EXPECT_NEAR(glow.height(), edgePixels, 1.0f);

  f.world[0].material.dissolveHeight = kDissolveShown;
  EXPECT_EQ(Count(renderer->Render(f), IsColor(kGlow)), 0);
  f.world[0].material.dissolveHeight = -0.2f;
  f.world[0].material.dissolveColor.w = 0;
  EXPECT_EQ(Count(renderer->Render(f), IsColor(kGlow)), 0);
}

TEST(Dissolve, OneSpaceSweepsACharacterMadeOfSeveralMeshes) {
  VELKIN_REQUIRE_RENDERER(renderer);
  const glm::vec4 kLegs{0.2f, 0.4f, 0.9f, 1}, kHead{0.9f, 0.3f, 0.3f, 1};
  const glm::mat4 root = glm::translate(glm::mat4(1), {0.2f, 0, 0});
  auto part = [&](float y, glm::vec4 color, bool rootSpace) {
    const glm::mat4 model =
        root * glm::translate(glm::mat4(1), {0, y, 0}) * glm::scale(glm::mat4(1), {0.5f, 0.8f, 0.5f});
    MeshDraw d = Unlit(MeshKind::Box, model, color);
    d.material.dissolveHeight = -0.2f;  // the cut at y = 0.8 of the character
    if (rootSpace) d.material.dissolveSpace = glm::inverse(root) * model;
    return d;
  };
  FrameDescription f = OrthoFrame(kSize / 2, kSize);
  f.world = {part(0.4f, kLegs, true), part(1.2f, kHead, true)};
  Texture t = renderer->Render(f);
  EXPECT_GT(Count(t, IsColor(kLegs)), 0);
  EXPECT_EQ(Count(t, IsColor(kHead)), 0);
  // In their own object spaces both parts sit low enough to stay whole.
  f.world = {part(0.4f, kLegs, false), part(1.2f, kHead, false)};
  t = renderer->Render(f);
  for (auto& d : f.world) d.material.dissolveHeight = kDissolveAlwaysShown;
  EXPECT_TRUE(test::SamePixels(t, renderer->Render(f)));
}

}  // namespace
}  // namespace engine
