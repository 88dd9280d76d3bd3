#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/loop/engine.h"
#include "platform/loop/streams.h"
#include "platform/tween/tween.h"
#include "support/engine_fixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

using FrameLoop = EngineTest;

struct Log2 {
  std::vector<std::string> v;
};

class PhaseProbe : public Component {
 public:
  explicit PhaseProbe(Log2& log) : log_(&log) {}

 protected:
  void OnFirstFrame() override { log_->v.push_back("first"); }
  void OnUpdate() override { log_->v.push_back("update"); }
  void OnLateUpdate() override { log_->v.push_back("late"); }

 private:
  Log2* log_;
};

TEST_F(FrameLoop, PhasesRunInOrder) {
  Log2 log;
  static constexpr Phase kPhases[] = {Phase::Time,   Phase::Input,    Phase::AR,         Phase::Physics,
                                      Phase::Update, Phase::Timelines, Phase::Tweens,    Phase::Late,
                                      Phase::Render, Phase::EndOfFrame, Phase::Cleanup};
  const char* names[] = {"time", "input", "ar", "physics", "update-hook", "timelines", "tweens-hook", "late-hook",
                         "render", "end", "cleanup"};
  for (size_t i = 0; i < std::size(kPhases); ++i) {
    std::string n = names[i];
    engine->AddPhaseHook(kPhases[i], [&log, n] { log.v.push_back(n); });
  }
  Create("probe")->AddComponent<PhaseProbe>(log);
  auto stream = EveryUpdate().Subscribe([&](long long) { log.v.push_back("stream"); });
  auto lateStream = EveryLateUpdate().Subscribe([&](long long) { log.v.push_back("late-stream"); });
  Tweens::Float([] { return 0.f; }, [&](float) { log.v.push_back("tween"); }, 1, 1);
  struct EndWaiter : Component {
    Log2* log;
    Coroutine Run() {
      co_await WaitForEndOfFrame{};
      log->v.push_back("end-coroutine");
    }
  };
  auto& waiter = Create("w")->AddComponent<EndWaiter>();
  waiter.log = &log;
  waiter.StartCoroutine(waiter.Run());
  Frames(1);
  const std::vector<std::string> expected = {
      "time", "input", "ar", "physics", "first", "update-hook", "update", "stream", "timelines", "tweens-hook",
      "tween", "late-hook", "late", "late-stream", "render", "end-coroutine", "end", "cleanup"};
  EXPECT_EQ(log.v, expected);
}

TEST_F(FrameLoop, FirstFrameStepRunsBeforeFirstUpdateEvenWhenCreatedMidFrame) {
  Log2 log;
  ObjectHandle spawner = Create("s");
  auto sub = EveryUpdate().First().Subscribe([&](long long) {
    Create("late")->AddComponent<PhaseProbe>(log);  // created in the update phase
  });
  Frames(1);
  EXPECT_TRUE(log.v.empty());
  Frames(1);
  ASSERT_GE(log.v.size(), 2u);
  EXPECT_EQ(log.v[0], "first");
  EXPECT_EQ(log.v[1], "update");
  (void)spawner;
}

TEST_F(FrameLoop, SubscriptionMadeDuringUpdateFiresNextFrame) {
  std::vector<long long> seen;
  Subscription inner;
  auto outer = EveryUpdate().First().Subscribe([&](long long) {
    inner = EveryUpdate().Subscribe([&](long long f) { seen.push_back(f); });
  });
  Frames(1);
  EXPECT_TRUE(seen.empty());
  Frames(1);
  EXPECT_EQ(seen, std::vector<long long>{2});
}

TEST_F(FrameLoop, ClockIsExactFromFrameCount) {
  Frames(30);
  EXPECT_DOUBLE_EQ(engine->GetTime().Seconds(), 1.0);
  engine->SetTargetFrameRate(60);
  Frames(60);
  EXPECT_DOUBLE_EQ(engine->GetTime().Seconds(), 2.0);
}

TEST_F(FrameLoop, CoroutinesWaitSecondsFramesAndConditions) {
  struct Runner : Component {
    std::vector<std::pair<std::string, long long>> marks;
    bool flag = false;
    Coroutine Run() {
      marks.push_back({"start", GetEngine().GetTime().FrameCount()});
      co_await NextFrame{};
      marks.push_back({"next", GetEngine().GetTime().FrameCount()});
      co_await WaitForSeconds{1};
      marks.push_back({"second", GetEngine().GetTime().FrameCount()});
      co_await WaitUntil{[this] { return flag; }};
      marks.push_back({"until", GetEngine().GetTime().FrameCount()});
    }
  };
  Frames(1);
  auto& r = Create("r")->AddComponent<Runner>();
  r.StartCoroutine(r.Run());
  EXPECT_EQ(r.marks.size(), 1u);  // ran to its first wait at once
  Frames(1);
  EXPECT_EQ(r.marks.back(), (std::pair<std::string, long long>{"next", 2}));
  Frames(30);
  EXPECT_EQ(r.marks.back(), (std::pair<std::string, long long>{"second", 32}));
  Frames(3);
  r.flag = true;
  Frames(1);
  EXPECT_EQ(r.marks.back().first, "until");
}

TEST_F(FrameLoop, CoroutineEndsWithItsOwner) {
  struct Runner : Component {
    int* ticks;
    Coroutine Run() {
      for (;;) {
        co_await NextFrame{};
        ++*ticks;
      }
    }
  };
  int ticks = 0;
  ObjectHandle o = Create("r");
  auto& r = o->AddComponent<Runner>();
  r.ticks = &ticks;
  r.StartCoroutine(r.Run());
  Frames(3);
  engine->Destroy(o);
  Frames(3);
  EXPECT_EQ(ticks, 3);  // a coroutine of a component marked for destruction is not resumed
  EXPECT_EQ(engine->RunningCoroutines(), 0u);
}

TEST_F(FrameLoop, ThrowingStepIsLoggedAndFrameGoesOn) {
  struct Thrower : Component {
    void OnUpdate() override { throw std::runtime_error("boom"); }
  };
  Log2 log;
  Create("t")->AddComponent<Thrower>();
  Create("p")->AddComponent<PhaseProbe>(log);
  int ticks = 0;
  auto s = EveryUpdate().Subscribe([&](long long) { ++ticks; });
  Frames(2);
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(std::count(log.v.begin(), log.v.end(), "update"), 2);
  EXPECT_TRUE(this->log.Contains("boom"));
}

TEST_F(FrameLoop, AsyncSceneLoadReplacesInCleanupPhase) {
  ObjectHandle old = Create("old");
  auto op = engine->LoadSceneAsync("Next");
  EXPECT_FALSE(op->isDone);
  int frames = 0;
  while (!op->isDone && frames < 10) {
    Frames(1);
    ++frames;
  }
  EXPECT_TRUE(op->isDone);
  EXPECT_GT(frames, 1);
  EXPECT_FALSE(old);
  EXPECT_EQ(engine->ActiveSceneName(), "Next");
}

}  // namespace
