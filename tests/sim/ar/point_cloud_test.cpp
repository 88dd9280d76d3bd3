/*
 * Checks the feature points that the simulated ARCore and ARKit services report. The service tests
 * share one walled room and one viewpoint: they aim the camera, run a frame through a FrameClock,
 * and only then read the cloud, since it is gathered while the frame runs. The last suite goes
 * round the services and compares FeaturePointField::Collect with a slow point-by-point test on
 * the shipped room files.
 */
#include "ar_sim_test_util.h"
#include "sim/ar/feature_point_field.h"
#include "sim/ar/room_loader.h"
#include "sim/ar/sim_arcore_service.h"
#include "sim/ar/sim_arkit_service.h"

#include <fmt/format.h>
#include <glm/trigonometric.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace sim {
namespace {

using testing::FrameClock;
using testing::QuickConfig;

// The wall's two-number ends are x and z, so this wall stands across z = 2.5 from x = -2 to 2.
// PointsLieOnSurfacesInsideTheView relies on these numbers to tell wall points from the others.
Room WalledRoom() {
  Room room = testing::FloorAndTable();
  RoomWall wall;
  wall.from = {-2.0f, 2.5f};
  wall.to = {2.0f, 2.5f};
  wall.height = 2.5f;
  room.walls.push_back(wall);
  room.featureDensity = 80.0f;
  return room;
}

// The fixed default seed makes runs repeatable; only the seed test passes another one.
ArSimConfig Config(int every, std::uint64_t seed = 7) {
  ArSimConfig c = QuickConfig();
  c.pointCloudEveryFrames = every;
  c.seed = seed;
  return c;
}

// The eye is behind the table, looking forward along +z and down, so floor, table and wall are all
// in view.
void LookIntoRoom(ArRoomSimulation& sim) { sim.Camera().LookAt({0.0f, 1.4f, -1.5f}, {0.0f, 0.5f, 1.5f}); }

// Copies the points out in index order, so comparing two clouds also compares their order.
std::vector<glm::vec3> Cloud(const engine::ar::ArCoreService& s) {
  std::vector<glm::vec3> points;
  for (int i = 0; i < s.PointCloudCount(); ++i) points.push_back(s.PointCloudPoint(i));
  return points;
}

class Cadence : public ::testing::TestWithParam<int> {};

// Counting starts with an update on frame 0: with every = 3, frames 0, 3, 6 and 9 of the twelve
// carry a cloud. Both services must keep the same beat, though one is polled and the other reports
// through its frame callback.
TEST_P(Cadence, AndroidAndArKitUpdateEveryNthFrame) {
  const int every = GetParam();
  SimArCoreService android(WalledRoom(), {}, Config(every));
  SimArKitService ios(WalledRoom(), {}, Config(every));
  LookIntoRoom(android.Simulation());
  LookIntoRoom(ios.Simulation());
  std::vector<bool> arKitClouds;
  auto connection = ios.OnFrame([&](const engine::ar::ArKitFrame& f) {
    arKitClouds.push_back(f.hasPointCloud);
    // The flag and the data must agree, so a frame without an update carries no leftover points.
    EXPECT_EQ(f.hasPointCloud, !f.pointCloud.empty());
  });
  FrameClock a, b;
  for (int frame = 0; frame < 12; ++frame) {
    a.Run(android);
    b.Run(ios);
    const bool expected = frame % every == 0;
    EXPECT_EQ(android.PointCloudUpdatedThisFrame(), expected) << "frame " << frame;
    EXPECT_EQ(arKitClouds.back(), expected) << "frame " << frame;
    EXPECT_GT(android.PointCloudCount(), 100) << "the last cloud stays readable between updates";
  }
}

INSTANTIATE_TEST_SUITE_P(EveryN, Cadence, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& info) { return fmt::format("Every{}", info.param); });

