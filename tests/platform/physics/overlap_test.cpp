/*
 * Checks the overlap test between pairs of spheres, boxes and capsules, built directly as
 * world-space shapes with no objects or engine. Small builders fill in a shape and compute its
 * bounds, a table pairs the shapes with the expected answer, and one parameterised test runs every
 * row in both argument orders. Most rows come in twos, one just inside contact and one just
 * outside, so a small error in a distance flips a result. A separate test covers the bounds of
 * turned boxes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "platform/object/transform.h"
#include "platform/physics/world_shape.h"

using namespace engine;

namespace {

WorldShape Sphere(glm::vec3 c, float r) {
  WorldShape s;
  s.kind = ShapeKind::Sphere;
  s.center = c;
  s.radius = r;
  s.ComputeBounds();
  return s;
}

// The angles are in degrees. The rotation has to be set before ComputeBounds, or the bounds would
// be those of the unturned box.
WorldShape Box(glm::vec3 c, glm::vec3 half, glm::vec3 euler = {0, 0, 0}) {
  WorldShape s;
  s.kind = ShapeKind::Box;
  s.center = c;
  s.halfExtents = half;
  s.rotation = QuatFromEuler(euler);
  s.ComputeBounds();
  return s;
}

// A capsule is given by the ends of its inner segment, so the rounded caps reach r beyond a and b.
// The centre is derived as their midpoint.
WorldShape Capsule(glm::vec3 a, glm::vec3 b, float r) {
  WorldShape s;
  s.kind = ShapeKind::Capsule;
  s.a = a;
  s.b = b;
  s.center = (a + b) * 0.5f;
  s.radius = r;
  s.ComputeBounds();
  return s;
}

const glm::vec3 kUnitHalf{0.5f};

struct OverlapCase {
  const char* name;
  WorldShape x, y;
  bool overlap;
};
void PrintTo(const OverlapCase& c, std::ostream* os) {
  *os << c.name;
}

class ShapeOverlap : public ::testing::TestWithParam<OverlapCase> {};

// Each pair both ways round, and the bounds never reject a true overlap.
TEST_P(ShapeOverlap, AgreesBothWaysRound) {
  const OverlapCase& c = GetParam();
  EXPECT_EQ(Overlap(c.x, c.y), c.overlap);
  EXPECT_EQ(Overlap(c.y, c.x), c.overlap);
  // The implication runs one way only: bounds may overlap while the shapes do not, as in the
  // TurnedBoxesApart row.
  if (c.overlap) EXPECT_TRUE(BoundsOverlap(c.x, c.y));
}

TEST(ShapeBounds, TurnedShapesAreCoveredByTheirBounds) {
  // Turned 45 degrees, a cube's corners reach sqrt(0.5) along the turned axes.
  const WorldShape box = Box({0, 0, 0}, kUnitHalf, {0, 45, 0});
  EXPECT_NEAR(box.boundsMax.x, std::sqrt(0.5f), 1e-5);
  EXPECT_NEAR(box.boundsMax.y, 0.5f, 1e-5);
  // The second cube's bounds start at 0.9 - 0.707 = 0.193 on x and z, well inside the first one's
  // 0.707.
  EXPECT_TRUE(BoundsOverlap(box, Box({0.9f, 0, 0.9f}, kUnitHalf, {0, 45, 0})));
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, ShapeOverlap,
    ::testing::Values(
        OverlapCase{"SpheresApart", Sphere({0, 0, 0}, 1), Sphere({2.01f, 0, 0}, 1), false},
        OverlapCase{"SpheresCrossing", Sphere({0, 0, 0}, 1), Sphere({1.99f, 0, 0}, 1), true},
        // Near a box's corner the sphere must reach the corner itself, not just the faces' planes.
        OverlapCase{"SphereOffBoxCorner", Sphere({0.8f, 0.8f, 0.8f}, 0.5f), Box({0, 0, 0}, kUnitHalf), false},
        OverlapCase{"SphereAtBoxCorner", Sphere({0.7f, 0.7f, 0.7f}, 0.4f), Box({0, 0, 0}, kUnitHalf), true},
        OverlapCase{"SphereInsideBox", Sphere({0, 0, 0}, 0.1f), Box({0, 0, 0}, kUnitHalf), true},
        OverlapCase{"SphereNearTurnedBox", Sphere({0.75f, 0, 0}, 0.1f), Box({0, 0, 0}, kUnitHalf, {0, 45, 0}),
                    true},
        OverlapCase{"SphereByTurnedBoxFace", Sphere({0.45f, 0, 0.45f}, 0.1f),
                    Box({0, 0, 0}, kUnitHalf, {0, 45, 0}), false},
        OverlapCase{"BoxesApart", Box({0, 0, 0}, kUnitHalf), Box({1.01f, 0, 0}, kUnitHalf), false},
        OverlapCase{"BoxesCrossing", Box({0, 0, 0}, kUnitHalf), Box({0.99f, 0, 0}, kUnitHalf), true},
        // Turned cubes whose bounds overlap although the cubes do not.
        OverlapCase{"TurnedBoxesApart", Box({0, 0, 0}, kUnitHalf, {0, 45, 0}),
                    Box({0.9f, 0, 0.9f}, kUnitHalf, {0, 45, 0}), false},
        OverlapCase{"TurnedBoxesMeeting", Box({0, 0, 0}, kUnitHalf, {0, 45, 0}),
                    Box({1.1f, 0, 0}, kUnitHalf, {0, 0, 45}), true},
        OverlapCase{"CapsulesParallel", Capsule({0, -1, 0}, {0, 1, 0}, 0.5f),
                    Capsule({1.1f, -1, 0}, {1.1f, 1, 0}, 0.5f), false},
        OverlapCase{"CapsulesCrossed", Capsule({-1, 0, 0}, {1, 0, 0}, 0.3f),
                    Capsule({0, -1, 0.5f}, {0, 1, 0.5f}, 0.3f), true},
        OverlapCase{"CapsuleEndNearSphere", Capsule({0, 0, 0}, {0, 2, 0}, 0.5f), Sphere({0, 2.9f, 0}, 0.5f),
                    true},
        OverlapCase{"CapsuleEndPastSphere", Capsule({0, 0, 0}, {0, 2, 0}, 0.5f), Sphere({0, 3.05f, 0}, 0.5f),
                    false},
        // The segment passes the box's edge diagonally: its closest point is mid-segment.
        OverlapCase{"CapsuleAlongBoxEdge", Capsule({0.7f, -2, 0.7f}, {0.7f, 2, 0.7f}, 0.3f),
                    Box({0, 0, 0}, kUnitHalf), true},
        OverlapCase{"CapsuleOffBoxEdge", Capsule({0.8f, -2, 0.8f}, {0.8f, 2, 0.8f}, 0.3f),
                    Box({0, 0, 0}, kUnitHalf), false},
        OverlapCase{"CapsuleThroughBox", Capsule({-3, 0, 0}, {3, 0, 0}, 0.01f), Box({0, 0, 0}, kUnitHalf),
                    true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
