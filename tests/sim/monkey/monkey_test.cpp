#include "sim/monkey/monkey.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/log/log.h"
#include "sim/monkey/planted_fault.h"
#include "sim/monkey/shrink.h"
#include "sim/script/script.h"
#include "support/run_sim.h"
#include "support/temp_dir.h"

namespace {

int RunCli(std::vector<std::string> args) { return testing_support::RunSim(std::move(args)); }

sim::Command Wait(int frames) {
  sim::Command c;
  c.kind = sim::CommandKind::Wait;
  c.duration.frames = frames;
  return c;
}

// The failure needs frame counts 3 and then 7, in that order, anywhere among forty commands.
TEST(Shrink, KeepsExactlyTheCommandsTheFailureNeeds) {
  std::vector<sim::Command> commands;
  for (int i = 0; i < 40; ++i) commands.push_back(Wait(i == 11 ? 3 : i == 30 ? 7 : 100 + i));
  auto fails = [](const std::vector<sim::Command>& list) {
    bool sawThree = false;
    for (const auto& c : list) {
      if (c.duration.frames == 3) sawThree = true;
      if (c.duration.frames == 7 && sawThree) return true;
    }
    return false;
  };
  const sim::ShrinkResult r = sim::Shrink(commands, fails);
  ASSERT_EQ(r.commands.size(), 2u);
  EXPECT_EQ(r.commands[0].duration.frames, 3);
  EXPECT_EQ(r.commands[1].duration.frames, 7);
  EXPECT_LT(r.tries, 100);
}

class Monkey : public ::testing::Test {
 protected:
  ~Monkey() override {
    sim::PlantedFault() = nullptr;
    engine::Log::ClearSinks();
  }
  sim::MonkeyOptions Options(std::uint64_t seed, long long events) {
    sim::MonkeyOptions o;
    o.seed = seed;
    o.events = events;
    o.eventsPerRun = 120;
    o.dataRoot = dir.Path() / "monkey";
    o.failureScript = dir.Path() / "failure.script";
    return o;
  }
  testing_support::TempDir dir;
};

TEST_F(Monkey, HoldsEveryInvariantOverAFewRuns) {
  const sim::MonkeyReport r = sim::RunMonkey(Options(5, 1500));
  EXPECT_EQ(r.failures, 0) << r.failure;
  EXPECT_GE(r.events, 1500);
  EXPECT_GE(r.runs, 10);
  // The scripted first plays that repeat plays start with still play through (they follow the flows).
  EXPECT_EQ(r.endedEarly, 0);
  // Its photos are small (MonkeyOptions::photoScale) but go the whole way: drawn, encoded, saved.
  EXPECT_GT(r.photos, 0);
}

// The planted fault: the back key while a popup is open leaks a pooled sound source. The monkey
// finds it, shrinks the run to a few commands, and the script replays the failure through `run`;
// the app without the fault passes the same script.
TEST_F(Monkey, FindsThePlantedFaultAndShrinksItToAShortScript) {
  sim::PlantedFault() = sim::PlantBackKeyLeak;
  const sim::MonkeyReport r = sim::RunMonkey(Options(1, 20000));
  ASSERT_EQ(r.failures, 1) << "the monkey missed the planted fault in " << r.events << " events";
  EXPECT_NE(r.failure.find("invariant audio-pools"), std::string::npos) << r.failure;
  ASSERT_TRUE(r.script);
  std::ifstream in(*r.script);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_LE(r.shrunkCommands, 10u) << "from " << r.failingCommands << ":\n" << text.str();
  EXPECT_LT(r.shrunkCommands, r.failingCommands);
  std::vector<sim::ScriptError> errors;
  const sim::Script script = sim::ParseScript(text.str(), r.script->string(), errors);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(script.commands.size(), r.shrunkCommands) << text.str();
  EXPECT_FALSE(script.options.empty()) << "the options line carries the run's phone and room";

  const std::string data = (dir.Path() / "replay").string();
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunCli({"run", r.script->string(), "--quiet", "--data", data}), 1) << text.str();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("invariant audio-pools"), std::string::npos) << err;

  sim::PlantedFault() = nullptr;
  EXPECT_EQ(RunCli({"run", r.script->string(), "--quiet", "--data", data}), 0) << text.str();
}

}  // namespace
