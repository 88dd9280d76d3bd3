// The camera sees only surfaces in view and not hidden: walls hide what is behind them, a table top
// the floor under it, a picture the table under it.
#include "ar_sim_test_util.h"
#include "sim/ar/sim_arcore_service.h"
#include "sim/ar/sim_arkit_service.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace sim {
namespace {

using testing::FrameClock;
using testing::QuickConfig;
using testing::RectPlane;

// Two rooms side by side: "near" (z < 0) and "far" (z > 0), parted by a wall at z = 0 with a
// doorway between x = 1 and x = 2.
Room TwoRooms() {
  Room room;
  room.planes.push_back(RectPlane("near", 0.0f, {0.0f, -2.0f}, {6.0f, 4.0f}));
  room.planes.push_back(RectPlane("far", 0.0f, {0.0f, 2.0f}, {6.0f, 4.0f}));
  RoomWall left, right;
  left.from = {-3.0f, 0.0f};
  left.to = {1.0f, 0.0f};
  right.from = {2.0f, 0.0f};
  right.to = {3.0f, 0.0f};
  left.height = right.height = 2.5f;
  room.walls = {left, right};
  room.featureDensity = 60.0f;
  return room;
}

// Standing in the near room, looking at the wall and the far room's floor behind it.
void LookThroughTheWall(SimCamera& camera) { camera.LookAt({-1.0f, 1.4f, -0.6f}, {-1.0f, 0.0f, 2.0f}); }

TEST(Visibility, APlaneBehindAWallIsNotFoundNorHitAndItsPointsAreNotSeen) {
  SimArCoreService service(TwoRooms(), {}, QuickConfig());
  SimCamera& camera = service.Simulation().Camera();
  // From above the wall's top, the far floor is in sight: found.
  SimArCoreService control(TwoRooms(), {}, QuickConfig());
  control.Simulation().Camera().LookAt({-1.0f, 3.5f, -0.6f}, {-1.0f, 0.0f, 2.0f});
  FrameClock c;
  c.Run(control, 60);
  ASSERT_TRUE(control.Simulation().Planes().PlaneOf("far")) << "the room is set up so that the far floor can be seen";

  LookThroughTheWall(camera);
  FrameClock clock;
  clock.Run(service, 90);
  EXPECT_FALSE(service.Simulation().Planes().PlaneOf("far"));
  const auto cloud = service.PointCloudPoints();
  ASSERT_FALSE(cloud.empty()) << "the wall itself carries points";
  EXPECT_TRUE(std::none_of(cloud.begin(), cloud.end(), [](glm::vec3 p) { return p.z > 0.01f; }))
      << "no point of the far room shows through the wall";
}

TEST(Visibility, HitTestsStopAtAWallOnBothPlatforms) {
  ArSimConfig config = QuickConfig();
  SimArCoreService android(TwoRooms(), {}, config);
  SimArKitService ios(TwoRooms(), {}, config);
  // Found through the doorway ...
  for (ArRoomSimulation* sim : {&android.Simulation(), &ios.Simulation()})
    sim->Camera().LookAt({1.5f, 1.4f, -1.0f}, {1.5f, 0.0f, 1.5f});
  FrameClock a, b;
  a.Run(android, 60);
  b.Run(ios, 60);
  ASSERT_TRUE(android.Simulation().Planes().PlaneOf("far"));
  ASSERT_TRUE(ios.Simulation().Planes().PlaneOf("far"));
  // ... then looked at through the wall beside it: the ray meets the wall first.
  for (ArRoomSimulation* sim : {&android.Simulation(), &ios.Simulation()}) LookThroughTheWall(sim->Camera());
  a.Run(android);
  b.Run(ios);
  const glm::vec2 centre(android.Simulation().Camera().screenSize / 2);
  EXPECT_FALSE(android.HitTest(centre));
  const auto hits = ios.HitTest({0.5, 0.5});
  const auto far = ios.Simulation().Planes().PlaneOf("far");
  EXPECT_TRUE(std::none_of(hits.begin(), hits.end(), [&](const auto& h) { return h.plane == far->id; }));
}

TEST(Visibility, ATableHidesTheFloorUnderItAndAPictureTheTableUnderIt) {
  Room room;
  room.planes.push_back(RectPlane("floor", 0.0f, {0.0f, 0.0f}, {4.0f, 4.0f}));
  room.planes.push_back(RectPlane("table", 0.72f, {0.0f, 0.0f}, {1.2f, 1.2f}));
  room.planes[0].featureDensity = 400.0f;
  room.planes[1].featureDensity = 4000.0f;
  RoomPicture picture = testing::Picture(0, "marker", {0.0f, 0.721f, 0.0f});
  picture.width = 0.4f;
  picture.height = 0.3f;
  room.pictures.push_back(picture);
  SimArCoreService service(room, {}, QuickConfig());
  const glm::vec3 eye{0.0f, 1.6f, 0.0f};
  service.Simulation().Camera().LookAt(eye, {0.0f, 0.0f, 0.01f});
  FrameClock clock;
  clock.Run(service);
  const auto cloud = service.PointCloudPoints();
  ASSERT_GT(cloud.size(), 100u);
  size_t underTable = 0, underPicture = 0, onTable = 0;
  for (glm::vec3 p : cloud) {
    // Where the way from the eye crosses the table's height.
    const glm::vec3 atTable = eye + (p - eye) * ((0.72f - eye.y) / (p.y - eye.y));
    const bool behindTable = std::fabs(atTable.x) < 0.59f && std::fabs(atTable.z) < 0.59f;
    if (p.y < 0.1f && behindTable) ++underTable;
    if (p.y > 0.7f) {
      ++onTable;
      if (std::fabs(p.x) < 0.19f && std::fabs(p.z) < 0.14f) ++underPicture;
    }
  }
  EXPECT_EQ(underTable, 0u);
  EXPECT_EQ(underPicture, 0u);
  EXPECT_GT(onTable, 100u) << "the rest of the table top is seen";
}

}  // namespace
}  // namespace sim
