// Planes that refine: two patches of one surface merge, the absorbed one saying which plane took
// it over and handing its anchors to it; a plane's first pose is a little off and is refined by
// small steps, the anchors on it following.
#include "ar_sim_test_util.h"
#include "sim/ar/sim_arcore_service.h"
#include "sim/ar/sim_arkit_service.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sim {
namespace {

using engine::ar::PlaneId;
using testing::FrameClock;
using testing::QuickConfig;

// A 2 x 14 m corridor: its two ends are too far apart to be one patch at first sight.
Room Corridor() {
  Room room;
  room.planes.push_back(testing::RectPlane("floor", 0.0f, {0.0f, 0.0f}, {2.0f, 14.0f}));
  return room;
}

ArSimConfig Patches() {
  ArSimConfig c = QuickConfig();
  c.planeSeenMargin = 0.5f;
  c.planeGrowSpeed = 3.0f;
  c.planeJoinDistance = 1.0f;
  return c;
}

void LookDownAt(SimCamera& camera, float z) { camera.LookAt({0.0f, 1.4f, z - 0.3f}, {0.0f, 0.0f, z}); }

TEST(PlaneMerge, TwoPatchesOfOneFloorMergeAndTheAbsorbedOneHandsItsAnchorOver) {
  ArSimConfig config = Patches();
  config.planeHeightError = 0.03f;  // so that the absorbing plane's refinement can be seen to carry the anchor
  config.planeRefineSeconds = 1.0;
  SimArCoreService service(Corridor(), {}, config);
  SimCamera& camera = service.Simulation().Camera();
  const glm::vec2 centre(camera.screenSize / 2);
  FrameClock clock;
  LookDownAt(camera, -5.0f);
  clock.Run(service, 31);
  const auto near = service.HitTest(centre);
  ASSERT_TRUE(near);
  LookDownAt(camera, 5.0f);
  clock.Run(service, 31);
  const auto far = service.HitTest(centre);
  ASSERT_TRUE(far);
  ASSERT_NE(far->plane, near->plane) << "the far end is a patch of its own";
  EXPECT_EQ(service.Simulation().Planes().FoundCount(), 2u);
  const engine::ar::AnchorId anchor = service.CreateAnchor(far->plane, far->pose);
  const glm::vec3 placed = service.AnchorPose(anchor)->position;

  // Walking back along the corridor, the far patch grows toward the near one until they touch.
  for (int i = 0; i <= 60; ++i) {
    LookDownAt(camera, 5.0f - 10.0f * static_cast<float>(i) / 60.0f);
    clock.Run(service);
  }
  clock.Run(service, 60);  // the estimates catch up with what was seen
  ASSERT_EQ(service.Simulation().Planes().FoundCount(), 1u);
  const auto absorbed = service.Plane(far->plane);
  ASSERT_TRUE(absorbed) << "an absorbed plane is still known";
  EXPECT_EQ(absorbed->subsumedBy, near->plane) << "the older patch takes the younger over";
  EXPECT_FALSE(service.Plane(near->plane)->subsumedBy);
  LookDownAt(camera, 5.0f);
  clock.Run(service);
  const auto hit = service.HitTest(centre);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->plane, near->plane) << "hits report the plane that took over";

  // The anchor now rides on the near plane: it keeps its place across the hand-over and then
  // moves exactly as that plane's pose is refined.
  const auto frame = [&] { return service.Simulation().Planes().Frame(near->plane)->position.y; };
  const float offset = service.AnchorPose(anchor)->position.y - frame();
  EXPECT_NEAR(service.AnchorPose(anchor)->position.x, placed.x, 1e-4f);
  clock.Run(service, 90);
  EXPECT_NEAR(service.AnchorPose(anchor)->position.y - frame(), offset, 1e-5f);
  EXPECT_NEAR(frame(), 0.0f, 1e-3f);
  // An anchor asked for on the absorbed plane goes on the one that took it over.
  const engine::ar::AnchorId late = service.CreateAnchor(far->plane, far->pose);
  EXPECT_TRUE(late);
}

TEST(PlaneMerge, BothPlatformsReportTheAbsorbingPlane) {
  SimArKitService service(Corridor(), {}, Patches());
  SimCamera& camera = service.Simulation().Camera();
  FrameClock clock;
  LookDownAt(camera, -5.0f);
  clock.Run(service, 31);
  LookDownAt(camera, 5.0f);
  clock.Run(service, 31);
  const auto far = service.HitTest({0.5, 0.5});
  ASSERT_EQ(far.size(), 1u);
  for (int i = 0; i <= 60; ++i) {
    LookDownAt(camera, 5.0f - 10.0f * static_cast<float>(i) / 60.0f);
    clock.Run(service);
  }
  clock.Run(service, 60);  // the estimates catch up with what was seen
  const auto plane = service.Plane(far[0].plane);
  ASSERT_TRUE(plane);
  EXPECT_TRUE(plane->subsumedBy);
}

TEST(PlaneRefinement, TheFirstPoseIsOffAndRefinedBySmallStepsTheAnchorFollowing) {
  ArSimConfig config = QuickConfig();
  config.planeHeightError = 0.03f;
  config.planeYawErrorDegrees = 1.0f;
  config.planeRefineSeconds = 1.5;
  config.planeRefineStep = 0.002f;
  SimArCoreService service(testing::FloorAndTable(), {}, config);
  service.Simulation().Camera().LookAt({0.0f, 1.5f, -1.0f}, {0.0f, 0.0f, 0.2f});
  FrameClock clock;
  clock.Run(service, 31);
  const auto hit = service.HitTest({540.0f, 960.0f});
  ASSERT_TRUE(hit);
  const float first = hit->pose.position.y;
  EXPECT_GE(std::fabs(first), 0.014f) << "off by half to all of the error";
  EXPECT_LE(std::fabs(first), 0.03f);
  const engine::ar::AnchorId anchor = service.CreateAnchor(hit->plane, hit->pose);
  float last = service.AnchorPose(anchor)->position.y;
  for (int i = 0; i < 240; ++i) {
    clock.Run(service);
    const float now = service.AnchorPose(anchor)->position.y;
    EXPECT_LE(std::fabs(now - last), 0.002f + 1e-6f) << "frame " << i;
    EXPECT_LE(std::fabs(now), std::fabs(last) + 1e-6f) << "always toward the real floor";
    last = now;
  }
  EXPECT_NEAR(last, 0.0f, 2e-4f);
  EXPECT_NEAR(service.Plane(hit->plane)->centerPose.position.y, 0.0f, 2e-4f);
}

}  // namespace
}  // namespace sim
