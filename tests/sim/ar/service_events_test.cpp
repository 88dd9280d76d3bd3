// App pause and resume, permissions, plane anchors and environment probes.
#include "ar_sim_test_util.h"
#include "sim/ar/sim_arcore_service.h"
#include "sim/ar/sim_arkit_service.h"

#include <gmock/gmock.h>
#include <fmt/format.h>
#include <gtest/gtest.h>

namespace sim {
namespace {

using engine::ar::EnvironmentProbe;
using testing::FrameClock;
using testing::QuickConfig;

// PauseApp and ResumeApp only queue a change; handlers hear of it in the next Run, which is why
// the log still holds just "frame" after two pauses. The three changes made before the last Run
// are all delivered in order, not reduced to the final state, and a frame follows because the app
// ends in the foreground.
TEST(AppPause, DeliveredInsideTickInOrderWithoutRepeats) {
  SimArKitService service(testing::FloorAndTable(), {}, QuickConfig());
  std::vector<std::string> log;
  auto pause = service.OnAppPause([&](bool paused) { log.push_back(paused ? "pause" : "resume"); });
  auto frame = service.OnFrame([&](const engine::ar::ArKitFrame&) { log.push_back("frame"); });
  FrameClock clock;
  clock.Run(service);
  service.Simulation().PauseApp();
  service.Simulation().PauseApp();  // already going to the background: no second event
  EXPECT_THAT(log, ::testing::ElementsAre("frame"));
  clock.Run(service, 2);  // no AR frames while in the background
  service.Simulation().ResumeApp();
  service.Simulation().PauseApp();
  service.Simulation().ResumeApp();
  clock.Run(service);
  EXPECT_THAT(log, ::testing::ElementsAre("frame", "pause", "resume", "pause", "resume", "frame"));
}

// The one call counted is the pause; the resume comes after Disconnect and must not reach the
// handler.
TEST(AppPause, DisconnectedHandlersHearNothing) {
  SimArCoreService service(testing::FloorAndTable(), {}, QuickConfig());
  int calls = 0;
  engine::ar::ArConnection connection = service.OnAppPause([&](bool) { ++calls; });
  FrameClock clock;
  service.Simulation().PauseApp();
  clock.Run(service);
  connection.Disconnect();
  service.Simulation().ResumeApp();
  clock.Run(service);
  EXPECT_EQ(calls, 1);
}

// A request is answered in the next frame, not at once, and the profile decides the answer. The
// camera is the exception: its own profile flag settles it, so a request doesn't grant it even
// where others are granted.
TEST(AndroidPermissions, HeldFromTheProfileAndGrantedOnRequestFromTheNextFrame) {
  constexpr const char* kStorage = "android.permission.WRITE_EXTERNAL_STORAGE";
  ArDeviceProfile profile;
  profile.grantRequestedPermissions = true;
  profile.cameraPermission = false;
  SimArCoreService service(testing::FloorAndTable(), profile, QuickConfig());
  EXPECT_FALSE(service.HasAndroidPermission(kStorage));
  EXPECT_FALSE(service.HasAndroidPermission("android.permission.CAMERA"));
  service.RequestAndroidPermission(kStorage);
  service.RequestAndroidPermission("android.permission.CAMERA");
  EXPECT_FALSE(service.HasAndroidPermission(kStorage)) << "the answer comes later";
  FrameClock clock;
  clock.Run(service);
  EXPECT_TRUE(service.HasAndroidPermission(kStorage));
  EXPECT_FALSE(service.HasAndroidPermission("android.permission.CAMERA")) << "the camera decides the session at start";
  // Requests are recorded in the order made, whether they were granted or not.
  EXPECT_THAT(service.RequestedPermissions(), ::testing::ElementsAre(kStorage, "android.permission.CAMERA"));

  // Granting is left at its default here, which refuses requests, while permissions listed in the
  // profile are held from the start.
  ArDeviceProfile refusing;
  refusing.androidPermissions = {"android.permission.RECORD_AUDIO"};
  SimArCoreService other(testing::FloorAndTable(), refusing, QuickConfig());
  other.RequestAndroidPermission(kStorage);
  clock.Run(other);
  EXPECT_FALSE(other.HasAndroidPermission(kStorage));
  EXPECT_TRUE(other.HasAndroidPermission("android.permission.RECORD_AUDIO"));
}

class PlaneAnchors : public ::testing::Test {
 protected:
  // Anchors need a plane that has been found, so the camera looks down at the floor and 31 frames
  // run first. Frames are 1/30 s apart from time 0, so the last one falls at 1.0 s.
  PlaneAnchors() : service_(testing::FloorAndTable(), {}, QuickConfig()) {
    service_.Simulation().Camera().LookAt({0.0f, 1.5f, -1.0f}, {0.0f, 0.0f, 0.2f});
    FrameClock clock;
    clock.Run(service_, 31);
  }
  SimArCoreService service_;
};

// The first anchor is destroyed and a third made in the same spot. If ids were reused, the stale
// first handle would now read the third anchor's pose. The second anchor must keep its pose
// through all of this.
TEST_F(PlaneAnchors, KeepTheirPoseUntilDestroyedAndIdsAreNotReused) {
  const auto hit = service_.HitTest({540.0f, 960.0f});
  ASSERT_TRUE(hit);
  const auto first = service_.CreateAnchor(hit->plane, hit->pose);
  const auto second = service_.CreateAnchor(hit->plane, {{1.0f, 0.0f, 1.0f}, {}});
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  EXPECT_EQ(service_.AnchorPose(first)->position, hit->pose.position);
  service_.DestroyAnchor(first);
  EXPECT_FALSE(service_.AnchorPose(first));
  const auto third = service_.CreateAnchor(hit->plane, hit->pose);
  EXPECT_NE(third, first);
  EXPECT_FALSE(service_.AnchorPose(first));
  EXPECT_EQ(service_.AnchorPose(second)->position, glm::vec3(1.0f, 0.0f, 1.0f));
  service_.DestroyAnchor(first);  // twice is harmless
  service_.DestroyAnchor({});
}

// Neither a default id nor one that was never handed out, such as 999, may yield an anchor.
TEST_F(PlaneAnchors, NeedAFoundPlane) {
  EXPECT_FALSE(service_.CreateAnchor({}, {}));
  EXPECT_FALSE(service_.CreateAnchor(engine::ar::PlaneId{999}, {}));
  EXPECT_FALSE(service_.AnchorPose({}));
}

class ArKitProbes : public ::testing::Test {
 protected:
  // One factory makes all three handlers, which differ only in the word they log; each also keeps
  // the latest probe in last_ for the tests to inspect.
  ArKitProbes() : service_(MakeRoom(), {}, QuickConfig()) {
    auto record = [this](const char* change) {
      return [this, change](const EnvironmentProbe& p) {
        log_.push_back(fmt::format("{} {}", change, p.identifier));
        last_ = p;
      };
    };
    connections_.push_back(service_.OnEnvironmentProbeAdded(record("added")));
    connections_.push_back(service_.OnEnvironmentProbeUpdated(record("updated")));
    connections_.push_back(service_.OnEnvironmentProbeRemoved(record("removed")));
  }
  // Static because the constructor calls it while service_ is still being initialised.
  static Room MakeRoom() {
    Room room = testing::FloorAndTable();
    RoomProbe probe;
    probe.id = "room";
    probe.pose.position = {0.0f, 1.2f, 0.0f};
    probe.extent = {4.0f, 2.5f, 5.0f};
    probe.faceColors.fill({1.0f, 0.0f, 0.0f});
    probe.faceSize = 4;
    probe.appearSeconds = 0.5f;
    probe.updateSeconds = 1.0f;
    room.probes.push_back(probe);
    return room;
  }

