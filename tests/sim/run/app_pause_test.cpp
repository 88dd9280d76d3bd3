// A scripted pause or resume reaches the app once, as the phone's AR service delivers it: the
// shipped iOS pause flow makes the plane-mode controller react once per pause and once per resume.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/log/log.h"
#include "sim/host/app_host.h"
#include "sim/run/script_runner.h"
#include "sim/run/trace_collector.h"
#include "sim/script/script.h"
#include "sim/trace/trace.h"
#include "support/temp_dir.h"

namespace {

long CountOf(const sim::Trace& trace, const std::string& kind, const std::string& text) {
  return std::count_if(trace.Events().begin(), trace.Events().end(),
                       [&](const sim::TraceEvent& e) { return e.kind == kind && e.text == text; });
}

TEST(ScriptedPause, EachPauseAndResumeReachesTheAppOnce) {
  sim::Script script;
  std::vector<sim::ScriptError> errors;
  const auto file = std::filesystem::path(VELKIN_TEST_CONTENT) / ".." / "tests" / "flows" / "ios_pause_resume.script";
  ASSERT_TRUE(sim::LoadScript(file.string(), script, errors)) << (errors.empty() ? "" : errors[0].ToString());

  testing_support::TempDir dir;
  engine::Log::ClearSinks();
  sim::SimOptions options;
  options.device = sim::DeviceProfile::For(engine::RuntimePlatform::Ios, dir.Path());
  options.fresh = true;
  std::string error;
  auto host = sim::AppHost::Create(options, &error);
  ASSERT_TRUE(host) << error;
  sim::Trace trace;
  sim::TraceCollector collector(*host, trace);
  sim::ScriptRunner runner(*host, trace, collector);
  const sim::RunResult result = runner.Run(script);
  ASSERT_TRUE(result.ok) << result.failure;

  ASSERT_EQ(CountOf(trace, "app", "paused"), 2);
  ASSERT_EQ(CountOf(trace, "app", "resumed"), 2);
  // The controller logs this line on every pause and every resume it is told of.
  EXPECT_EQ(CountOf(trace, "log", "再配置へ"), 4);
  EXPECT_EQ(CountOf(trace, "log", "Tracking Lost"), 1) << "only the pause after placement abandons the world";
}

}  // namespace
