// UI quads: present only when listed, turned and scaled about their pivot, textures upright.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <ostream>

#include "render_test_support.h"

namespace engine {
namespace {

using test::BoundsOf;
using test::Count;
using test::IsColor;
using test::Near;
using test::OrthoFrame;

// Checks how the ui list of a FrameDescription ends up as pixels. Each test builds a small frame,
// fills the list with UiDraw quads from Rect, renders it and probes the returned Texture at chosen
// pixels or by the bounds or count of one colour. UI positions are in pixels with y growing
// downwards, so expected values follow by hand from centre, size, pivot and scale. Tests that
// render again often edit the same frame first, so the order of their steps matters.
constexpr glm::vec4 kMagenta{1, 0, 1, 1}, kWhite{1, 1, 1, 1}, kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1};

// Sets just these three fields and leaves the others at UiDraw's defaults. ScalesAboutThePivot
// relies on the default pivot being the middle.
UiDraw Rect(glm::vec2 center, glm::vec2 size, glm::vec4 color) {
  UiDraw e;
  e.center = center;
  e.size = size;
  e.color = color;
  return e;
}

// A HUD over a 3D view, with one element (a panel, or a text) in a colour nothing else uses.
FrameDescription Hud(bool withTheElement, bool asText, float alpha = 1) {
  FrameDescription f = OrthoFrame(120, 90);
  f.world.push_back(test::Unlit(MeshKind::Sphere, glm::mat4(1), {0.4f, 0.6f, 0.4f, 1}));
  f.ui.push_back(Rect({60, 80}, {120, 20}, {0, 0, 0, 0.5f}));
  UiDraw label = Rect({60, 80}, {120, 20}, kWhite);
  label.text = "OK";
  label.fontSize = 14;
  f.ui.push_back(label);
  if (withTheElement) {
    UiDraw e = Rect({30, 30}, {40, 30}, glm::vec4(1, 0, 1, alpha));
    if (asText) {
      e.text = "<b>Capture</b>";
      e.fontSize = 16;
    }
    f.ui.push_back(e);
  }
  // As bytes this is (51, 51, 204): red and blue are above 40, but green 51 is not below 51 / 2,
  // so the magenta test does not count it.
  f.ui.push_back(Rect({100, 20}, {20, 20}, {0.2f, 0.2f, 0.8f, 1}));
  return f;
}

TEST(UiPass, AnElementLeftOutOfTheListLeavesNoPixelOfItsColour) {
  VELKIN_REQUIRE_RENDERER(renderer);
  for (bool asText : {false, true}) {
    // Without working text only the text round is skipped; the panel round still runs.
    if (asText && !renderer->TextError().empty()) continue;
    SCOPED_TRACE(asText ? "text" : "panel");
    auto magentaish = [](const Texture& t, int x, int y) {
      const auto p = test::At(t, x, y);
      return p.r > 40 && p.b > 40 && p.g < p.r / 2;  // any blend of magenta over the scene
    };
    // Shows that the predicate does find the element; without this the two zeros below would prove
    // nothing.
    EXPECT_GT(Count(renderer->Render(Hud(true, asText)), magentaish), 0);
    EXPECT_EQ(Count(renderer->Render(Hud(false, asText)), magentaish), 0);
    EXPECT_EQ(Count(renderer->Render(Hud(true, asText, 0.0f)), magentaish), 0);
  }
}

TEST(UiPass, ListOrderIsDrawOrder) {
  VELKIN_REQUIRE_RENDERER(renderer);
  FrameDescription f = OrthoFrame(40, 40);
  // Red covers 10 to 30 on both axes and green 15 to 25, so (12, 12) lies in red alone.
  f.ui = {Rect({20, 20}, {20, 20}, kRed), Rect({20, 20}, {10, 10}, kGreen)};
  Texture t = renderer->Render(f);
  EXPECT_TRUE(Near(t, 20, 20, kGreen));
  EXPECT_TRUE(Near(t, 12, 12, kRed));
  std::swap(f.ui[0], f.ui[1]);
  EXPECT_TRUE(Near(renderer->Render(f), 20, 20, kRed));
}

struct TurnCase {
  const char* name;
  float degrees;
  test::Box expected;  // of a 40 x 4 bar pivoting on the middle of its left end at (64, 64)
};
// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in TurnCase's namespace.
void PrintTo(const TurnCase& c, std::ostream* os) {
  *os << c.name;
}

class UiRotation : public ::testing::TestWithParam<TurnCase> {};

TEST_P(UiRotation, TurnsCounterClockwiseAboutThePivot) {
  VELKIN_REQUIRE_RENDERER(renderer);
  FrameDescription f = OrthoFrame(128, 128);
  UiDraw bar = Rect({64 + 20, 64}, {40, 4}, kWhite);
  // The pivot is a fraction of the size from the top-left corner: x 64 + 0 * 40, y 62 + 0.5 * 4.
  bar.pivot = {0, 0.5f};
  bar.rotationDegrees = GetParam().degrees;
  f.ui.push_back(bar);
  const test::Box box = BoundsOf(renderer->Render(f), IsColor(kWhite, 60));
  const test::Box& e = GetParam().expected;
  EXPECT_NEAR(box.left, e.left, 1);
  EXPECT_NEAR(box.top, e.top, 1);
  EXPECT_NEAR(box.right, e.right, 1);
  EXPECT_NEAR(box.bottom, e.bottom, 1);
}

// Boxes include their last pixel: unturned, the 40 pixels from 64 end at 103. Turned by 90
// degrees, the bar runs up from the pivot, 64 - 40 = 24 to 63, and its thickness covers x 62 to
// 65. The names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Angles, UiRotation,
                         ::testing::Values(TurnCase{"None", 0, {64, 62, 103, 65}},
                                           TurnCase{"QuarterTurnPointsUp", 90, {62, 24, 65, 63}},
                                           TurnCase{"HalfTurnPointsLeft", 180, {24, 62, 63, 65}},
                                           TurnCase{"BackQuarterPointsDown", -90, {62, 64, 65, 103}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UiPass, ScalesAboutThePivot) {
  VELKIN_REQUIRE_RENDERER(renderer);
  FrameDescription f = OrthoFrame(128, 128);
  UiDraw e = Rect({64, 64}, {40, 40}, kWhite);
  // Gives 20 x 10 pixels; about the middle, the left edge is 64 - 10 = 54 and the top 64 - 5 = 59.
  e.scale = {0.5f, 0.25f};
  f.ui.push_back(e);
  test::Box box = BoundsOf(renderer->Render(f), IsColor(kWhite));
  EXPECT_EQ(box.left, 54);
  EXPECT_EQ(box.width(), 20);
  EXPECT_EQ(box.top, 59);
  EXPECT_EQ(box.height(), 10);
  // About the top-left corner instead: the corner stays put.
  f.ui[0].pivot = {0, 0};
  box = BoundsOf(renderer->Render(f), IsColor(kWhite));
  EXPECT_EQ(box.left, 44);
  EXPECT_EQ(box.top, 44);
}

TEST(UiPass, TexturesReadUprightInTheUiAndOnMeshes) {
  VELKIN_REQUIRE_RENDERER(renderer);
  // Top row red, bottom row green.
  auto texture = std::make_shared<Texture>(1, 2);
  texture->rgba = {255, 0, 0, 255, 0, 255, 0, 255};
  FrameDescription f = OrthoFrame(64, 32);
  UiDraw image = Rect({16, 16}, {32, 32}, kWhite);
  image.texture = texture;
  f.ui.push_back(image);
  f.world.push_back(
      test::Unlit(MeshKind::Quad, glm::scale(glm::translate(glm::mat4(1), {1, 0, 0}), {2, 2, 1}), kWhite));
  f.world[0].material.texture = texture;
  // The image fills the left 32 pixels and the mesh the right 32. The probes at y 4 and 28 keep
  // away from y 16, where the two rows meet.
  Texture t = renderer->Render(f);
  EXPECT_TRUE(Near(t, 16, 4, kRed));
  EXPECT_TRUE(Near(t, 16, 28, kGreen));
  EXPECT_TRUE(Near(t, 48, 4, kRed));
  EXPECT_TRUE(Near(t, 48, 28, kGreen));
  // The uv rect picks a part of the texture; flipped, it mirrors.
  f.world.clear();
  // v runs from 1 at the top edge to 0 at the bottom, so the top of the quad reads the green row.
  f.ui[0].uv = {0, 1, 1, 0};
  t = renderer->Render(f);
  EXPECT_TRUE(Near(t, 16, 4, kGreen));
  EXPECT_TRUE(Near(t, 16, 28, kRed));
}

TEST(UiPass, TintsTexturesAndBlendsByAlpha) {
  VELKIN_REQUIRE_RENDERER(renderer);
  auto white = std::make_shared<Texture>(1, 1);
  white->rgba = {255, 255, 255, 128};
  FrameDescription f = OrthoFrame(16, 16);
  f.camera.clearColor = {0, 0, 1, 1};
  UiDraw image = Rect({8, 8}, {16, 16}, {1, 0, 0, 1});
  image.texture = white;
  f.ui.push_back(image);
  Texture t = renderer->Render(f);
  // The texture's alpha weighs the tinted red by 128 / 255 and leaves 127 / 255 for the blue clear
  // colour.
  EXPECT_TRUE(Near(t, 8, 8, {128 / 255.0f, 0, 127 / 255.0f, 1}, 2));
  EXPECT_EQ(test::At(t, 8, 8).a, 255);
}

}  // namespace
}  // namespace engine