  SimArKitService service_;
  FrameClock clock_;
  // Declared after service_, so the connections are destroyed before the service they belong to.
  std::vector<engine::ar::ArConnection> connections_;
  std::vector<std::string> log_;
  EnvironmentProbe last_;
};

// Fifteen frames end at 14/30 s, just short of the 0.5 s at which the probe appears, and the
// sixteenth lands on it. Thirty more reach 1.5 s, one update interval later.
TEST_F(ArKitProbes, AppearUpdateAndGoWithAReset) {
  clock_.Run(service_, 15);
  EXPECT_TRUE(log_.empty());
  clock_.Run(service_);  // 0.5 s
  ASSERT_THAT(log_, ::testing::ElementsAre("added room#1"));
  EXPECT_EQ(last_.extent, glm::vec3(4.0f, 2.5f, 5.0f));
  EXPECT_FLOAT_EQ(last_.transform[3].y, 1.2f);
  ASSERT_TRUE(last_.cubeMap);
  EXPECT_EQ(last_.cubeMap->faceSize, 4);
  // Pixel (3, 3) is the far corner of a 4 by 4 face, and red 1.0 is stored as the byte 255.
  EXPECT_EQ(last_.cubeMap->faces[5].Pixel(3, 3)[0], 255);
  EXPECT_EQ(last_.cubeMap->faces[5].Pixel(3, 3)[1], 0);
  clock_.Run(service_, 30);  // 1.5 s
  EXPECT_THAT(log_, ::testing::ElementsAre("added room#1", "updated room#1"));
  // The second argument asks for a reset. The next frame removes the old probe before adding it
  // again under a new number, without another 0.5 s wait.
  service_.SetPlaneDetection(engine::ar::PlaneDetection::Horizontal, true);
  clock_.Run(service_);
  EXPECT_THAT(log_, ::testing::ElementsAre("added room#1", "updated room#1", "removed room#1", "added room#2"));
}

}  // namespace
}  // namespace sim
