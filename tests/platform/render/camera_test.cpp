/*
 * Checks the camera's mapping between pixels and world-space rays, the choice of main camera and
 * the layer mask. The fixture fixes the screen at 1080 by 2340 and adds one tagged camera, on
 * which the expected numbers rest. The pose tests run under several positions and rotations: they
 * cast a ray through a pixel and, in one of them, project a point on it back. The other tests
 * start from the unturned camera, which looks along +z.
 */
#include "platform/render/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "platform/object/layers.h"
#include "support/engine_fixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

class CameraTest : public EngineTest {
 protected:
  CameraTest() {
    // Gives every pixel below its meaning: the centre is (540, 1170) and the top right corner
    // (1080, 2340).
    engine->Screen().SetNativeSize(1080, 2340);
    ObjectHandle h = Create("AR Camera");
    h->SetTag("MainCamera");
    camera = &h->AddComponent<Camera>();
  }
  Camera* camera;
};

struct PoseCase {
  const char* name;
  glm::vec3 position;
  glm::vec3 euler;
};
void PrintTo(const PoseCase& c, std::ostream* os) {
  *os << c.name;
}

class ScreenCentreRay : public CameraTest, public ::testing::WithParamInterface<PoseCase> {};

TEST_P(ScreenCentreRay, IsTheCamerasForwardFromItsNearPlane) {
  camera->GetTransform().SetLocalPosition(GetParam().position);
  camera->GetTransform().SetLocalEulerAngles(GetParam().euler);
  const Ray ray = camera->ScreenPointToRay({540, 1170});
  const glm::vec3 forward = camera->GetTransform().Forward();
  EXPECT_NEAR(glm::dot(ray.direction, forward), 1, 1e-6);
  // Rays start on the near plane, not at the camera's position.
  EXPECT_NEAR(glm::distance(ray.origin, GetParam().position + forward * camera->nearClip), 0, 1e-5);
}

// Projecting a point along a pixel's ray gives that pixel back, at its depth; behind the camera nothing.
TEST_P(ScreenCentreRay, WorldToScreenPointInvertsTheRay) {
  camera->GetTransform().SetLocalPosition(GetParam().position);
  camera->GetTransform().SetLocalEulerAngles(GetParam().euler);
  const glm::vec3 forward = camera->GetTransform().Forward();
  // The centre, two opposite corners and a point off both axes, so a swapped or mirrored axis
  // cannot go unnoticed.
  for (const glm::vec2 pixel : {glm::vec2(540, 1170), glm::vec2(0, 0), glm::vec2(1080, 2340), glm::vec2(200, 1900)}) {
    const Ray ray = camera->ScreenPointToRay(pixel);
    const glm::vec3 point = ray.origin + ray.direction * 3.0f;
    const std::optional<glm::vec3> p = camera->WorldToScreenPoint(point);
    ASSERT_TRUE(p.has_value());
    EXPECT_NEAR(p->x, pixel.x, 1e-2);
    EXPECT_NEAR(p->y, pixel.y, 1e-2);
    // Depth is measured from the camera along its forward axis, not along the ray. For the centre
    // pixel it is nearClip + 3; towards the corners the same 3 units give less.
    EXPECT_NEAR(p->z, glm::dot(point - GetParam().position, forward), 1e-4);
  }
  EXPECT_FALSE(camera->WorldToScreenPoint(GetParam().position - forward).has_value());
}

INSTANTIATE_TEST_SUITE_P(Poses, ScreenCentreRay,
                         ::testing::Values(PoseCase{"Identity", {0, 0, 0}, {0, 0, 0}},
                                           PoseCase{"LookingDown", {0, 1.4f, 0}, {60, 0, 0}},
                                           PoseCase{"TurnedAndRolled", {2, 1, -3}, {-20, 135, 30}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CameraTest, EdgeRaysSpanTheFieldOfView) {
  camera->fieldOfView = 60;
  // At x = 540 the ray has no sideways part, so y against z gives its angle directly.
  const Ray top = camera->ScreenPointToRay({540, 2340});
  const Ray bottomLeft = camera->ScreenPointToRay({0, 0});
  // The top edge is half the vertical field of view above the axis.
  EXPECT_NEAR(glm::degrees(std::atan2(top.direction.y, top.direction.z)), 30, 1e-3);
  // Pixels count from the bottom left: that corner looks left and down, the width by the aspect.
  EXPECT_LT(bottomLeft.direction.x, 0);
  EXPECT_LT(bottomLeft.direction.y, 0);
  // Both components are negative, so the ratio is positive: about 0.46, the width over the height.
  EXPECT_NEAR(bottomLeft.direction.x / bottomLeft.direction.y, 1080.0f / 2340.0f, 1e-5);
  // A lower rendering resolution keeps the same rays for the same relative point.
  engine->Screen().SetResolution(864, 1872, true);
  // 864 by 1872 is 0.8 of the native size on both axes, so the aspect is unchanged and (0, 0) is
  // still the same corner.
  const Ray scaled = camera->ScreenPointToRay({0, 0});
  EXPECT_NEAR(glm::distance(scaled.direction, bottomLeft.direction), 0, 1e-6);
}

TEST_F(CameraTest, TheMainCameraIsTheEnabledOneTaggedMainCamera) {
  // Has no tag, so it must not step in when the tagged camera is switched off below; the answer is
  // then null.
  Create("Other")->AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(), camera);
  camera->SetEnabled(false);
  EXPECT_EQ(Camera::Main(), nullptr);
  camera->SetEnabled(true);
  // The component is enabled again here, so this shows that an inactive object alone rules its
  // camera out.
  camera->GetObject().SetActive(false);
  EXPECT_EQ(Camera::Main(), nullptr);
}

TEST_F(CameraTest, LayersAreHiddenAndShownTogetherThroughTheCullingMask) {
  const LayerMask world = MaskFromNames({"ARWorld", "ARVelkin", "AnotherWorld"});
  camera->HideLayers(world);
  EXPECT_FALSE(camera->RendersLayer(kLayerARWorld));
  EXPECT_FALSE(camera->RendersLayer(kLayerARVelkin));
  EXPECT_FALSE(camera->RendersLayer(kLayerAnotherWorld));
  EXPECT_TRUE(camera->RendersLayer(kLayerDefault));
  EXPECT_TRUE(camera->RendersLayer(kLayerUI));
  camera->ShowLayers(world);
  // Comparing the whole mask shows that hiding and showing touched no other layer's bit.
  EXPECT_EQ(camera->cullingMask, kAllLayers);
}

}  // namespace
