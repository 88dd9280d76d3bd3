#include "ar_sim_test_util.h"
#include "sim/ar/sim_arcore_service.h"
#include "sim/ar/sim_arkit_service.h"

#include <gtest/gtest.h>

namespace sim {
namespace {

using engine::ar::PlaneDetection;
using engine::ar::PlaneFindingMode;
using testing::FloorAndTable;
using testing::FrameClock;
using testing::QuickConfig;

const glm::vec3 kEye{0.0f, 1.5f, -1.0f};

class PlaneFinding : public ::testing::Test {
 protected:
  PlaneFinding() : service_(FloorAndTable(), {}, QuickConfig()) { LookAtFloor(); }

  void LookAtFloor() { service_.Simulation().Camera().LookAt(kEye, {0.0f, 0.0f, 0.2f}); }
  void LookAtCeiling() { service_.Simulation().Camera().LookAt(kEye, kEye + glm::vec3(0.0f, 1.0f, 0.1f)); }
  bool FloorFound() const { return service_.Simulation().Planes().PlaneOf("floor").has_value(); }

  SimArCoreService service_;
  FrameClock clock_;
};

TEST_F(PlaneFinding, FoundAfterOneSecondInView) {
  clock_.Run(service_, 30);  // frames 0..29: 29/30 s in view
  EXPECT_FALSE(FloorFound());
  EXPECT_FALSE(service_.HitTest({540.0f, 960.0f}));
  clock_.Run(service_);  // frame 30: 1 s
  EXPECT_TRUE(FloorFound());
  EXPECT_TRUE(service_.HitTest({540.0f, 960.0f}));
}

TEST_F(PlaneFinding, OnlyTimeInViewCounts) {
  clock_.Run(service_, 15);  // 14/30 s in view
  LookAtCeiling();
  clock_.Run(service_, 30);
  LookAtFloor();
  clock_.Run(service_, 15);  // frames 45..59: 29/30 s in all
  EXPECT_FALSE(FloorFound());
  clock_.Run(service_);
  EXPECT_TRUE(FloorFound());
}

TEST_F(PlaneFinding, NothingFoundWhileFindingIsOff) {
  service_.SetPlaneFindingMode(PlaneFindingMode::Disabled);
  clock_.Run(service_, 90);
  EXPECT_EQ(service_.Simulation().Planes().FoundCount(), 0u);
  service_.SetPlaneFindingMode(PlaneFindingMode::Horizontal);
  clock_.Run(service_, 29);
  EXPECT_FALSE(FloorFound());
  clock_.Run(service_);
  EXPECT_TRUE(FloorFound());
}

TEST_F(PlaneFinding, FoundPlanesStayWhenFindingStopsOrTheCameraTurnsAway) {
  clock_.Run(service_, 31);
  ASSERT_TRUE(FloorFound());
  service_.SetPlaneFindingMode(PlaneFindingMode::Disabled);
  LookAtCeiling();
  clock_.Run(service_, 60);
  LookAtFloor();
  clock_.Run(service_);
  EXPECT_TRUE(service_.HitTest({540.0f, 960.0f}));
}

TEST_F(PlaneFinding, TimeDoesNotCountWhileTrackingIsLost) {
  clock_.Run(service_, 10);
  service_.Simulation().LoseTracking();
  clock_.Run(service_, 60);
  service_.Simulation().RegainTracking();
  clock_.Run(service_, 20);  // 9/30 s before the loss, 20/30 s after it
  EXPECT_FALSE(FloorFound());
  clock_.Run(service_);
  EXPECT_TRUE(FloorFound());
}

TEST_F(PlaneFinding, APlaneCoveredByANearerOneIsNotSeenThroughIt) {
  // From straight above the table, the view is the table top and the floor around it; only the
  // floor's visible border and centre count. Looking at the middle of the table alone, the floor
  // below is hidden: the sample rays stop at the table, and the floor's centre is out of view.
  Room room;
  room.planes.push_back(testing::RectPlane("floor", 0.0f, {0.0f, 0.0f}, {6.0f, 6.0f}));
  room.planes.push_back(testing::RectPlane("table", 0.72f, {0.0f, 2.0f}, {3.0f, 3.0f}));
  SimArCoreService service(room, {}, QuickConfig());
  service.Simulation().Camera().LookAt({0.0f, 1.2f, 2.0f}, {0.0f, 0.0f, 2.01f});
  clock_.Run(service, 60);
  EXPECT_TRUE(service.Simulation().Planes().PlaneOf("table"));
  EXPECT_FALSE(service.Simulation().Planes().PlaneOf("floor"));
}

TEST(PlaneEstimate, GrowsAsMoreOfTheSurfaceIsSeenButNeverPastIt) {
  // A 2 x 12 m corridor floor: the first estimate is what the camera saw around its start; walking
  // along it, the estimate grows to take in what is seen, and stops at the floor's real end.
  Room room;
  room.planes.push_back(testing::RectPlane("floor", 0.0f, {0.0f, 0.0f}, {2.0f, 12.0f}));
  ArSimConfig config = QuickConfig();
  config.planeSeenMargin = 0.5f;
  config.planeGrowSpeed = 2.0f;
  SimArCoreService service(room, {}, config);
  SimCamera& camera = service.Simulation().Camera();
  camera.LookAt({0.0f, 1.4f, -5.0f}, {0.0f, 0.0f, -4.0f});
  FrameClock clock;
  clock.Run(service, 31);
  const auto first = service.Simulation().Planes().PlaneOf("floor");
  ASSERT_TRUE(first);
  EXPECT_LT(first->extentZ, 6.0f) << "only the near end has been seen";
  for (int i = 0; i < 120; ++i) {
    const float z = -5.0f + 9.0f * static_cast<float>(i) / 120.0f;
    camera.LookAt({0.0f, 1.4f, z}, {0.0f, 0.0f, z + 1.0f});
    clock.Run(service);
  }
  clock.Run(service, 60);
  const auto grown = service.Plane(first->id);
  ASSERT_TRUE(grown);
  EXPECT_GT(grown->extentZ, first->extentZ + 4.0f);
  EXPECT_LE(grown->extentZ, 12.0f + 1e-4f);
  EXPECT_LE(grown->extentX, 2.0f + 1e-4f);
  EXPECT_EQ(service.Simulation().Planes().FoundCount(), 1u) << "seen bit by bit, it stays one plane";
}

class ArKitPlaneReset : public ::testing::Test {
 protected:
  ArKitPlaneReset() : service_(FloorAndTable(), {}, QuickConfig()) {
    service_.Simulation().Camera().LookAt(kEye, {0.0f, 0.0f, 0.2f});
    clock_.Run(service_, 31);
  }
  size_t Found() const { return service_.Simulation().Planes().FoundCount(); }

