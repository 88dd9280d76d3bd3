/*
 * Pins the geometry the simulated camera is built on: a left-handed, y-up world, pixels counted
 * from the bottom left, and a ray and its projection that undo each other. Most tests aim a
 * SimCamera with LookAt first, since rays, basis vectors and frustum all follow from its pose.
 * Expected values are worked out by hand for simple views and compared within small float
 * tolerances.
 */
#include "sim/ar/sim_camera.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace sim {
namespace {

TEST(Conventions, LeftHandedYUp) {
  // A quarter turn of yaw takes forward (+z) to the right (+x), as seen from above.
  const glm::vec3 turned = EulerDegrees({0.0f, 90.0f, 0.0f}) * glm::vec3(0.0f, 0.0f, 1.0f);
  EXPECT_NEAR(glm::distance(turned, glm::vec3(1.0f, 0.0f, 0.0f)), 0.0f, 1e-6f);
  // Positive pitch looks down.
  const glm::vec3 pitched = EulerDegrees({90.0f, 0.0f, 0.0f}) * glm::vec3(0.0f, 0.0f, 1.0f);
  EXPECT_NEAR(glm::distance(pitched, glm::vec3(0.0f, -1.0f, 0.0f)), 0.0f, 1e-6f);
  // Looking along +z has to give +x as right; in a right-handed world with y up it would be -x.
  SimCamera camera;
  camera.LookAt({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 5.0f});
  EXPECT_NEAR(glm::distance(camera.Right(), glm::vec3(1.0f, 0.0f, 0.0f)), 0.0f, 1e-6f);
  EXPECT_NEAR(glm::distance(camera.Up(), glm::vec3(0.0f, 1.0f, 0.0f)), 0.0f, 1e-6f);
}

// The view direction is parallel to world up here, so their cross product is zero and cannot be
// normalised into a right vector; LookAt needs another way to a unit-length, perpendicular basis.
TEST(SimCamera, LookingStraightDownStillHasABasis) {
  SimCamera camera;
  camera.LookAt({0.0f, 2.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
  EXPECT_NEAR(glm::distance(camera.Forward(), glm::vec3(0.0f, -1.0f, 0.0f)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::dot(camera.Right(), camera.Up()), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::length(camera.Right()), 1.0f, 1e-5f);
}

TEST(SimCamera, ScreenPixelsStartBottomLeft) {
  SimCamera camera;
  camera.screenSize = {1000, 2000};
  camera.LookAt({0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 1.0f});
  const Ray centre = camera.ScreenRay({500.0f, 1000.0f});
  EXPECT_NEAR(glm::distance(centre.direction, camera.Forward()), 0.0f, 1e-6f);
  const Ray corner = camera.ScreenRay({0.0f, 0.0f});
  EXPECT_LT(corner.direction.x, 0.0f) << "left";
  EXPECT_LT(corner.direction.y, 0.0f) << "bottom";
  // The top edge of the view is half the vertical field of view up.
  const Ray top = camera.ScreenRay({500.0f, 2000.0f});
  // The camera looks level along +z, so y over z of the ray is the tangent of its angle above the
  // view axis.
  EXPECT_NEAR(glm::degrees(std::atan2(top.direction.y, top.direction.z)), camera.verticalFovDegrees / 2.0f, 1e-3f);
}

TEST(SimCamera, WorldToScreenInvertsScreenRay) {
  SimCamera camera;
  camera.LookAt({0.3f, 1.4f, -1.0f}, {0.0f, 0.0f, 1.0f});
  for (glm::vec2 pixel : {glm::vec2(540.0f, 960.0f), glm::vec2(10.0f, 1900.0f), glm::vec2(1000.0f, 33.0f)}) {
    const Ray ray = camera.ScreenRay(pixel);
    glm::vec2 back;
    // Any distance along the ray must land on the same pixel; 2.5 is just one such depth.
    ASSERT_TRUE(camera.WorldToScreen(ray.origin + ray.direction * 2.5f, back));
    EXPECT_NEAR(back.x, pixel.x, 1e-2f);
    EXPECT_NEAR(back.y, pixel.y, 1e-2f);
  }
  glm::vec2 unused;
  EXPECT_FALSE(camera.WorldToScreen(camera.pose.position - camera.Forward(), unused)) << "behind the camera";
}

TEST(Frustum, ClassifiesSpheresAgainstTheView) {
  SimCamera camera;
  camera.LookAt({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
  const Frustum f = camera.MakeFrustum(0.1f, 10.0f);
  // Classify returns 1 for a sphere wholly inside, 0 for one that crosses a plane and -1 for one
  // wholly outside. At z = 9.9 with radius 0.5 the sphere reaches from 9.4 to 10.4, across the far
  // plane at 10.
  EXPECT_EQ(f.Classify({0.0f, 0.0f, 5.0f}, 0.5f), 1);
  EXPECT_EQ(f.Classify({0.0f, 0.0f, 9.9f}, 0.5f), 0) << "across the far plane";
  EXPECT_EQ(f.Classify({0.0f, 0.0f, -2.0f}, 0.5f), -1);
  EXPECT_EQ(f.Classify({20.0f, 0.0f, 5.0f}, 0.5f), -1);
}

}  // namespace
}  // namespace sim
