/*
 * Checks how the simulated ARCore and ARKit services report session state, given a device profile,
 * an initialisation time and scripted loss, regain, pause and resume. A FrameClock moves a service
 * on frame by frame, and on Android a change shows only once the next frame has run. Android is
 * read by polling Status(), while ARKit is mostly observed through an OnFrame callback, which has
 * to be connected before the first Run or the early frames go uncounted. The 0.5 s initialisation
 * spans 15 frames, and the frame counts in the tests follow from that.
 */
#include "ar_sim_test_util.h"
#include "sim/ar/sim_arcore_service.h"
#include "sim/ar/sim_arkit_service.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace sim {
namespace {

using engine::ar::ArKitTrackingReason;
using engine::ar::ArKitTrackingState;
using engine::ar::SessionStatus;
using testing::FrameClock;

struct ProfileCase {
  const char* name;
  ArAvailability availability;
  bool camera;
  SessionStatus android;          // from the first frame on
  SessionStatus androidSettled;   // after the initialisation time
  bool arKitFrames;
};

// googletest finds this overload by argument-dependent lookup, so a failing case prints its name
// rather than the raw bytes of the struct.
void PrintTo(const ProfileCase& c, std::ostream* out) { *out << c.name; }

class SessionFromProfile : public ::testing::TestWithParam<ProfileCase> {
 protected:
  // Copies just the two fields a case varies; the rest of the profile keeps its defaults, so both
  // platforms start from the same device.
  ArDeviceProfile Profile() const {
    ArDeviceProfile p;
    p.availability = GetParam().availability;
    p.cameraPermission = GetParam().camera;
    return p;
  }
};

TEST_P(SessionFromProfile, AndroidStatusAndArKitFrames) {
  const ProfileCase& c = GetParam();
  ArSimConfig config;
  config.initializeSeconds = 0.5;
  SimArCoreService android(testing::FloorAndTable(), Profile(), config);
  SimArKitService ios(testing::FloorAndTable(), Profile(), config);
  int frames = 0;
  auto connection = ios.OnFrame([&](const engine::ar::ArKitFrame&) { ++frames; });

  // Before any frame has run the status is None even for a broken profile: errors too are first
  // reported by a frame.
  EXPECT_EQ(android.Status(), SessionStatus::None);
  FrameClock a, b;
  a.Run(android);
  b.Run(ios);
  EXPECT_EQ(android.Status(), c.android);
  // With the single frame above this makes 16: 15 frames use up the 0.5 s and the 16th is the
  // first one past it.
  a.Run(android, 15);
  b.Run(ios, 15);
  EXPECT_EQ(android.Status(), c.androidSettled);
  // An Android error and a running ARKit session exclude each other for the same profile, so one
  // flag in the table drives both platforms' expectations.
  EXPECT_EQ(engine::ar::IsErrorStatus(android.Status()), !c.arKitFrames);
  EXPECT_EQ(frames, c.arKitFrames ? 16 : 0);
  EXPECT_EQ(ios.IsCameraAuthorized(), c.camera);
  EXPECT_EQ(ios.TrackingState(), c.arKitFrames ? ArKitTrackingState::Normal : ArKitTrackingState::NotAvailable);
}

// The last row breaks two things at once, availability and camera; expecting FatalError there pins
// that availability is judged before the permission.
INSTANTIATE_TEST_SUITE_P(
    Profiles, SessionFromProfile,
    ::testing::Values(
        ProfileCase{"Supported", ArAvailability::Supported, true, SessionStatus::Initializing, SessionStatus::Tracking, true},
        ProfileCase{"FatalError", ArAvailability::FatalError, true, SessionStatus::FatalError, SessionStatus::FatalError, false},
        ProfileCase{"NoPackage", ArAvailability::PackageNotAvailable, true, SessionStatus::ErrorPackageNotAvailable,
                    SessionStatus::ErrorPackageNotAvailable, false},
        ProfileCase{"Unsupported", ArAvailability::ConfigurationNotSupported, true,
                    SessionStatus::ErrorConfigurationNotSupported, SessionStatus::ErrorConfigurationNotSupported, false},
        ProfileCase{"CameraRefused", ArAvailability::Supported, false, SessionStatus::ErrorPermissionNotGranted,
                    SessionStatus::ErrorPermissionNotGranted, false},
        ProfileCase{"UnsupportedWinsOverCameraRefused", ArAvailability::FatalError, false, SessionStatus::FatalError,
                    SessionStatus::FatalError, false}),
    [](const ::testing::TestParamInfo<ProfileCase>& info) { return std::string(info.param.name); });

// Casts raw numbers to test the edges of the range: 200 and 299 count as errors, 300 does not,
// whether or not an enumerator has that value.
TEST(SessionStatusValues, ErrorGroupIsEveryValueFrom200To299) {
  EXPECT_EQ(static_cast<int>(SessionStatus::Tracking), 100);
  EXPECT_EQ(static_cast<int>(SessionStatus::LostTracking), 101);
  EXPECT_EQ(static_cast<int>(SessionStatus::ErrorPermissionNotGranted), 202);
  EXPECT_FALSE(engine::ar::IsErrorStatus(SessionStatus::NotTracking));
  EXPECT_TRUE(engine::ar::IsErrorStatus(static_cast<SessionStatus>(200)));
  EXPECT_TRUE(engine::ar::IsErrorStatus(static_cast<SessionStatus>(299)));
  EXPECT_FALSE(engine::ar::IsErrorStatus(static_cast<SessionStatus>(300)));
}

TEST(AndroidSessionEvents, LostRegainedPausedResumed) {
  SimArCoreService service(testing::FloorAndTable(), {}, testing::QuickConfig());
  FrameClock clock;
  std::vector<SessionStatus> seen;
  // Runs one frame and records the status after it, so each entry of `seen` stands for exactly one
  // frame.
  auto step = [&] {
    clock.Run(service);
    seen.push_back(service.Status());
  };
  step();
  service.Simulation().LoseTracking();
  EXPECT_EQ(service.Status(), SessionStatus::Tracking) << "events wait for the next frame";
  step();
  // A second frame with no new event shows that the loss persists until it is ended.
  step();
  service.Simulation().RegainTracking();
  step();
  service.Simulation().PauseApp();
  step();
  service.Simulation().ResumeApp();
  step();
  // A paused app reports NotTracking, distinct from the LostTracking of a session that still runs.
  EXPECT_THAT(seen, ::testing::ElementsAre(SessionStatus::Tracking, SessionStatus::LostTracking, SessionStatus::LostTracking,
                                           SessionStatus::Tracking, SessionStatus::NotTracking, SessionStatus::Tracking));
}

struct ArKitLoss {
  const char* name;
  ArKitTrackingReason reason;
  ArKitTrackingState state;
};

void PrintTo(const ArKitLoss& c, std::ostream* out) { *out << c.name; }

class ArKitTracking : public ::testing::TestWithParam<ArKitLoss> {};

TEST_P(ArKitTracking, FramesCarryStateAndReason) {
  ArSimConfig config;
  config.initializeSeconds = 0.5;
  SimArKitService service(testing::FloorAndTable(), {}, config);
  std::vector<std::pair<ArKitTrackingState, ArKitTrackingReason>> frames;
  auto connection = service.OnFrame([&](const engine::ar::ArKitFrame& f) { frames.emplace_back(f.trackingState, f.trackingReason); });
  FrameClock clock;
  // Frames 0 to 14 are the 15 initialising ones and frame 15 is the first normal one, so the loss
  // below lands in frame 16 and the recovery in frame 17.
  clock.Run(service, 16);  // 0.5 s of initialising, then normal
  service.Simulation().LoseTracking(GetParam().reason);
  clock.Run(service);
  service.Simulation().RegainTracking();
  clock.Run(service);
  // Has to stop the test on a mismatch, since the checks below index up to frames[17].
  ASSERT_EQ(frames.size(), 18u);
  EXPECT_EQ(frames[0], std::make_pair(ArKitTrackingState::Limited, ArKitTrackingReason::Initializing));
  EXPECT_EQ(frames[14], std::make_pair(ArKitTrackingState::Limited, ArKitTrackingReason::Initializing));
  EXPECT_EQ(frames[15], std::make_pair(ArKitTrackingState::Normal, ArKitTrackingReason::None));
  EXPECT_EQ(frames[16], std::make_pair(GetParam().state, GetParam().reason));
  EXPECT_EQ(frames[17], std::make_pair(ArKitTrackingState::Normal, ArKitTrackingReason::None));
}

// The three named reasons only limit tracking; a loss with reason None is the one that makes it
// NotAvailable.
INSTANTIATE_TEST_SUITE_P(
    Losses, ArKitTracking,
    ::testing::Values(ArKitLoss{"ExcessiveMotion", ArKitTrackingReason::ExcessiveMotion, ArKitTrackingState::Limited},
                      ArKitLoss{"InsufficientFeatures", ArKitTrackingReason::InsufficientFeatures, ArKitTrackingState::Limited},
                      ArKitLoss{"Relocalizing", ArKitTrackingReason::Relocalizing, ArKitTrackingState::Limited},
                      ArKitLoss{"NoReasonIsNotAvailable", ArKitTrackingReason::None, ArKitTrackingState::NotAvailable}),
    [](const ::testing::TestParamInfo<ArKitLoss>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sim
