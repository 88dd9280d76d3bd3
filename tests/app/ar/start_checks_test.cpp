// The AR session controller's start-up checks: the popups of an unsupported device and of a refused
// camera, the storage-permission request, and the wake-up tap watch.
#include <gtest/gtest.h>

#include "ar/ar_core_manager.h"
#include "ar/ar_kit_manager.h"
#include "ar_scene_fixture.h"
#include "core/sorvia_state_manager.h"
#include "native/native_util_ios.h"
#include "other_areas.h"
#include "platform/device/device.h"
#include "platform/physics/physics.h"
#include "platform/physics/sphere_collider.h"
#include "platform/render/camera.h"
#include "sim/ar/sim_arcore_service.h"
#include "sim/input/scripted_input.h"

namespace {

using engine::RuntimePlatform;
using Ravo::manager::ARKitManager;
using Ravo::manager::SORVIA_STATE;

constexpr const char* kUnsupportedLine = "非対応端末の可能性が高い";
constexpr const char* kCameraLine = "カメラ権限なし！";

class StartChecks : public ar_test::ArSceneTest {
 protected:
  // A stand-in for the story window's canvas, which failure popups hide.
  engine::ObjectHandle AddMessageCanvas() {
    engine::ObjectHandle canvas = engine().CreateObject("MessageCanvasStandIn");
    canvas->SetTag("MessageCanvas");
    return canvas;
  }
  int LineIndex(std::string_view line) const {
    for (size_t i = 0; i < log.lines.size(); ++i)
      if (log.lines[i] == line) return static_cast<int>(i);
    return -1;
  }
  bool QuitRequested() const { return engine::Device::Current()->application->QuitRequested(); }
};

TEST_F(StartChecks, RefusedCameraOnAndroidOpensBothPopupsAndTheTopOneLeadsToTheTitle) {
  RefuseCamera();
  StartAr("AR", RuntimePlatform::Android);
  engine::ObjectHandle canvas = AddMessageCanvas();
  // The controller's first frame makes the rig, whose session starts; the next frame's status is
  // the error. Both watches fire in that frame, the unsupported-device one first.
  Frames(1);
  EXPECT_EQ(log.Count(kUnsupportedLine), 0) << "no status before the session has started";
  Frames(1);
  ASSERT_EQ(log.Count(kUnsupportedLine), 1);
  ASSERT_EQ(log.Count(kCameraLine), 1);
  EXPECT_LT(LineIndex(kUnsupportedLine), LineIndex(kCameraLine));
  EXPECT_FALSE(canvas->ActiveSelf());
  Frames(30);
  EXPECT_EQ(log.Count(kUnsupportedLine), 1) << "each watch fires once";
  EXPECT_EQ(log.Count(kCameraLine), 1);

  std::vector<Ravo::popup::ErrorPopup*> popups = ar_test::OpenErrorPopups();
  ASSERT_EQ(popups.size(), 2u);
  EXPECT_TRUE(ar_test::SaysNotSupported(*popups.front()));
  EXPECT_FALSE(ar_test::SaysNotSupported(*popups.back())) << "the camera popup is the one on top";
  if (!ar_test::kRealPopups<>) GTEST_SKIP() << "closing needs the real popup base";
  ar_test::ClosePopup(*popups.back());
  EXPECT_TRUE(RunUntil([&] { return engine().ActiveSceneName() == "Title"; }, 120));
  EXPECT_FALSE(QuitRequested());
}

class UnsupportedDevice : public StartChecks, public ::testing::WithParamInterface<sim::ArAvailability> {};

TEST_P(UnsupportedDevice, OpensOnlyTheUnsupportedPopupWhichQuits) {
  options.ar.availability = GetParam();
  StartAr("AR", RuntimePlatform::Android);
  Frames(5);
  EXPECT_EQ(log.Count(kUnsupportedLine), 1);
  EXPECT_EQ(log.Count(kCameraLine), 0);

  std::vector<Ravo::popup::ErrorPopup*> popups = ar_test::OpenErrorPopups();
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_TRUE(ar_test::SaysNotSupported(*popups.front()));
  if (!ar_test::kRealPopups<>) GTEST_SKIP() << "closing needs the real popup base";
  ar_test::ClosePopup(*popups.front());
  EXPECT_TRUE(RunUntil([&] { return QuitRequested(); }, 30));
}

INSTANTIATE_TEST_SUITE_P(Statuses, UnsupportedDevice,
                         ::testing::Values(sim::ArAvailability::FatalError,
                                           sim::ArAvailability::PackageNotAvailable,
                                           sim::ArAvailability::ConfigurationNotSupported),
                         [](const auto& info) {
                           switch (info.param) {
                             case sim::ArAvailability::FatalError:
                               return std::string("Status200");
                             case sim::ArAvailability::PackageNotAvailable:
                               return std::string("Status201");
                             default:
                               return std::string("Status203");
                           }
                         });

TEST_F(StartChecks, RefusedCameraOnIosWaitsForTheFortyFirstFrameAndDropsTheCameraImage) {
  RefuseCamera();
  StartAr("AR", RuntimePlatform::Ios);
  engine::ObjectHandle canvas = AddMessageCanvas();
  // Frames are counted from the set-up frame itself (the controller's first frame): the 40 after it
  // pass without a popup, the 41st opens it.
  ASSERT_TRUE(RunUntil([] { return ARKitManager::Slot() && ARKitManager::Slot()->Started(); }, 5));
  Frames(40);
  EXPECT_FALSE(log.Contains("Camera permission"));
  EXPECT_TRUE(ar_test::OpenErrorPopups().empty());
  EXPECT_TRUE(canvas->ActiveSelf());
  ASSERT_NE(engine::Camera::Main(), nullptr);
  EXPECT_EQ(engine::Camera::Main()->clearMode, engine::CameraClear::CameraImage);
  Frames(1);
  EXPECT_EQ(log.Count("Camera permission"), 1);
  EXPECT_FALSE(canvas->ActiveSelf());
  EXPECT_EQ(engine::Camera::Main()->clearMode, engine::CameraClear::SolidColor);
  Frames(40);
  EXPECT_EQ(log.Count("Camera permission"), 1);
  EXPECT_EQ(ar_test::OpenErrorPopups().size(), 1u);
}

TEST_F(StartChecks, StoragePermissionIsAskedForOnlyWhenNotHeld) {
  const std::string storage(Ravo::manager::ARCoreManager::kStoragePermission);
  for (bool held : {false, true}) {
    SCOPED_TRACE(held ? "held" : "not held");
    host.reset();
    log.Clear();
    options.ar.androidPermissions = held ? std::vector<std::string>{storage} : std::vector<std::string>{};
    StartAr("AR", RuntimePlatform::Android);
    Frames(2);
    auto* service =
        dynamic_cast<sim::SimArCoreService*>(engine().Services().Get<engine::ar::ArCoreService>());
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->RequestedPermissions(),
              held ? std::vector<std::string>{} : std::vector<std::string>{storage});
    EXPECT_EQ(log.Count("ファイル書き込み権限がない"), held ? 0 : 1);
  }
}

