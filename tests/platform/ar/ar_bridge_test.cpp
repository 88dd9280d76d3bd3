// The AR bridge: the service ticks in the AR phase, anchors and the AR camera follow it right after,
// and its app pause and resume reach every component.
#include "platform/ar/ar_bridge.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/ar/ar_anchor.h"
#include "platform/ar/ar_camera.h"
#include "platform/ar/ar_session.h"
#include "platform/ar/arcore_service.h"
#include "platform/ar/handler_list.h"
#include "platform/render/camera.h"
#include "support/engine_fixture.h"

namespace engine::ar {
namespace {

// A service whose poses the test sets; it records what the scene asks of it.
class FakeArCore final : public ArCoreService {
 public:
  // Queued pause changes go out from inside the tick, after the frame number is recorded, and the
  // queue is then emptied so that each is delivered once. A handler must not add to the queue
  // while it is being walked.
  void Tick(std::int64_t frame, double) override {
    lastTick = frame;
    for (bool paused : pending) pause.Emit(paused);
    pending.clear();
  }
  // The returned connection owns the handler, so whoever asks for it has to keep it for as long as
  // it wants the calls.
  ArConnection OnAppPause(std::function<void(bool)> handler) override {
    return pause.Add(std::move(handler));
  }
  Pose CameraPose() const override { return camera; }
  float CameraVerticalFovDegrees() const override { return fov; }
  void StartSession() override { ++sessionsStarted; }
  void StopSession() override { ++sessionsStopped; }
  SessionStatus Status() const override { return SessionStatus::Tracking; }
  TrackingFailureReason TrackingFailure() const override { return TrackingFailureReason::None; }
  bool HasAndroidPermission(std::string_view) const override { return true; }
  void RequestAndroidPermission(std::string_view) override {}
  void SetPlaneFindingMode(PlaneFindingMode m) override { mode = m; }
  PlaneFindingMode GetPlaneFindingMode() const override { return mode; }
  std::optional<PlaneHit> HitTest(glm::vec2) const override { return std::nullopt; }
  std::optional<TrackedPlane> Plane(PlaneId) const override { return std::nullopt; }
  AnchorId CreateAnchor(PlaneId, const Pose& pose) override {
    const AnchorId id{nextId++};
    anchors[id.value] = pose;
    return id;
  }
  // Image anchors share the ids and the pose map of plane anchors, so a test looks them up in the
  // same way.
  AnchorId CreateImageAnchor(int, const Pose& pose) override { return CreateAnchor({}, pose); }
  // The id is recorded even if no such anchor exists, so releasing an anchor twice shows as a
  // second entry in the list.
  void DestroyAnchor(AnchorId id) override {
    anchors.erase(id.value);
    destroyed.push_back(id.value);
  }
  std::optional<Pose> AnchorPose(AnchorId id) const override {
    auto it = anchors.find(id.value);
    return it == anchors.end() ? std::nullopt : std::optional<Pose>(it->second);
  }
  void GetUpdatedImages(std::vector<AugmentedImage>& out) const override { out.clear(); }
  bool PointCloudUpdatedThisFrame() const override { return false; }
  std::span<const glm::vec3> PointCloudPoints() const override { return {}; }

  int sessionsStarted = 0, sessionsStopped = 0;
  // Starts at -1 so that a service that has not ticked cannot match frame 0.
  std::int64_t lastTick = -1;
  std::vector<bool> pending;
  HandlerList<bool> pause;
  Pose camera;
  float fov = 52.0f;
  PlaneFindingMode mode = PlaneFindingMode::Disabled;
  // Ids count from 1, so the first anchor a test creates is found at anchors[1].
  std::uint32_t nextId = 1;
  std::map<std::uint32_t, Pose> anchors;
  std::vector<std::uint32_t> destroyed;
};

// Records the pause step and, on its first frame, whether the service had ticked that frame.
class Listener final : public Component {
 public:
  FakeArCore* service = nullptr;
  std::vector<bool> pauses;
  bool tickedBeforeFirstFrame = false;

 protected:
  // The two numbers agree only if the service ticked earlier in this same frame. The test has to
  // set the service pointer before that frame runs.
  void OnFirstFrame() override {
    tickedBeforeFirstFrame = service->lastTick == GetEngine().GetTime().FrameCount();
  }
  void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
};

// Installs the bridge over one fake, registered under both service interfaces. That happens before
// any test body creates a component, so components can find the service as soon as they are added.
class ArBridgeTest : public testing_support::EngineTest {
 protected:
  ArBridgeTest() {
    engine->Services().Set<ArService>(&service);
    engine->Services().Set<ArCoreService>(&service);
    ArBridge::Install(*engine, service);
  }
  // Members of this class are destroyed before those of the base. Without the reset the engine
  // would outlive the service its components still use, for instance to release an anchor.
  ~ArBridgeTest() override { engine.reset(); }  // the scene goes before the service

