// The 3D pass: lighting, culling, transparency order, points, background and tiling.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <ostream>

#include "render_test_support.h"

namespace engine {
namespace {

using test::Count;
using test::IsColor;
using test::Near;
using test::OrthoFrame;
using test::Unlit;

// Renders small frames with an orthographic camera looking along -z and checks pixels, colour
// counts or whole images made from the world, background and points lists. Draws start from Unlit,
// and a test then changes lighting, sidedness, transparency or texture on the material. The probes
// in the square frames count on a view 2 units wide, so a plain quad covers the middle half of
// each axis and one scaled by 4 covers everything. Lighting and point sizes run from tables of
// cases; the other tests build a scene and often vary it between renders.
constexpr glm::vec4 kGrey{0.5f, 0.5f, 0.5f, 1};

// The expected value is the quad's 0.5 times the sum of ambient 0.25 and light 0.5 times the
// cosine between the surface normal and the way back to the light. An unlit case keeps the plain
// 0.5.
struct LightCase {
  const char* name;
  glm::vec3 lightDirection;
  bool unlit;
  bool seenFromBehind;
  float expected;  // of the grey quad's red channel
};
// Makes GoogleTest show a case by its name; its fallback for a struct like this is a dump of
// bytes.
void PrintTo(const LightCase& c, std::ostream* os) {
  *os << c.name;
}

class Lighting : public ::testing::TestWithParam<LightCase> {};

TEST_P(Lighting, OneDirectionalLightAndAmbient) {
  VELKIN_REQUIRE_RENDERER(renderer);
  FrameDescription f = OrthoFrame(16, 16);
  f.light.direction = GetParam().lightDirection;
  f.light.color = glm::vec3(0.5f);
  f.light.ambient = glm::vec3(0.25f);
  MeshDraw quad = Unlit(MeshKind::Quad, glm::scale(glm::mat4(1), {4, 4, 1}), kGrey);
  quad.material.unlit = GetParam().unlit;
  // The case seen from behind needs this: a single-sided quad would be culled and the probe would
  // read the clear colour.
  quad.material.doubleSided = true;
  // The half turn points the quad's own normal away from the camera, so the full light is reached
  // only if shading uses the normal of the side being seen.
  if (GetParam().seenFromBehind) quad.model = glm::rotate(quad.model, glm::radians(180.0f), {0, 1, 0});
  f.world.push_back(quad);
  const float e = GetParam().expected;
  // The second render runs only when the check fails, to print the red value that was found.
  EXPECT_TRUE(Near(renderer->Render(f), 8, 8, {e, e, e, 1})) << test::At(renderer->Render(f), 8, 8).r;
}

// At sixty degrees the cosine is 0.5, so 0.25 + 0.5 * 0.5 = 0.5 and the grey comes out as 0.25.
// With the light travelling away from the camera side the cosine is negative and must count as 0,
// not darken the ambient part: 0.5 * 0.25 = 0.125.
INSTANTIATE_TEST_SUITE_P(
    Cases, Lighting,
    ::testing::Values(LightCase{"Facing", {0, 0, -1}, false, false, 0.5f * 0.75f},
                      LightCase{"AtSixtyDegrees", {0, -0.866f, -0.5f}, false, false, 0.5f * 0.5f},
                      LightCase{"AwayIsAmbientOnly", {0, 0, 1}, false, false, 0.5f * 0.25f},
                      LightCase{"BackFaceLitAsItsOwnSide", {0, 0, -1}, false, true, 0.5f * 0.75f},
                      LightCase{"Unlit", {0, 0, 1}, true, false, 0.5f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WorldPass, SingleSidedSurfacesAreCulledFromBehind) {
  VELKIN_REQUIRE_RENDERER(renderer);
  FrameDescription f = OrthoFrame(16, 16);
  MeshDraw back = Unlit(MeshKind::Quad, glm::rotate(glm::mat4(1), glm::radians(180.0f), {0, 1, 0}), kGrey);
  f.world.push_back(back);
  EXPECT_EQ(Count(renderer->Render(f), IsColor(kGrey)), 0);
  // Nothing but the sidedness changes, so a quad that shows up now proves that the zero above came
  // from culling and not from its placement.
  f.world[0].material.doubleSided = true;
  EXPECT_GT(Count(renderer->Render(f), IsColor(kGrey)), 0);
}

// A scale of 0 leaves the model matrix without an inverse, so normals cannot come from a plain
// inverse transpose. The quad has no depth to lose, so its outline stays the same and a difference
// in the picture would come from the lighting.
TEST(WorldPass, MirroredAndFlattenedModelsAreDrawnAndLitAsUsual) {
  VELKIN_REQUIRE_RENDERER(renderer);
  auto draw = [&](MeshKind kind, glm::vec3 scale) {
    FrameDescription f = OrthoFrame(32, 32);
    f.light.direction = {0, 0, -1};
    MeshDraw d = Unlit(kind, glm::scale(glm::mat4(1), scale), kGrey);
    d.material.unlit = false;
    f.world.push_back(d);
    return renderer->Render(f);
  };
  // Seen head-on and lit from the camera, a centred box looks the same mirrored.
  const Texture box = draw(MeshKind::Box, {1, 1, 1});
  // Makes sure the box is visible and lit, since two black pictures would also compare equal.
  EXPECT_GT(Count(box, [](const Texture& t, int x, int y) { return test::At(t, x, y).r > 0; }), 0);
  // One negative axis gives a negative determinant, which reverses the winding of the triangles;
  // culling has to allow for that or it drops the faces turned to the camera.
  EXPECT_TRUE(test::SamePixels(box, draw(MeshKind::Box, {-1, 1, 1})));
  // Two negative axes give a positive determinant again: this is a half turn about x, and the
  // winding stays as it was.
  EXPECT_TRUE(test::SamePixels(box, draw(MeshKind::Box, {1, -1, -1})));
  // A quad flattened along its normal (scale 0) keeps its normal.
  EXPECT_TRUE(test::SamePixels(draw(MeshKind::Quad, {1, 1, 1}), draw(MeshKind::Quad, {1, 1, 0})));
}

TEST(WorldPass, TransparentDrawsBlendBackToFrontWhateverTheListOrder) {
  VELKIN_REQUIRE_RENDERER(renderer);
  FrameDescription f = OrthoFrame(16, 16);
  MeshDraw near = Unlit(MeshKind::Quad, glm::translate(glm::mat4(1), {0, 0, 1}), {1, 0, 0, 0.5f});
  MeshDraw far = Unlit(MeshKind::Quad, glm::translate(glm::mat4(1), {0, 0, -1}), {0, 0, 1, 0.5f});
  near.material.transparent = far.material.transparent = true;
  // An opaque quad listed after them, between the two: it hides the far one and shows
  // through the near one.
  MeshDraw middle = Unlit(MeshKind::Quad, glm::translate(glm::mat4(1), {0.5f, 0, 0}), {0, 1, 0, 1});
  // At pixel 6 blue over black gives (0, 0, 0.5), then red over it (0.5, 0, 0.25); the wrong order
  // would give (0.25, 0, 0.5). Pixel 10 is also covered by the opaque quad, which starts at pixel
  // 8.
  f.world = {near, far, middle};
  const Texture a = renderer->Render(f);
  f.world = {far, middle, near};
  const Texture b = renderer->Render(f);
  EXPECT_TRUE(test::SamePixels(a, b));
  EXPECT_TRUE(Near(a, 6, 8, {0.5f, 0, 0.25f, 1}));  // red over blue over black
  EXPECT_TRUE(Near(a, 10, 8, {0.5f, 0.5f, 0, 1}));  // red over green
}

TEST(WorldPass, BackgroundNeverHidesTheWorld) {
  VELKIN_REQUIRE_RENDERER(renderer);
  FrameDescription f = OrthoFrame(16, 16);
  // The room's wall stands in front of the placed world, as a camera image would.
  f.background.push_back(Unlit(
      MeshKind::Quad, glm::translate(glm::mat4(1), {0, 0, 5}) * glm::scale(glm::mat4(1), {4, 4, 1}), kGrey));
  // Ten units further from the camera than the background, so a plain depth test between the two
  // would hide it. It covers pixels 4 to 12 only, which leaves (1, 1) to the background.
  f.world.push_back(Unlit(MeshKind::Quad, glm::translate(glm::mat4(1), {0, 0, -5}), {0, 1, 0, 1}));
  const Texture t = renderer->Render(f);
  EXPECT_TRUE(Near(t, 8, 8, {0, 1, 0, 1}));
  EXPECT_TRUE(Near(t, 1, 1, kGrey));
}

TEST(WorldPass, TheWorldsTransparentDrawsAndPointsBlendOverTheBackground) {
  // The background is drawn behind the world's opaque draws but before its transparent ones.
  VELKIN_REQUIRE_RENDERER(renderer);
  FrameDescription f = OrthoFrame(16, 16);
  f.background.push_back(Unlit(
      MeshKind::Quad, glm::translate(glm::mat4(1), {0, 0, 5}) * glm::scale(glm::mat4(1), {4, 4, 1}), kGrey));
  MeshDraw pane = Unlit(MeshKind::Quad, glm::translate(glm::mat4(1), {-0.5f, 0, -5}) * glm::scale(glm::mat4(1), {1, 2, 1}),
                        {1, 0, 0, 0.5f});
  pane.material.transparent = true;
  f.world.push_back(pane);
  // With the list of per-point colours empty, the single colour applies. The point lands on pixel
  // 12 and spans 10 to 14 across, so (12, 2) is touched by neither it nor the pane.
  f.points.push_back({{{0.5f, 0, -5}}, {}, {0, 0, 1, 0.5f}, 4});
  const Texture t = renderer->Render(f);
  // Half red over grey: 0.5 + 0.5 * 0.5 = 0.75 in red and 0.25 in the others. Blended over black,
  // before the background, it would have had no green or blue.
  EXPECT_TRUE(Near(t, 4, 8, {0.75f, 0.25f, 0.25f, 1}));
  EXPECT_TRUE(Near(t, 12, 8, {0.25f, 0.25f, 0.75f, 1}));
  EXPECT_TRUE(Near(t, 12, 2, kGrey));
}

TEST(WorldPass, TiledTexturesRepeat) {
  VELKIN_REQUIRE_RENDERER(renderer);
  // Red, red, green, green: bilinear filtering leaves the middle of each pair pure.
  auto texture = std::make_shared<Texture>(4, 1);
  texture->rgba = {255, 0, 0, 255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
  FrameDescription f = OrthoFrame(64, 16);
  // The view is as large as the quad, 4 x 1 units, so the texture spans the full 64 pixels.
  f.camera.projection = glm::ortho(-2.0f, 2.0f, -0.5f, 0.5f, 0.1f, 100.0f);
  MeshDraw quad = Unlit(MeshKind::Quad, glm::scale(glm::mat4(1), {4, 1, 1}), {1, 1, 1, 1});
  quad.material.texture = texture;
  // Two repeats take 32 pixels each and a texel 8, so red covers 0 to 16 and 32 to 48, green the
  // rest; the probes sit in the middle of each pair.
  quad.material.uvTiling = {2, 1};
  f.world.push_back(quad);
  const Texture t = renderer->Render(f);
  for (int x : {8, 40}) EXPECT_TRUE(Near(t, x, 8, {1, 0, 0, 1})) << x;
  for (int x : {24, 56}) EXPECT_TRUE(Near(t, x, 8, {0, 1, 0, 1})) << x;
}

struct PointCase {
  const char* name;
  float size;
  int expectedSide;
};
void PrintTo(const PointCase& c, std::ostream* os) {
  *os << c.name;
}

class Points : public ::testing::TestWithParam<PointCase> {};

TEST_P(Points, AreScreenSizedSquares) {
  VELKIN_REQUIRE_RENDERER(renderer);
  FrameDescription f = OrthoFrame(64, 64);
  f.points.push_back({{{0, 0, 0}}, {}, {1, 1, 0, 1}, GetParam().size});
  const test::Box box = test::BoundsOf(renderer->Render(f), IsColor({1, 1, 0, 1}));
  // Compared without tolerance: the size is in pixels and must not depend on the view's units.
  EXPECT_EQ(box.width(), GetParam().expectedSide);
  EXPECT_EQ(box.height(), GetParam().expectedSide);
}

INSTANTIATE_TEST_SUITE_P(Sizes, Points,
                         ::testing::Values(PointCase{"Two", 2, 2}, PointCase{"Eight", 8, 8},
                                           PointCase{"Twenty", 20, 20}, PointCase{"BelowOneIsOne", 0.1f, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Sharing the name with the fixture above is no clash: GoogleTest registers the parameterised
// cases as Sizes/Points.
TEST(Points, AreHiddenBehindTheWorldAndTakePerPointColours) {
  VELKIN_REQUIRE_RENDERER(renderer);
  FrameDescription f = OrthoFrame(64, 64);
  f.world.push_back(Unlit(
      MeshKind::Quad, glm::translate(glm::mat4(1), {-1, 0, 0}) * glm::scale(glm::mat4(1), {2, 4, 1}), kGrey));
  PointsDraw cloud;
  // The quad covers x -2 to 0, the left half of the view. Colours belong to points by index, so
  // the hidden point and the clear one are both red.
  cloud.points = {{-0.5f, 0, -1}, {-0.5f, 0.5f, 1}, {0.5f, 0, -1}};  // behind, in front, clear of the quad
  cloud.colors = {{1, 0, 0, 1}, {0, 0, 1, 1}, {1, 0, 0, 1}};
  cloud.sizePixels = 4;
  f.points.push_back(cloud);
  const Texture t = renderer->Render(f);
  EXPECT_EQ(Count(t, IsColor({0, 0, 1, 1})), 16);
  // Each visible point is 4 x 4 = 16 pixels; the hidden one would bring this to 32.
  EXPECT_EQ(Count(t, IsColor({1, 0, 0, 1})), 16);  // only the one clear of the quad
}

}  // namespace
}  // namespace engine