// A held finger on the summoned character wakes him on every frame (the flag is cleared between
// frames to see each call); on scenery, or in any other state, the watch wakes nothing.
TEST_F(StartChecks, HeldFingerCallsTheWakeUpEveryFrameOnlyWhileSummoned) {
  StartAr("AR", RuntimePlatform::Android);
  ASSERT_TRUE(PlaceWorld());
  if (!ar_test::kRealDirector<>) GTEST_SKIP() << "the timeline director is a placeholder here";
  engine::Camera& camera = *engine::Camera::Main();
  const auto onCharacter = [&](glm::vec2 at) {
    return engine::Physics::Raycast(camera.ScreenPointToRay(at), engine::Physics::kInfinity,
                                    engine::MaskOf(engine::kLayerARVelkin))
        .has_value();
  };
  // Where the frame shows his head, wherever the sleeping pose has put it.
  glm::vec2 onHim = Centre();
  if (engine::ObjectHandle head = engine().FindWithTag("ElvarnHead"))
    if (auto at = camera.WorldToScreenPoint(head->GetTransform().Position())) onHim = glm::vec2(*at);
  ASSERT_TRUE(onCharacter(onHim));

  host->Input().Down(0, onHim);
  Frames(1);  // the touch counts from the frame after it began
  for (int frame = 0; frame < 5; ++frame) {
    ar_test::ClearWakeFlag();
    Frames(1);
    EXPECT_TRUE(ar_test::WakeFlag()) << "frame " << frame;
  }
  host->Input().Up(0);
  Frames(2);

  // Scenery under the finger: the wake-up ray sees only the character's layer.
  const glm::vec2 corner(60, 60);
  const engine::Ray toCorner = camera.ScreenPointToRay(corner);
  engine::ObjectHandle scenery = engine().CreateObject("Scenery");
  scenery->SetLayer(engine::kLayerARWorld);
  scenery->GetTransform().SetPosition(toCorner.GetPoint(0.5f));
  scenery->AddComponent<engine::SphereCollider>();
  ASSERT_TRUE(engine::Physics::Raycast(toCorner));
  ASSERT_FALSE(onCharacter(corner));
  host->Input().Down(0, corner);
  ar_test::ClearWakeFlag();
  Frames(4);
  EXPECT_FALSE(ar_test::WakeFlag()) << "on the scenery";
  host->Input().Up(0);
  Frames(2);

  SetState(SORVIA_STATE::VELKIN_PLAYING_MOTION);
  Frames(1);
  host->Input().Down(0, onHim);
  ar_test::ClearWakeFlag();
  Frames(4);
  EXPECT_FALSE(ar_test::WakeFlag()) << "not summoned";
  host->Input().Up(0);
}

}  // namespace
