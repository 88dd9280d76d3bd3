// The start-up components: the platform checker and its AR manager template, the version label,
// the log switch and the crash recorder.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/support/app_ui_test.h"
#include "core/crash_reporter.h"
#include "core/platform_checker.h"
#include "core/sorvia_initializer.h"
#include "platform/log/log.h"
#include "platform/ui/text.h"
#include "sim/device/device_profile.h"

namespace {

using namespace Ravo;

// Builds small scenes around one start-up component at a time, loads them and checks the effect on
// the engine: objects created, text shown, log on or off, errors recorded. StartScene() only
// writes the content and starts the engine, and each test loads the scene itself. Device options
// therefore have to be set before StartScene(), while host services can still be changed between
// it and the load.
class Startup : public app_test::AppUiTest {
 protected:
  // The argument is spliced between the brackets of the "objects" array, so several objects are
  // passed separated by commas and without brackets. The template roots are named differently from
  // the templates, so finding "ARCoreSession" proves that the template was instantiated.
  void StartScene(const std::string& objects) {
    UseMinimalContent();
    WriteTemplate("ARCoreManager", R"({"root": {"name": "ARCoreSession"}})");
    WriteTemplate("ARKitManager", R"({"root": {"name": "ARKitSession"}})");
    WriteScene("Start", R"({"objects": [)" + objects + "]}");
    Start();
  }
};

struct PlatformCase {
  engine::RuntimePlatform device;
  manager::PLATFORM platform;
  const char* arObject;
};

class Platforms : public Startup, public ::testing::WithParamInterface<PlatformCase> {};

TEST_P(Platforms, TheCheckerReportsThePlatformAndBringsItsArManager) {
  options.device = sim::DeviceProfile::For(GetParam().device, data.Path() / "data");
  StartScene(R"({"name": "Checker", "components": [{"type": "PlatformChecker",
      "ARCoreManager": "ARCoreManager", "ARKitManager": "ARKitManager"}]})");
  ASSERT_TRUE(engine().LoadScene("Start"));
  ASSERT_TRUE(manager::PlatformChecker::Slot());
  EXPECT_EQ(manager::PlatformChecker::Slot()->platform, GetParam().platform);
  EXPECT_TRUE(Find(GetParam().arObject));
  // Checks that the other AR manager stayed away: on iOS that is ARCoreSession, on Android and in
  // the editor ARKitSession. Both templates are offered to the checker, so the choice is its own.
  EXPECT_FALSE(Find(GetParam().platform == manager::PLATFORM::IOS ? "ARCoreSession" : "ARKitSession"));
}

INSTANTIATE_TEST_SUITE_P(
    Devices, Platforms,
    ::testing::Values(
        PlatformCase{engine::RuntimePlatform::Android, manager::PLATFORM::ANDROID, "ARCoreSession"},
        PlatformCase{engine::RuntimePlatform::Ios, manager::PLATFORM::IOS, "ARKitSession"},
        PlatformCase{engine::RuntimePlatform::Editor, manager::PLATFORM::EDITOR, "ARCoreSession"}),
    [](const auto& info) { return std::string(engine::RuntimePlatformName(info.param.device)); });

TEST_F(Startup, ADuplicateCheckerBringsNoSecondArManager) {
  StartScene(R"({"name": "A", "components": [{"type": "PlatformChecker", "ARCoreManager": "ARCoreManager"}]},
                {"name": "B", "components": [{"type": "PlatformChecker", "ARCoreManager": "ARCoreManager"}]})");
  ASSERT_TRUE(engine().LoadScene("Start"));
  Frames(1);
  int sessions = 0;
  // Counts over the root objects, because a lookup by name could not tell one session from two.
  for (engine::ObjectHandle h : engine().RootObjects()) sessions += h->Name() == "ARCoreSession";
  EXPECT_EQ(sessions, 1);
}

TEST_F(Startup, TheVersionLabelIsVerDirectlyFollowedByTheVersion) {
  options.device.appVersion = "1.0.3";
  // The text starts as "?", so the expected label can only come from the VersionText component
  // beside it.
  StartScene(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Version", "components": [{"type": "Text", "text": "?"}, {"type": "VersionText"}]}]})");
  ASSERT_TRUE(engine().LoadScene("Start"));
  Frames(1);
  EXPECT_EQ(Get<engine::Text>("Canvas/Version")->text, "Ver1.0.3");
}

// The log goes off only when the scene asks for it and the host has no override: true with false
// gives off, while true with true and false with false both leave it on.
struct LogSwitchCase {
  const char* name;
  bool disableLog;
  bool hostKeepsLog;
  bool logOn;
};

class LogSwitch : public Startup, public ::testing::WithParamInterface<LogSwitchCase> {};

TEST_P(LogSwitch, SilencesTheLogUnlessTheSceneOrTheHostKeepsIt) {
  StartScene(
      fmt::format(R"({{"name": "Init", "components": [{{"type": "SorviaInitializer", "disableLog": {}}}]}})",
                  GetParam().disableLog));
  // The fixture's host comes with an override that keeps the log on. Removing it has to happen
  // before the scene loads, since the initializer acts during the load.
  if (!GetParam().hostKeepsLog) engine().Services().Set<utility::LogSwitchOverride>(nullptr);
  ASSERT_TRUE(engine::Log::Enabled());
  ASSERT_TRUE(engine().LoadScene("Start"));
  EXPECT_EQ(engine::Log::Enabled(), GetParam().logOn);
  // The switch is static and shared by the whole process, so it is turned on again for the tests
  // that follow.
  engine::Log::SetEnabled(true);
}

INSTANTIATE_TEST_SUITE_P(Cases, LogSwitch,
                         ::testing::Values(LogSwitchCase{"ReleaseBuild", true, false, false},
                                           LogSwitchCase{"Simulator", true, true, true},
                                           LogSwitchCase{"SceneKeepsLog", false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Fails in its per-frame step, as a faulty manager would.
class Faulty : public engine::Component {
 protected:
  void OnUpdate() override { throw std::runtime_error("broken step"); }
};

TEST_F(Startup, TheCrashRecorderKeepsEachCaughtErrorOncePerRunWhateverTheReporterCount) {
  StartScene(R"({"name": "R1", "components": [{"type": "CrashReporter"}]},
                {"name": "R2", "components": [{"type": "CrashReporter"}]})");
  ASSERT_TRUE(engine().LoadScene("Start"));
  // Added before the first frame, so the step fails in each of the three frames that follow. The
  // component keeps running after an error, which gives three records.
  engine().CreateObject("Faulty")->AddComponent<Faulty>();
  Frames(3);
  // The recorder belongs to the engine and not to a reporter. With two reporters in the scene, a
  // record per reporter would make six entries instead of three.
  utility::CrashRecorder* recorder = utility::CrashRecorder::Of(engine());
  ASSERT_TRUE(recorder);
  ASSERT_EQ(recorder->Records().size(), 3u) << "one per failed update, not one per reporter";
  EXPECT_EQ(recorder->Records()[0].what, "broken step");
  EXPECT_NE(recorder->Records()[0].where.find("OnUpdate"), std::string::npos);
  // Frames count from 1, so the first and third records carry 1 and 3.
  EXPECT_EQ(recorder->Records()[0].frame, 1);
  EXPECT_EQ(recorder->Records()[2].frame, 3);
}

}  // namespace
