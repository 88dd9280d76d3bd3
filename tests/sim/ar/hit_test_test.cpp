#include "ar_sim_test_util.h"
#include "sim/ar/sim_arcore_service.h"
#include "sim/ar/sim_arkit_service.h"

#include <gtest/gtest.h>

namespace sim {
namespace {

using testing::FrameClock;
using testing::QuickConfig;

// An L-shaped floor: the square x, z in [2, 4] is cut out of a 4 x 4 m outline, but lies inside
// its extent rectangle. A table at 0.72 m stands over part of the floor.
Room LRoom() {
  Room room;
  RoomPlane floor;
  floor.id = "floor";
  floor.polygon = {{0.0f, 0.0f}, {4.0f, 0.0f}, {4.0f, 2.0f}, {2.0f, 2.0f}, {2.0f, 4.0f}, {0.0f, 4.0f}};
  room.planes.push_back(floor);
  room.planes.push_back(testing::RectPlane("table", 0.72f, {1.0f, 3.0f}, {1.0f, 1.0f}));
  return room;
}

struct HitCase {
  const char* name;
  glm::vec3 target;          // the world point under the tested screen point
  const char* androidPlane;  // room plane hit by the polygon test, or nullptr
  int arKitHits;             // hits within extents
};

void PrintTo(const HitCase& c, std::ostream* out) { *out << c.name; }

class HitTests : public ::testing::TestWithParam<HitCase> {
 protected:
  // Both services see the room from 3 m up, looking straight down over its middle.
  HitTests() : android_(LRoom(), {}, QuickConfig()), ios_(LRoom(), {}, QuickConfig()) {
    for (ArRoomSimulation* sim : {&android_.Simulation(), &ios_.Simulation()}) {
      sim->Camera().screenSize = {1000, 1000};
      sim->Camera().verticalFovDegrees = 90.0f;
      sim->Camera().LookAt({2.0f, 3.0f, 2.0f}, {2.0f, 0.0f, 2.001f});
    }
    FrameClock a, b;
    a.Run(android_, 31);
    b.Run(ios_, 31);
  }
  glm::vec2 PixelOf(glm::vec3 world) const {
    glm::vec2 pixel;
    EXPECT_TRUE(android_.Simulation().Camera().WorldToScreen(world, pixel));
    return pixel;
  }
  std::optional<engine::ar::TrackedPlane> RoomPlane(const char* id) const {
    return android_.Simulation().Planes().PlaneOf(id);
  }

  SimArCoreService android_;
  SimArKitService ios_;
};

TEST_P(HitTests, PolygonForAndroidExtentForArKit) {
  const HitCase& c = GetParam();
  ASSERT_EQ(android_.Simulation().Planes().FoundCount(), 2u);
  const glm::vec2 pixel = PixelOf(c.target);

  const auto hit = android_.HitTest(pixel);
  if (c.androidPlane) {
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->plane, RoomPlane(c.androidPlane)->id);
    EXPECT_NEAR(hit->pose.position.x, c.target.x, 1e-3f);
    EXPECT_NEAR(hit->pose.position.z, c.target.z, 1e-3f);
  } else {
    EXPECT_FALSE(hit);
  }

  const auto hits = ios_.HitTest(glm::dvec2(pixel.x / 1000.0, pixel.y / 1000.0));
  EXPECT_EQ(static_cast<int>(hits.size()), c.arKitHits);
}

INSTANTIATE_TEST_SUITE_P(
    LShapedFloor, HitTests,
    ::testing::Values(HitCase{"InsideOutline", {1.0f, 0.0f, 1.0f}, "floor", 1},
                      HitCase{"InCutOutCornerOnlyWithinExtent", {3.0f, 0.0f, 3.0f}, nullptr, 1},
                      HitCase{"OutsideBoth", {4.5f, 0.0f, 1.0f}, nullptr, 0},
                      HitCase{"TableOverFloorNearestFirst", {1.2f, 0.72f, 3.2f}, "table", 2}),
    [](const ::testing::TestParamInfo<HitCase>& info) { return std::string(info.param.name); });

TEST_F(HitTests, ArKitListsHitsNearestFirst) {
  const auto hits = ios_.HitTest(glm::dvec2(PixelOf({1.2f, 0.72f, 3.2f}) / 1000.0f));
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].plane, RoomPlane("table")->id);
  EXPECT_EQ(hits[1].plane, RoomPlane("floor")->id);
  EXPECT_LT(hits[0].distance, hits[1].distance);
  EXPECT_NEAR(hits[0].worldTransform[3].y, 0.72f, 1e-4f);
}

TEST(HitTest, OnlyFoundPlanesAreHit) {
  // The table takes 3 s to find: until then the centre ray passes through it to the floor.
  SimArCoreService service(testing::FloorAndTable(3.0f), {}, QuickConfig());
  service.Simulation().Camera().LookAt({0.0f, 1.5f, 0.0f}, {0.0f, 0.72f, 1.0f});
  FrameClock clock;
  clock.Run(service, 31);
  const glm::vec2 centre(540.0f, 960.0f);
  auto hit = service.HitTest(centre);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->pose.position.y, 0.0f, 1e-5f);
  clock.Run(service, 60);
  hit = service.HitTest(centre);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->pose.position.y, 0.72f, 1e-5f);
}

TEST(HitTest, PlanesAreNotHitFromBelowNorWhileTrackingIsLost) {
  SimArCoreService service(testing::FloorAndTable(), {}, QuickConfig());
  SimCamera& camera = service.Simulation().Camera();
  camera.LookAt({0.0f, 1.5f, -1.0f}, {0.0f, 0.72f, 1.0f});
  FrameClock clock;
  clock.Run(service, 40);
  const glm::vec2 centre(540.0f, 960.0f);
  ASSERT_TRUE(service.HitTest(centre));

  service.Simulation().LoseTracking();
  clock.Run(service);
  EXPECT_FALSE(service.HitTest(centre));
  service.Simulation().RegainTracking();
  clock.Run(service);
  EXPECT_TRUE(service.HitTest(centre));

  camera.LookAt({0.0f, 0.4f, 0.6f}, {0.0f, 0.72f, 1.0f});  // under the table top, looking up
  EXPECT_FALSE(service.HitTest(centre));
}

}  // namespace
}  // namespace sim