  SimArKitService service_;
  FrameClock clock_;
};

TEST_F(ArKitPlaneReset, ResetForgetsFoundPlanesAndAddedAnchorsAndFindsThePlanesAnew) {
  ASSERT_GT(Found(), 0u);
  const auto before = service_.HitTest({0.5, 0.5});
  ASSERT_FALSE(before.empty());
  const engine::ar::AnchorId anchor = service_.AddAnchor(before[0].worldTransform, before[0].plane);
  ASSERT_TRUE(service_.AnchorPose(anchor));
  service_.SetPlaneDetection(PlaneDetection::Horizontal, true);
  EXPECT_EQ(Found(), 0u);
  EXPECT_TRUE(service_.HitTest({0.5, 0.5}).empty());
  EXPECT_FALSE(service_.AnchorPose(anchor));
  clock_.Run(service_, 31);
  const auto after = service_.HitTest({0.5, 0.5});
  ASSERT_FALSE(after.empty());
  EXPECT_NE(after[0].plane, before[0].plane) << "a plane found again is a new plane";
}

TEST_F(ArKitPlaneReset, SwitchingOffWithoutResetKeepsThem) {
  const size_t found = Found();
  service_.SetPlaneDetection(PlaneDetection::None, false);
  clock_.Run(service_, 30);
  EXPECT_EQ(Found(), found);
  EXPECT_FALSE(service_.HitTest({0.5, 0.5}).empty());
}

}  // namespace
}  // namespace sim
