// Tracking from what the camera does and sees: too fast a motion, a view without features or a
// dark room limit it for a while, with each platform's reason; then it recovers. The reported
// camera pose carries a little noise and slow drift from the seed.
#include "ar_sim_test_util.h"
#include "sim/ar/sim_arcore_service.h"
#include "sim/ar/sim_arkit_service.h"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include <array>
#include <functional>

namespace sim {
namespace {

using engine::ar::ArKitTrackingReason;
using engine::ar::ArKitTrackingState;
using engine::ar::SessionStatus;
using engine::ar::TrackingFailureReason;
using testing::FrameClock;

// A furnished room with one bare wall (no texture: no features) at z = 2.5.
Room Furnished(float light = 1.0f) {
  Room room = testing::FloorAndTable();
  RoomWall bare;
  bare.from = {-2.0f, 2.5f};
  bare.to = {2.0f, 2.5f};
  bare.height = 2.5f;
  bare.textured = false;
  room.walls.push_back(bare);
  room.featureDensity = 120.0f;
  room.lightLevel = light;
  return room;
}

// The simulator's own limits and timings, without noise, and tracking from the first frame.
ArSimConfig RealLimits() {
  ArSimConfig c;
  c.initializeSeconds = 0.0;
  c.poseNoiseMetres = c.poseNoiseDegrees = c.driftMetresPerMinute = 0.0f;
  return c;
}

const glm::vec3 kEye{0.0f, 1.4f, -1.5f};
void LookAtFloor(SimCamera& c, glm::vec3 eye = kEye) { c.LookAt(eye, eye + glm::vec3(0.0f, -1.4f, 1.5f)); }

struct LossCase {
  const char* name;
  float light;                               // the room's light level
  std::function<void(SimCamera&)> cause;     // after a second of normal tracking (none: from the start)
  TrackingFailureReason android;
  ArKitTrackingReason ios;
  std::function<void(SimCamera&)> cure;      // what lets it recover (none: it stays)
};
void PrintTo(const LossCase& c, std::ostream* out) { *out << c.name; }

class TrackingLoss : public ::testing::TestWithParam<LossCase> {};

TEST_P(TrackingLoss, ComesWithThePlatformsReasonAndGoesOnceTheViewIsGoodAgain) {
  const LossCase& c = GetParam();
  SimArCoreService android(Furnished(c.light), {}, RealLimits());
  SimArKitService ios(Furnished(c.light), {}, RealLimits());
  const std::array<ArRoomSimulation*, 2> sims{&android.Simulation(), &ios.Simulation()};
  for (ArRoomSimulation* s : sims) LookAtFloor(s->Camera());
  FrameClock a, b;
  auto run = [&](int frames) {
    a.Run(android, frames);
    b.Run(ios, frames);
  };
  run(30);
  if (c.cause) {
    ASSERT_EQ(android.Status(), SessionStatus::Tracking);
    for (ArRoomSimulation* s : sims) c.cause(s->Camera());
  }
  run(30);
  EXPECT_EQ(android.Status(), SessionStatus::LostTracking);
  EXPECT_EQ(android.TrackingFailure(), c.android);
  EXPECT_EQ(ios.TrackingState(), ArKitTrackingState::Limited);
  EXPECT_EQ(ios.TrackingReason(), c.ios);
  EXPECT_FALSE(android.HitTest({540.0f, 960.0f})) << "no hits while tracking is not normal";
  if (!c.cure) return;
  for (ArRoomSimulation* s : sims) c.cure(s->Camera());
  run(45);  // a calm, well-featured second
  EXPECT_EQ(android.Status(), SessionStatus::Tracking);
  EXPECT_EQ(android.TrackingFailure(), TrackingFailureReason::None);
  EXPECT_EQ(ios.TrackingState(), ArKitTrackingState::Normal);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, TrackingLoss,
    ::testing::Values(
        // A jump of 1 m from one frame to the next: far faster than a phone can be followed.
        LossCase{"teleport", 1.0f, [](SimCamera& cam) { LookAtFloor(cam, kEye + glm::vec3(1.0f, 0.0f, 0.0f)); },
                 TrackingFailureReason::ExcessiveMotion, ArKitTrackingReason::ExcessiveMotion, [](SimCamera&) {}},
        // Facing the bare wall from close by: nothing to track; turned to the floor, plenty.
        LossCase{"bare_wall", 1.0f, [](SimCamera& cam) { cam.LookAt({0.0f, 1.4f, 2.2f}, {0.0f, 1.4f, 3.0f}); },
                 TrackingFailureReason::InsufficientFeatures, ArKitTrackingReason::InsufficientFeatures,
                 [](SimCamera& cam) { cam.LookAt({0.0f, 1.4f, 2.2f}, {0.0f, 0.0f, 1.0f}); }},
        // A dark room: Android names the light, iOS sees no features.
        LossCase{"dark_room", 0.02f, nullptr, TrackingFailureReason::InsufficientLight,
                 ArKitTrackingReason::InsufficientFeatures, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TrackingLimits, AProfileWinsOverTheRoomWhichWinsOverTheDefaults) {
  Room room = Furnished();
  room.tracking.maxSpeed = 0.5f;
  room.tracking.minFeaturePoints = 7;
  ArDeviceProfile profile;
  profile.tracking.maxSpeed = 0.2f;
  SimArCoreService service(room, profile, RealLimits());
  const ArSimConfig& c = service.Simulation().Config();
  EXPECT_FLOAT_EQ(c.maxSpeed, 0.2f);
  EXPECT_EQ(c.minFeaturePoints, 7);
  EXPECT_FLOAT_EQ(c.maxTurnDegreesPerSecond, ArSimConfig{}.maxTurnDegreesPerSecond);
  // A walk at 0.3 m/s is too fast for this phone.
  LookAtFloor(service.Simulation().Camera());
  FrameClock clock;
  clock.Run(service, 10);
  ASSERT_EQ(service.Status(), SessionStatus::Tracking);
  for (int i = 0; i < 10; ++i) {
    LookAtFloor(service.Simulation().Camera(), kEye + glm::vec3(0.01f * static_cast<float>(i + 1), 0.0f, 0.0f));
    clock.Run(service);
  }
  EXPECT_EQ(service.TrackingFailure(), TrackingFailureReason::ExcessiveMotion);
}

TEST(TrackingLimits, AScriptedLossHoldsUntilTheScriptEndsIt) {
  SimArCoreService service(Furnished(), {}, RealLimits());
  LookAtFloor(service.Simulation().Camera());
  FrameClock clock;
  clock.Run(service, 5);
  service.Simulation().LoseTracking(ArKitTrackingReason::ExcessiveMotion);
  clock.Run(service, 90);
  EXPECT_EQ(service.TrackingFailure(), TrackingFailureReason::ExcessiveMotion);
  service.Simulation().RegainTracking();
  clock.Run(service);
  EXPECT_EQ(service.Status(), SessionStatus::Tracking);
}

TEST(ReportedPose, NoisyAndDriftingButTheSameForTheSameSeed) {
  auto run = [](std::uint64_t seed) {
    ArSimConfig c = RealLimits();
    c.seed = seed;
    c.poseNoiseMetres = 0.001f;
    c.poseNoiseDegrees = 0.05f;
    c.driftMetresPerMinute = 0.06f;
    SimArCoreService service(Furnished(), {}, c);
    LookAtFloor(service.Simulation().Camera());
    FrameClock clock;
    std::vector<glm::vec3> offsets;
    for (int i = 0; i < 300; ++i) {
      clock.Run(service);
      offsets.push_back(service.CameraPose().position - kEye);
    }
    return offsets;
  };
  const auto a = run(1), again = run(1), other = run(2);
  EXPECT_EQ(a, again);
  EXPECT_NE(a, other);
  EXPECT_GT(glm::length(a[1] - a[0]), 0.0f) << "noise from frame to frame";
  for (glm::vec3 d : a) EXPECT_LT(glm::length(d), 0.02f);
  // 10 s at 6 cm a minute: about 1 cm of drift, well above the noise.
  EXPECT_NEAR(glm::length(a.back()), 0.01f, 0.003f);
}

}  // namespace
}  // namespace sim
