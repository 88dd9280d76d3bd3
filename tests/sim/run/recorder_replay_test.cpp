// A recorder on the input of a run writes a script that replays the run to the same trace: the
// shipped flows exercise taps, two-finger pinches (several fingers in one frame), walks and
// waits for conditions, which the recording turns into plain frame-exact commands.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/log/log.h"
#include "sim/host/app_host.h"
#include "sim/run/script_recorder.h"
#include "sim/run/script_runner.h"
#include "sim/run/trace_collector.h"
#include "sim/script/script.h"
#include "sim/trace/trace.h"
#include "support/temp_dir.h"

namespace {

struct Played {
  std::vector<std::string> lines;  // the trace without the checks only the written script makes
  sim::RunResult result;
};

// Runs one script against a fresh Android host and returns its trace as text. With a recorder, it
// is hooked in before the run starts; a null recorder gives a plain replay.
Played Play(const sim::Script& script, const std::filesystem::path& data, sim::ScriptRecorder* recorder) {
  engine::Log::ClearSinks();
  sim::SimOptions options;
  options.device = sim::DeviceProfile::For(engine::RuntimePlatform::Android, data);
  options.fresh = true;
  std::string error;
  auto host = sim::AppHost::Create(options, &error);
  // Googletest's fatal assertions work only in functions returning void, so a failed start is
  // noted here and the empty result returned below.
  EXPECT_TRUE(host) << error;
  Played out;
  if (!host) return out;
  sim::Trace trace;
  sim::TraceCollector collector(*host, trace);
  sim::ScriptRunner runner(*host, trace, collector);
  if (recorder) {
    // The observer passes on each command and the after-frame hook marks where a frame ends, so
    // commands given between two marks belong to the same frame.
    runner.Inputs().SetObserver([recorder](const sim::Command& c) { recorder->Given(c); });
    runner.SetAfterFrame([recorder] { recorder->Stepped(); });
  }
  out.result = runner.Run(script);
  for (const sim::TraceEvent& e : trace.Events())
    if (e.kind != "expect") out.lines.push_back(e.JsonLine());
  return out;
}

sim::Script Load(const std::filesystem::path& file) {
  sim::Script script;
  std::vector<sim::ScriptError> errors;
  EXPECT_TRUE(sim::LoadScript(file.string(), script, errors)) << (errors.empty() ? "" : errors[0].ToString());
  return script;
}

class RecordedFlow : public testing::TestWithParam<const char*> {};

TEST_P(RecordedFlow, ReplaysToTheSameTrace) {
  testing_support::TempDir dir;
  const sim::Script original = Load(std::filesystem::path(VELKIN_TEST_CONTENT) / ".." / "tests" / "flows" / GetParam());
  std::string error;
  auto recorder = sim::ScriptRecorder::Open(dir.Path() / "recorded.script", {"# recorded"}, &error);
  ASSERT_TRUE(recorder) << error;
  // Live run and replay get separate data folders, "a" and "b", so nothing the first run stores
  // can alter the second.
  const Played live = Play(original, dir.Path() / "a", recorder.get());
  ASSERT_TRUE(live.result.ok) << live.result.failure;
  // Closed before loading, so that the script is complete when it is read back.
  recorder->Close();

  const sim::Script recorded = Load(dir.Path() / "recorded.script");
  // The replay must not depend on conditions: only commands given within one frame, groups and
  // plain waits may appear.
  for (const sim::Command& c : recorded.commands)
    ASSERT_TRUE(sim::GivenInOneFrame(c.kind) || c.kind == sim::CommandKind::Group || c.kind == sim::CommandKind::Wait)
        << "line " << c.line << ": " << c.source;
  const Played replay = Play(recorded, dir.Path() / "b", nullptr);
  ASSERT_TRUE(replay.result.ok) << replay.result.failure;
  EXPECT_EQ(replay.result.frames, live.result.frames);
  // Guards against two runs that match merely because both ended early.
  EXPECT_GT(live.result.frames, 300);
  // Equal sizes keep the indexing below in range; the loop then stops at the first event that
  // differs.
  ASSERT_EQ(replay.lines.size(), live.lines.size());
  for (size_t i = 0; i < live.lines.size(); ++i) ASSERT_EQ(replay.lines[i], live.lines[i]) << "event " << i;
}

INSTANTIATE_TEST_SUITE_P(ShippedFlows, RecordedFlow, testing::Values("pinch.script", "tracking_lost_android.script"),
                         [](const auto& info) {
                           // Test names cannot contain a dot, so "pinch.script" becomes "pinch".
                           std::string n = info.param;
                           return n.substr(0, n.find('.'));
                         });

}  // namespace
