#pragma once
// The whole app on a simulated phone, for tests of managers: the engine with every component type,
// the content (the real content folder, or a folder the test writes), a fresh key-value store, the
// simulated device, the AR service and the audio output. Start() builds it; nothing loads a scene
// unless the options say so.
//
//   class MyTest : public testing_support::AppTest {};
//   TEST_F(MyTest, X) { Start(); engine().LoadScene("AR"); Frames(3); ... }
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/loop/engine.h"
#include "sim/host/app_host.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace testing_support {

class AppTest : public ::testing::Test {
 protected:
  AppTest() {
    options.device = sim::DeviceProfile::For(engine::RuntimePlatform::Android, data.Path() / "data");
    options.startScene = "";
    options.contentDir = VELKIN_TEST_CONTENT;
    // Tests of the managers put the camera where they need it at once and look at bare ceilings;
    // the AR service's tracking limits, pose noise and first plane errors are the flows' to meet.
    sim::ArSimConfig& ar = options.arConfig;
    ar.maxSpeed = ar.maxTurnDegreesPerSecond = 1e6f;
    ar.minFeaturePoints = 0;
    ar.poseNoiseMetres = ar.poseNoiseDegrees = ar.driftMetresPerMinute = 0.0f;
    ar.planeHeightError = ar.planeYawErrorDegrees = 0.0f;
  }
  ~AppTest() override { host.reset(); }

  // Builds the app; options may be changed before.
  void Start() {
    std::string error;
    host = sim::AppHost::Create(options, &error);
    ASSERT_TRUE(host) << error;
  }
  engine::Engine& engine() { return host->Engine(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) host->Step();
  }
  void Seconds(double s) { Frames(static_cast<int>(s * engine().GetTime().TargetFrameRate() + 0.5)); }
  // Content written by the test: call before Start(), then write files under content.Path().
  void UseOwnContent() { options.contentDir = content.Path(); }

  LogCapture log;
  TempDir data;
  TempDir content;
  sim::SimOptions options;
  std::unique_ptr<sim::AppHost> host;
};

}  // namespace testing_support
