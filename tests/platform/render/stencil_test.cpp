// The stencil: the portal mask writes its reference value and no colour, before everything else;
// "_StencilComp" 8 draws everywhere and 3 only where the stored value equals the reference.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <ostream>

#include "render_test_support.h"

namespace engine {
namespace {

using test::Count;
using test::IsColor;
using test::OrthoFrame;
using test::Unlit;

constexpr glm::vec4 kOtherWorld{0.1f, 0.8f, 0.3f, 1};
constexpr int kSide = 64;  // the mask covers the middle 32 x 32 pixels
constexpr int kAll = kSide * kSide, kInside = 32 * 32;

struct StencilCase {
  const char* name;
  int comp;
  int ref;
  bool maskListedLast;
  bool maskDissolved;
  int expectedPixels;
};
void PrintTo(const StencilCase& c, std::ostream* os) {
  *os << c.name;
}

class StencilComparison : public ::testing::TestWithParam<StencilCase> {};

TEST_P(StencilComparison, DrawsWhereTheComparisonPasses) {
  VELKIN_REQUIRE_RENDERER(renderer);
  const StencilCase& c = GetParam();
  FrameDescription f = OrthoFrame(kSide, kSide);
  MeshDraw mask = Unlit(MeshKind::Quad, glm::translate(glm::mat4(1), {0, 0, 0.5f}), {1, 0, 0, 1});
  mask.material.writeStencil = true;
  mask.material.stencilRef = 1;
  if (c.maskDissolved) mask.material.dissolveHeight = kDissolveHidden;
  // The other world lies behind the portal plane and fills the view.
  MeshDraw world =
      Unlit(MeshKind::Quad, glm::translate(glm::mat4(1), {0, 0, -1}) * glm::scale(glm::mat4(1), {4, 4, 1}),
            kOtherWorld);
  world.material.stencilComp = c.comp;
  world.material.stencilRef = c.ref;
  f.world = c.maskListedLast ? std::vector{world, mask} : std::vector{mask, world};
  const Texture t = renderer->Render(f);
  EXPECT_EQ(Count(t, IsColor(kOtherWorld)), c.expectedPixels);
  EXPECT_EQ(Count(t, IsColor({1, 0, 0, 1})), 0) << "the mask drew colour";
  if (c.expectedPixels == kInside) {
    EXPECT_TRUE(test::Near(t, kSide / 2, kSide / 2, kOtherWorld));
    EXPECT_TRUE(test::Near(t, 2, 2, {0, 0, 0, 1}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StencilComparison,
    ::testing::Values(StencilCase{"AlwaysDrawsEverywhere", kStencilAlways, 1, false, false, kAll},
                      StencilCase{"EqualDrawsInsideTheMaskOnly", kStencilEqual, 1, false, false, kInside},
                      StencilCase{"EqualToAnotherValueDrawsNothing", kStencilEqual, 2, false, false, 0},
                      StencilCase{"NotEqualDrawsOutsideOnly", 6, 1, false, false, kAll - kInside},
                      StencilCase{"EqualToZeroDrawsOutsideOnly", kStencilEqual, 0, false, false,
                                  kAll - kInside},
                      StencilCase{"DisabledActsAsAlways", 0, 1, false, false, kAll},
                      StencilCase{"MaskListedLastIsStillDrawnFirst", kStencilEqual, 1, true, false, kInside},
                      StencilCase{"DissolvedMaskWritesNothing", kStencilEqual, 1, false, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Stencil, MaskIsHiddenByWhatStandsInFrontOfIt) {
  // A wall between the camera and the left half of the portal: the other world shows only
  // through the right half.
  VELKIN_REQUIRE_RENDERER(renderer);
  FrameDescription f = OrthoFrame(kSide, kSide);
  MeshDraw mask = Unlit(MeshKind::Quad, glm::mat4(1), {1, 1, 1, 1});
  mask.material.writeStencil = true;
  mask.material.stencilRef = 1;
  const glm::vec4 kWall{0.5f, 0.5f, 0.5f, 1};
  MeshDraw wall =
      Unlit(MeshKind::Quad,
            glm::translate(glm::mat4(1), {-0.75f, 0, 1}) * glm::scale(glm::mat4(1), {1.5f, 4, 1}), kWall);
  MeshDraw world =
      Unlit(MeshKind::Quad, glm::translate(glm::mat4(1), {0, 0, -1}) * glm::scale(glm::mat4(1), {4, 4, 1}),
            kOtherWorld);
  world.material.stencilComp = kStencilEqual;
  world.material.stencilRef = 1;
  f.world = {wall, mask, world};
  const Texture t = renderer->Render(f);
  EXPECT_EQ(Count(t, IsColor(kOtherWorld)), 16 * 32);
}

TEST(Stencil, BackgroundNeverSeesTheWorldsMask) {
  // The background is drawn before the world and the stencil is cleared after it, so an
  // other-world material in the background draws nowhere and the mask never leaks into it.
  VELKIN_REQUIRE_RENDERER(renderer);
  FrameDescription f = OrthoFrame(kSide, kSide);
  MeshDraw room = Unlit(MeshKind::Quad, glm::scale(glm::mat4(1), {4, 4, 1}), kOtherWorld);
  room.material.stencilComp = kStencilEqual;
  room.material.stencilRef = 1;
  MeshDraw mask = Unlit(MeshKind::Quad, glm::translate(glm::mat4(1), {0, 0, 0.5f}), {1, 1, 1, 1});
  mask.material.writeStencil = true;
  mask.material.stencilRef = 1;
  f.background.push_back(room);
  f.world.push_back(mask);
  EXPECT_EQ(Count(renderer->Render(f), IsColor(kOtherWorld)), 0);
}

}  // namespace
}  // namespace engine