// Seeds 7, 7 and 8 are run under identical conditions, so the seed is the only thing that can make
// the third cloud differ.
TEST(PointCloud, SameSeedSamePointsOtherSeedOthers) {
  SimArCoreService first(WalledRoom(), {}, Config(2, 7));
  SimArCoreService again(WalledRoom(), {}, Config(2, 7));
  SimArCoreService other(WalledRoom(), {}, Config(2, 8));
  for (SimArCoreService* s : {&first, &again, &other}) {
    LookIntoRoom(s->Simulation());
    FrameClock clock;
    clock.Run(*s);
  }
  EXPECT_EQ(Cloud(first), Cloud(again));
  EXPECT_NE(Cloud(first), Cloud(other));
}

TEST(PointCloud, PointsLieOnSurfacesInsideTheView) {
  SimArCoreService service(WalledRoom(), {}, Config(1));
  ArRoomSimulation& sim = service.Simulation();
  LookIntoRoom(sim);
  FrameClock clock;
  clock.Run(service);
  const auto cloud = Cloud(service);
  ASSERT_GT(cloud.size(), 100u);
  // One centimetre wider at both ends than the gathering range of 0.05 to featureViewDistance, so
  // a point right on a limit doesn't fail through rounding.
  const Frustum view = sim.Camera().MakeFrustum(0.04f, sim.Config().featureViewDistance + 0.01f);
  size_t onFloor = 0, onTable = 0, onWall = 0;
  for (glm::vec3 p : cloud) {
    EXPECT_TRUE(view.Contains(p));
    if (p.y == 0.0f) {
      ++onFloor;
    } else if (std::abs(p.y - 0.72f) < 1e-6f && std::abs(p.x) <= 0.6f && std::abs(p.z - 1.0f) <= 0.4f) {
      ++onTable;
    } else if (std::abs(p.z - 2.5f) < 1e-5f) {
      ++onWall;
    } else {
      ADD_FAILURE() << "point off every surface: " << p.x << " " << p.y << " " << p.z;
    }
  }
  EXPECT_GT(onFloor, 0u);
  EXPECT_GT(onTable, 0u);
  EXPECT_GT(onWall, 0u);

  // Turning around, the same wall spot gives the same points: they belong to the room.
  sim.Camera().LookAt({0.0f, 1.4f, -1.5f}, {0.0f, 1.4f, -3.0f});
  // The interval is 1, so this single frame is enough to replace the old cloud with an empty one.
  clock.Run(service);
  EXPECT_EQ(service.PointCloudCount(), 0) << "nothing behind the camera but empty space";
  LookIntoRoom(sim);
  clock.Run(service);
  EXPECT_EQ(Cloud(service), cloud);
}

// This view gives over 100 points without the cap, so exactly 50 shows the cap at work. Valid
// indices are then 0 to 49, which makes 50 the first one past the end.
TEST(PointCloud, CappedAtTheConfiguredCount) {
  ArSimConfig config = Config(1);
  config.maxFeaturePoints = 50;
  SimArCoreService service(WalledRoom(), {}, config);
  LookIntoRoom(service.Simulation());
  FrameClock clock;
  clock.Run(service);
  EXPECT_EQ(service.PointCloudCount(), 50);
  EXPECT_EQ(service.PointCloudPoint(50), glm::vec3(0.0f)) << "past the end reads as the origin";
  EXPECT_EQ(service.PointCloudPoint(-1), glm::vec3(0.0f));
}

// With an interval of 1 every frame would normally update, so a false flag can only come from the
// lost tracking or the pause. Tracking is regained before the pause, which leaves the pause as the
// sole cause in the second check.
TEST(PointCloud, NoUpdatesWhileTrackingIsLostOrTheAppIsPaused) {
  SimArCoreService service(WalledRoom(), {}, Config(1));
  LookIntoRoom(service.Simulation());
  FrameClock clock;
  service.Simulation().LoseTracking();
  clock.Run(service, 3);
  EXPECT_FALSE(service.PointCloudUpdatedThisFrame());
  service.Simulation().RegainTracking();
  service.Simulation().PauseApp();
  clock.Run(service, 3);
  EXPECT_FALSE(service.PointCloudUpdatedThisFrame());
  service.Simulation().ResumeApp();
  clock.Run(service);
  EXPECT_TRUE(service.PointCloudUpdatedThisFrame());
}

