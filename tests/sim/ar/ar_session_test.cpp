// One session per AR scene, and the camera asked for as it starts.
#include "ar_sim_test_util.h"
#include "sim/ar/sim_arcore_service.h"
#include "sim/ar/sim_arkit_service.h"
#include "sim/device/consent.h"

#include <gtest/gtest.h>

namespace sim {
namespace {

using engine::ar::SessionStatus;
using testing::FloorAndTable;
using testing::FrameClock;
using testing::QuickConfig;

// The tests rely on this pixel being the middle of the camera's screen, whose size they leave at
// its default, so that its ray goes where LookAt aims.
const glm::vec2 kCentre{540.0f, 960.0f};

class ArSessions : public ::testing::Test {
 protected:
  ArSessions() : service_(FloorAndTable(), {}, QuickConfig()) {
    // The centre ray meets the floor and not the table: dropping from 1.5 m to 0 over 1.2 m in z,
    // it passes the table's height of 0.72 m at z = -0.376, well short of the table's near edge at
    // z = 0.6.
    service_.Simulation().Camera().LookAt({0.0f, 1.5f, -1.0f}, {0.0f, 0.0f, 0.2f});
  }
  // Ticks the service directly, because FrameClock would start a session on frame 0 and these
  // tests need frames without one. The count runs on across sessions, so time does not step back
  // when a new one starts.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      service_.Tick(frame_, static_cast<double>(frame_) / 30.0);
      ++frame_;
    }
  }
  SimArCoreService service_;
  std::int64_t frame_ = 0;
};

TEST_F(ArSessions, NothingIsFoundBeforeASessionStarts) {
  Frames(90);
  EXPECT_EQ(service_.Status(), SessionStatus::None);
  EXPECT_EQ(service_.Simulation().Planes().FoundCount(), 0u);
  EXPECT_FALSE(service_.PointCloudUpdatedThisFrame());
  service_.StartSession();
  // Frames 90 to 119 span 29/30 s of the session, just under the second the floor needs; frame 120
  // completes it. The 90 frames ticked before the start count for nothing.
  Frames(30);
  EXPECT_FALSE(service_.HitTest(kCentre)) << "the floor takes its detection time from the session's start";
  Frames(1);
  EXPECT_TRUE(service_.HitTest(kCentre));
}

TEST_F(ArSessions, ASecondVisitStartsWithNoPlanesNoAnchorsAndNewIds) {
  service_.StartSession();
  Frames(31);
  const auto first = service_.HitTest(kCentre);
  ASSERT_TRUE(first);
  const engine::ar::AnchorId anchor = service_.CreateAnchor(first->plane, first->pose);
  ASSERT_TRUE(service_.AnchorPose(anchor));

  service_.StopSession();
  Frames(10);
  EXPECT_EQ(service_.Status(), SessionStatus::None);
  EXPECT_FALSE(service_.HitTest(kCentre));

  service_.StartSession();
  // QuickConfig has no initialising time, so one frame is enough to be tracking but not to find a
  // plane.
  Frames(1);
  EXPECT_EQ(service_.Status(), SessionStatus::Tracking);
  EXPECT_EQ(service_.Simulation().Planes().FoundCount(), 0u);
  EXPECT_FALSE(service_.HitTest(kCentre));
  EXPECT_FALSE(service_.Plane(first->plane)) << "the old session's planes are gone";
  EXPECT_FALSE(service_.AnchorPose(anchor)) << "and so are its anchors";
  Frames(30);
  const auto again = service_.HitTest(kCentre);
  ASSERT_TRUE(again);
  EXPECT_NE(again->plane, first->plane) << "ids are never reused";
  EXPECT_EQ(service_.Simulation().SessionCount(), 2);
}

struct CameraCase {
  const char* name;
  Consent consent;
  bool granted;         // the first session may use the camera
  bool dialog;          // the first session's ask showed a dialog
  bool grantedLater;    // a second session may
};

void PrintTo(const CameraCase& c, std::ostream* out) { *out << c.name; }

class CameraAskedAtStart : public ::testing::TestWithParam<CameraCase> {};

// The answer comes from the phone's standing, which the ask may move on (as the simulator's
// device does); both platforms ask at every session start.
TEST_P(CameraAskedAtStart, OnBothPlatforms) {
  const CameraCase& c = GetParam();
  for (bool ios : {false, true}) {
    // A fresh copy for each platform, since asking may change it: otherwise the Android pass,
    // which comes first, would hand its outcome to the iOS one.
    Consent consent = c.consent;
    int dialogs = 0;
    ArDeviceProfile profile;
    profile.cameraPermission = consent == Consent::Granted;
    // The callback refers to consent and dialogs, so both must outlive the service; declared
    // before it, they are destroyed after it.
    profile.askCamera = [&] {
      const AskResult r = Ask(consent);
      dialogs += r.dialogShown;
      return CameraAnswer{r.answer == Answer::Granted, r.Describe()};
    };
    std::unique_ptr<engine::ar::ArService> service;
    if (ios) service = std::make_unique<SimArKitService>(FloorAndTable(), profile, QuickConfig());
    else service = std::make_unique<SimArCoreService>(FloorAndTable(), profile, QuickConfig());
    // On Android each call also checks that the permission error status and the lack of the
    // permission go together.
    auto granted = [&] {
      if (ios) return static_cast<SimArKitService&>(*service).IsCameraAuthorized();
      auto& core = static_cast<SimArCoreService&>(*service);
      EXPECT_EQ(core.Status() == SessionStatus::ErrorPermissionNotGranted, !core.HasAndroidPermission("android.permission.CAMERA"));
      return core.HasAndroidPermission("android.permission.CAMERA");
    };
    FrameClock clock;
    EXPECT_EQ(dialogs, 0) << "nothing is asked before a session starts";
    clock.Run(*service);
    EXPECT_EQ(granted(), c.granted) << (ios ? "ios" : "android");
    EXPECT_EQ(dialogs, c.dialog ? 1 : 0) << (ios ? "ios" : "android");
    service->StopSession();
    // FrameClock starts a session only at frame 0 and now stands at frame 1, so the second session
    // has to be started by hand.
    service->StartSession();
    clock.Run(*service);
    EXPECT_EQ(granted(), c.grantedLater) << (ios ? "ios" : "android");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CameraAskedAtStart,
    ::testing::Values(CameraCase{"granted", Consent::Granted, true, false, true},
                      CameraCase{"grants_when_asked", Consent::GrantsWhenAsked, true, true, true},
                      CameraCase{"refuses_when_asked", Consent::RefusesWhenAsked, false, true, false},
                      CameraCase{"dismisses_when_asked", Consent::DismissesWhenAsked, false, true, false},
                      CameraCase{"refused", Consent::Denied, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sim
