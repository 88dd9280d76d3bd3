// Model meshes on the GPU: a quad whose upper edge is skinned to a second joint and lifted by a
// blend shape, drawn with the dissolve and the stencil comparison like every other mesh.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/mesh_geometry.h"
#include "render_test_support.h"

namespace engine {
namespace {

using test::BoundsOf;
using test::IsColor;
using test::OrthoFrame;

constexpr int kSide = 64;  // one world unit is 32 pixels
constexpr glm::vec4 kRed{1, 0, 0, 1};

// The unit quad facing +z: lower edge on joint 0, upper edge on joint 1, shape 0 lifting the upper
// edge by half a unit.
std::shared_ptr<const MeshGeometry> Quad() {
  auto g = std::make_shared<MeshGeometry>();
  const glm::vec3 corners[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
  for (int i = 0; i < 4; ++i) {
    SkinVertex v;
    v.position = corners[i];
    v.normal = {0, 0, 1};
    v.joints[0] = i < 2 ? 0 : 1;
    v.weights = {1, 0, 0, 0};
    g->vertices.push_back(v);
    g->blendShapeDeltas.push_back({i < 2 ? glm::vec3(0) : glm::vec3(0, 0.5f, 0), glm::vec3(0)});
  }
  g->blendShapeNames = {"lift"};
  g->indices = {0, 1, 2, 0, 2, 3};
  g->submeshes = {{0, 6}};
  g->skinned = true;
  return g;
}

MeshDraw Draw(const std::shared_ptr<const MeshGeometry>& g) {
  MeshDraw d;
  d.geometry = g;
  d.material.color = kRed;
  d.material.unlit = true;
  return d;
}

TEST(SkinnedDraw, JointsAndBlendShapesMoveTheVerticesOnTheGpu) {
  VELKIN_REQUIRE_RENDERER(renderer);
  const auto quad = Quad();
  struct Case {
    const char* name;
    glm::mat4 upperJoint;
    float lift;
    int top, bottom;  // rows of the red area
  } cases[] = {
      {"rigid", glm::mat4(1), 0, 16, 47},
      {"upper joint raised half a unit", glm::translate(glm::mat4(1), {0, 0.5f, 0}), 0, 0, 47},
      {"blend shape at half weight", glm::mat4(1), 0.5f, 8, 47},
      {"both", glm::translate(glm::mat4(1), {0, 0.25f, 0}), 0.5f, 0, 47},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameDescription f = OrthoFrame(kSide, kSide);
    f.joints = {glm::mat4(1), c.upperJoint};
    MeshDraw d = Draw(quad);
    d.jointCount = 2;
    d.blendShapeWeights[0] = c.lift;
    f.world.push_back(d);
    const test::Box box = BoundsOf(renderer->Render(f), IsColor(kRed));
    EXPECT_EQ(box.top, c.top);
    EXPECT_EQ(box.bottom, c.bottom);
    EXPECT_EQ(box.left, 16);
    EXPECT_EQ(box.right, 47);
  }
}

TEST(SkinnedDraw, JointsOutsideTheFramesListLeaveTheMeshRigid) {
  VELKIN_REQUIRE_RENDERER(renderer);
  FrameDescription f = OrthoFrame(kSide, kSide);
  f.joints = {glm::translate(glm::mat4(1), {0, 0.5f, 0})};
  MeshDraw d = Draw(Quad());
  d.firstJoint = 0;
  d.jointCount = 2;  // one more than the list holds
  f.world.push_back(d);
  const test::Box box = BoundsOf(renderer->Render(f), IsColor(kRed));
  EXPECT_EQ(box.top, 16);
  EXPECT_EQ(box.bottom, 47);
}

TEST(SkinnedDraw, TheDissolveCutsTheSkinnedShapeAndTheStencilComparisonHolds) {
  VELKIN_REQUIRE_RENDERER(renderer);
  FrameDescription f = OrthoFrame(kSide, kSide);
  // Joint 1 lifts the upper edge to mesh y = 1 and the dissolve space puts the lower edge at y = 0:
  // the cut at h = 0 keeps what the skinned quad has below y = 2.4 / 2.75 of that space.
  f.joints = {glm::mat4(1), glm::translate(glm::mat4(1), {0, 0.5f, 0})};
  MeshDraw d = Draw(Quad());
  d.jointCount = 2;
  d.material.dissolveSpace = glm::translate(glm::mat4(1), {0, 0.5f, 0});
  d.material.dissolveHeight = 0;
  f.world.push_back(d);
  const test::Box cut = BoundsOf(renderer->Render(f), IsColor(kRed));
  const float keptAbove = -0.5f + (0 - kDissolveHidden) / kDissolveHeightScale;  // mesh y of the cut
  EXPECT_NEAR(cut.top, 32 - keptAbove * 32, 1.5);
  EXPECT_EQ(cut.bottom, 47);

  f.world[0].material.dissolveHeight = kDissolveAlwaysShown;
  f.world[0].material.stencilComp = kStencilEqual;  // the other world with no portal: nowhere
  f.world[0].material.stencilRef = 1;
  EXPECT_TRUE(BoundsOf(renderer->Render(f), IsColor(kRed)).empty());
}

}  // namespace
}  // namespace engine