  FakeArCore service;
};

TEST_F(ArBridgeTest, TicksInTheArPhaseAndDeliversPauseAndResumeToComponents) {
  EXPECT_EQ(&ArBridge::Install(*engine, service), ArBridge::Of(*engine)) << "installed once";
  Listener& listener = Create("Listener")->AddComponent<Listener>();
  listener.service = &service;
  Frames(1);
  EXPECT_TRUE(listener.tickedBeforeFirstFrame);
  // Both changes wait for one tick, so they must arrive in a single frame and in this order.
  service.pending = {true, false};
  Frames(1);
  EXPECT_EQ(listener.pauses, (std::vector<bool>{true, false}));
}

TEST_F(ArBridgeTest, AnAnchorFollowsTheServiceAndReleasesItWhenDestroyed) {
  // glm takes w first, so this quaternion is the identity and the child's offset below is not
  // rotated.
  const Pose start{{1, 0, 2}, glm::quat(1, 0, 0, 0)};
  ObjectHandle anchor = ArAnchor::Create(*engine, service.CreateAnchor({}, start));
  ASSERT_TRUE(anchor);
  EXPECT_EQ(anchor->GetTransform().Position(), start.position) << "placed at once";
  ObjectHandle child = Create("World", anchor);
  child->GetTransform().SetLocalPosition({0, 0.5f, 0});

  // Moves the pose behind the anchor's back, as tracking would. After one frame the anchor stands
  // at height 0.1, and the child, 0.5 above it, at 0.6.
  service.anchors[1].position = {1, 0.1f, 2.2f};
  Frames(1);
  EXPECT_EQ(anchor->GetTransform().Position(), glm::vec3(1, 0.1f, 2.2f));
  EXPECT_EQ(child->GetTransform().Position(), glm::vec3(1, 0.6f, 2.2f));

  engine->Destroy(anchor);
  Frames(1);
  EXPECT_EQ(service.destroyed, (std::vector<std::uint32_t>{1}));
  EXPECT_FALSE(ArAnchor::Create(*engine, AnchorId{})) << "nothing could be attached";
}

// The tagged camera is there before the ArCamera is added. No frame runs before the first checks,
// so adding the component must itself copy the pose and the field of view.
TEST_F(ArBridgeTest, TheArCameraPutsTheMainCameraOnTheDevicePose) {
  ObjectHandle camera = Create("Main Camera");
  camera->SetTag("MainCamera");
  Camera& lens = camera->AddComponent<Camera>();
  service.camera = {{0, 1.4f, -1}, QuatFromEuler({30, 0, 0})};
  Create("Rig")->AddComponent<ArCamera>();
  EXPECT_EQ(camera->GetTransform().Position(), service.camera.position) << "followed at creation";
  EXPECT_FLOAT_EQ(lens.fieldOfView, 52.0f);
  service.camera.position = {0.2f, 1.3f, -0.9f};
  Frames(1);
  EXPECT_EQ(camera->GetTransform().Position(), service.camera.position);
  // The angle has gone through a quaternion and back, so it is compared with a tolerance, unlike
  // the copied position.
  EXPECT_NEAR(camera->GetTransform().EulerAngles().x, 30.0f, 1e-3f);
}

// The fake begins with plane finding disabled, so reading Horizontal from it proves that the
// session passed its mode on. This too must happen on adding the component, before a frame runs.
TEST_F(ArBridgeTest, TheSessionStartsWithItsPlaneFindingAndStopsWithItsObject) {
  ObjectHandle rig = Create("Session");
  ArSession& session = rig->AddComponent<ArSession>();
  EXPECT_EQ(session.planeFindingMode, PlaneFindingMode::Horizontal);
  EXPECT_EQ(service.mode, PlaneFindingMode::Horizontal);
  EXPECT_EQ(service.sessionsStarted, 1);
  EXPECT_EQ(service.sessionsStopped, 0);
  engine->Destroy(rig);
  Frames(1);
  EXPECT_EQ(service.sessionsStopped, 1);
}

}  // namespace
}  // namespace engine::ar