// Gathering decides whole blocks and cells of points at once where it can; the cloud must still be
// exactly the points that pass the test one by one (in view, and no surface in the way), in
// storage order. Cameras all over the shipped rooms, high and low (below the table top too, where
// the ways to the wall above it graze the table), looking every way.
class WholeCloud : public ::testing::TestWithParam<const char*> {};

TEST_P(WholeCloud, IsEveryPointInViewAndInSight) {
  const RoomLoadResult loaded = LoadRoomFile(std::filesystem::path(VELKIN_TEST_CONTENT) / "rooms" / GetParam());
  ASSERT_TRUE(loaded.ok());
  const Room& room = *loaded.room;
  ArSimConfig config;
  // High enough that the cap doesn't cut the list, which would make the comparison with every
  // visible point meaningless.
  config.maxFeaturePoints = 1'000'000;
  const RoomOccluders occluders(room);
  const FeaturePointField field(room, config, &occluders);
  std::vector<glm::vec3> out, expected;
  SimCamera camera;
  for (int i = 0; i < 150; ++i) {
    const float a = static_cast<float>(i) * 0.37f, b = static_cast<float>(i) * 0.11f;
    // The eye's height swings between 0.2 and 1.7 m, which takes it both below and above a table
    // top of 0.72 m.
    const glm::vec3 eye(1.3f * std::sin(a * 0.7f), 0.2f + 1.5f * (0.5f + 0.5f * std::sin(b * 1.3f)),
                        1.3f * std::cos(a * 0.5f));
    camera.LookAt(eye, {2.0f * std::sin(a * 1.9f), 1.2f * std::sin(a * 0.3f), 2.0f * std::cos(a * 1.1f + b)});
    // The buffer is reused from camera to camera, so it is cut to the returned count before it is
    // compared.
    out.resize(field.Collect(camera, out, &occluders));
    // The view test as the gathering does it, in camera space scaled to |x|, |y| <= z.
    const float ty = std::tan(glm::radians(camera.verticalFovDegrees) * 0.5f), tx = ty * camera.Aspect();
    // Dividing by the half-angle tangents puts the view's edges at |x| = z and |y| = z. With a 60
    // degree vertical field ty is about 0.577, so at z = 2 a point 1.0 up gives y = 1.73 and is
    // in, while 1.2 up gives 2.08 and is out.
    const glm::vec3 forward = camera.Forward(), right = camera.Right() / tx, up = camera.Up() / ty;
    expected.clear();
    for (glm::vec3 p : field.Points()) {
      const glm::vec3 d = p - eye;
      const float z = d.x * forward.x + d.y * forward.y + d.z * forward.z;
      const float x = d.x * right.x + d.y * right.y + d.z * right.z;
      const float y = d.x * up.x + d.y * up.y + d.z * up.z;
      std::uint32_t seen = z >= 0.05f && z <= config.featureViewDistance && std::fabs(x) <= z && std::fabs(y) <= z;
      // Hide works on arrays; here it gets one point and a one-entry mask, and each occluder in
      // turn may clear it.
      for (size_t s = 0; s < occluders.Count(); ++s) occluders.Hide(s, eye, &p.x, &p.y, &p.z, &seen, 1);
      if (seen) expected.push_back(p);
    }
    ASSERT_EQ(out, expected) << "camera " << i << " at " << eye.x << " " << eye.y << " " << eye.z;
  }
}

INSTANTIATE_TEST_SUITE_P(ShippedRooms, WholeCloud, ::testing::Values("living_room.json", "marker_room.json"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           // Test names can't hold a dot, so "living_room.json" becomes
                           // "living_room".
                           return std::string(info.param).substr(0, std::string(info.param).find('.'));
                         });

}  // namespace
}  // namespace sim
