/*
 * Checks that LitProbes scales a room's probe colours by its light, and builds a single probe from
 * the room's surfaces when it has none.
 */
#include "sim/ar/room_light.h"

#include <gtest/gtest.h>

#include "ar_sim_test_util.h"

namespace sim {
namespace {

// Each channel is face colour times level times light colour: 0.8 * 0.5 * 1.0 = 0.4 for red and
// 0.8 * 0.5 * 0.5 = 0.2 for green.
TEST(RoomLight, LightsTheRoomsProbesByItsLevelAndColour) {
  Room room = testing::FloorAndTable();
  RoomProbe probe;
  probe.id = "room";
  probe.faceColors.fill(glm::vec3(0.8f));
  room.probes.push_back(probe);
  room.lightLevel = 0.5f;
  room.lightColor = {1.0f, 0.5f, 1.0f};
  const auto probes = LitProbes(room);
  ASSERT_EQ(probes.size(), 1u);
  EXPECT_FLOAT_EQ(probes[0].faceColors[0].x, 0.4f);
  EXPECT_FLOAT_EQ(probes[0].faceColors[0].y, 0.2f);
}

TEST(RoomLight, ARoomWithoutProbesGetsOneOfItsOwnSurfaces) {
  Room room = testing::FloorAndTable();
  room.planes[0].color = {0.5f, 0.4f, 0.3f};
  RoomWall wall;
  wall.from = {-2.0f, 2.5f};
  wall.to = {2.0f, 2.5f};
  wall.height = 2.5f;
  wall.color = {0.9f, 0.1f, 0.1f};
  room.walls.push_back(wall);
  // The light colour keeps its default, so the upward face comes out as plain 0.5 grey.
  room.lightLevel = 0.5f;
  const auto probes = LitProbes(room);
  ASSERT_EQ(probes.size(), 1u);
  const RoomProbe& p = probes[0];
  EXPECT_NEAR(p.extent.x, 4.0f, 1e-5f);
  EXPECT_NEAR(p.extent.y, 2.5f, 1e-5f);
  EXPECT_EQ(p.faceColors[3], room.planes[0].color * 0.5f) << "-y: the floor";
  EXPECT_EQ(p.faceColors[4], wall.color * 0.5f) << "+z: the wall ahead";
  EXPECT_EQ(p.faceColors[2], glm::vec3(0.5f)) << "+y: the light itself";
}

}  // namespace
}  // namespace sim
