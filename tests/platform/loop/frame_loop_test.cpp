/*
 * Steps an engine frame by frame and checks the order in which hooks, component steps, streams,
 * tweens and coroutines run, and what becomes of things created, switched or destroyed in the
 * middle of a frame or of a step that throws. Probes append names to a log owned by the test,
 * which is compared with the expected sequence once the frames have run. Several expectations hold
 * exact frame numbers, so a frame added to a setup shifts them. The tests that switch components
 * run two frames first so that these have started, then clear the log before the frame they watch.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/loop/engine.h"
#include "platform/loop/streams.h"
#include "platform/tween/tween.h"
#include "support/engine_fixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

using FrameLoop = EngineTest;

// Components keep a plain pointer to it, so it must outlive the last frame in which they are
// stepped. A local of this type named log hides the fixture's own log member.
struct Log2 {
  std::vector<std::string> v;
};

// Marks which of its steps ran; "first" must come once, ahead of the first "update".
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
  // Paired by index with names below, so both lists must keep the same order and length.
  static constexpr Phase kPhases[] = {Phase::Time,   Phase::Input,    Phase::AR,         Phase::Physics,
                                      Phase::Update, Phase::Timelines, Phase::Tweens,    Phase::Late,
                                      Phase::Render, Phase::EndOfFrame, Phase::Cleanup};
  const char* names[] = {"time", "input", "ar", "physics", "update-hook", "timelines", "tweens-hook", "late-hook",
                         "render", "end", "cleanup"};
  for (size_t i = 0; i < std::size(kPhases); ++i) {
    std::string n = names[i];
    // The name is captured by value because the hook runs long after this loop's string is gone;
    // the log is captured by reference and lives as long as the test.
    engine->AddPhaseHook(kPhases[i], [&log, n] { log.v.push_back(n); });
  }
  Create("probe")->AddComponent<PhaseProbe>(log);
  auto stream = EveryUpdate().Subscribe([&](long long) { log.v.push_back("stream"); });
  auto lateStream = EveryLateUpdate().Subscribe([&](long long) { log.v.push_back("late-stream"); });
  // Only the call of the setter matters, not the value. The expected list has a single "tween" and
  // starts with "time", so the setter must run once in the frame and not already when the tween is
  // created.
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
  // Starting the coroutine runs it to its first wait, so it is already waiting for the end of the
  // frame when frame 1 begins.
  waiter.StartCoroutine(waiter.Run());
  Frames(1);
  // A hook does not simply open its phase: first-frame steps come before the update hook, and
  // coroutines waiting for the end of the frame resume before the end hook. In the tween and late
  // phases the hook comes ahead of the work.
  const std::vector<std::string> expected = {
      "time", "input", "ar", "physics", "first", "update-hook", "update", "stream", "timelines", "tweens-hook",
      "tween", "late-hook", "late", "late-stream", "render", "end-coroutine", "end", "cleanup"};
  EXPECT_EQ(log.v, expected);
}

TEST_F(FrameLoop, FirstFrameStepRunsBeforeFirstUpdateEvenWhenCreatedMidFrame) {
  Log2 log;
  ObjectHandle spawner = Create("s");
  // First() lets the stream fire once, so a single probe is created although two frames run.
  auto sub = EveryUpdate().First().Subscribe([&](long long) {
    Create("late")->AddComponent<PhaseProbe>(log);  // created in the update phase
  });
  Frames(1);
  EXPECT_TRUE(log.v.empty());
  Frames(1);
  // Stops the test here when too little was logged, as the next lines index the log.
  ASSERT_GE(log.v.size(), 2u);
  EXPECT_EQ(log.v[0], "first");
  EXPECT_EQ(log.v[1], "update");
  (void)spawner;
}

TEST_F(FrameLoop, SubscriptionMadeDuringUpdateFiresNextFrame) {
  std::vector<long long> seen;
  // Declared outside the callback so that the subscription is still held when the second frame
  // runs.
  Subscription inner;
  auto outer = EveryUpdate().First().Subscribe([&](long long) {
    inner = EveryUpdate().Subscribe([&](long long f) { seen.push_back(f); });
  });
  Frames(1);
  EXPECT_TRUE(seen.empty());
  Frames(1);
  // The stream passes the frame number, which is 1 in the first frame; seeing just 2 shows that
  // the frame of the subscription was skipped.
  EXPECT_EQ(seen, std::vector<long long>{2});
}

TEST_F(FrameLoop, ClockIsExactFromFrameCount) {
  Frames(30);
  // 30 frames make one second at the fixture's starting rate. After the change to 60, another 60
  // frames add one second; time already passed must not be rescaled, as 90 frames at 60 would give
  // 1.5.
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
  // Puts the engine at frame 1, the base of the frame numbers expected below.
  Frames(1);
  auto& r = Create("r")->AddComponent<Runner>();
  r.StartCoroutine(r.Run());
  EXPECT_EQ(r.marks.size(), 1u);  // ran to its first wait at once
  Frames(1);
  EXPECT_EQ(r.marks.back(), (std::pair<std::string, long long>{"next", 2}));
  Frames(30);
  // The one-second wait began in frame 2 and lasts 30 frames at 30 per second, so it ends in frame
  // 32.
  EXPECT_EQ(r.marks.back(), (std::pair<std::string, long long>{"second", 32}));
  // The condition stays false for three frames, then the flag is raised between frames and the
  // next one resumes the coroutine.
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
  // Kept outside the component, so the count can still be read once the object is destroyed.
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
  // The exception must stop neither the other component's update nor this stream, which runs after
  // the component updates in the same phase. Two frames show that a repeated throw does no more
  // harm than the first.
  auto s = EveryUpdate().Subscribe([&](long long) { ++ticks; });
  Frames(2);
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(std::count(log.v.begin(), log.v.end(), "update"), 2);
  // The local log hides the fixture's, which is where the engine's message about the exception is
  // looked for.
  EXPECT_TRUE(this->log.Contains("boom"));
}

TEST_F(FrameLoop, AsyncSceneLoadReplacesInCleanupPhase) {
  ObjectHandle old = Create("old");
  auto op = engine->LoadSceneAsync("Next");
  EXPECT_FALSE(op->isDone);
  int frames = 0;
  // The limit of 10 frames turns a load that never finishes into a failed expectation instead of
  // an endless loop.
  while (!op->isDone && frames < 10) {
    Frames(1);
    ++frames;
  }
  EXPECT_TRUE(op->isDone);
  // The load must take more than one frame, so callers cannot count on the new scene right after
  // the next step.
  EXPECT_GT(frames, 1);
  // The handle tests false once its object went away with the replaced scene.
  EXPECT_FALSE(old);
  EXPECT_EQ(engine->ActiveSceneName(), "Next");
}


// Names each update and late update it receives; the first one ("a") may act on the others.
class Named : public Component {
 public:
  Named(Log2& log, std::string name) : log_(&log), name_(std::move(name)) {}
  std::function<void()> onUpdate;

 protected:
  void OnUpdate() override {
    log_->v.push_back(name_);
    // The action is taken out of the member before it is called, so it runs in one update only,
    // and a later frame shows its lasting effect.
    if (onUpdate) std::exchange(onUpdate, nullptr)();
  }
  // The suffix lets a test tell late updates from updates in the same log.
  void OnLateUpdate() override { log_->v.push_back(name_ + "-late"); }

 private:
  Log2* log_;
  std::string name_;
};

// A component without steps of its own, among those with: the frame loop stops calling it.
class Silent : public Component {};

// The frame loop visits only the components whose steps would run; a step that switches others on
// or off in the middle of the walk must be seen by the rest of that same walk, as in a walk over all.
TEST_F(FrameLoop, UpdatesFollowComponentsSwitchedOnAndOffByAnEarlierStep) {
  // Frame 4 is checked as well as frame 3, to show that the list of visited components stays right
  // after the walk in which it changed. Frames are counted from the creation of the row's objects,
  // not from the engine's start.
  struct Row {
    const char* name;
    std::function<void(Named& b, Named& c, ObjectHandle cObject)> act;  // in a's update of frame 3
    std::vector<std::string> frame3, frame4;
  };
  const std::vector<Row> rows = {
      {"nothing", [](Named&, Named&, ObjectHandle) {}, {"a", "b", "c"}, {"a", "b", "c"}},
      {"a later one disabled", [](Named&, Named& c, ObjectHandle) { c.SetEnabled(false); }, {"a", "b"}, {"a", "b"}},
      {"a later object deactivated", [](Named&, Named&, ObjectHandle o) { o->SetActive(false); }, {"a", "b"}, {"a", "b"}},
      {"a later one disabled, then on again", [](Named&, Named& c, ObjectHandle) { c.SetEnabled(false); c.SetEnabled(true); },
       {"a", "b", "c"}, {"a", "b", "c"}},
      {"a later one added", [](Named&, Named&, ObjectHandle o) { o->AddComponent<Silent>(); }, {"a", "b", "c"}, {"a", "b", "c"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Log2 log;
    ObjectHandle holder = Create("holder");
    Named& a = holder->AddComponent<Named>(log, "a");
    holder->AddComponent<Silent>();
    Named& b = Create("b", holder)->AddComponent<Named>(log, "b");
    ObjectHandle cObject = Create("c", holder);
    Named& c = cObject->AddComponent<Named>(log, "c");
    Frames(2);
    a.onUpdate = [&] { row.act(b, c, cObject); };
    // Drops the entries of the two starting frames, so what follows belongs to frame 3 alone.
    log.v.clear();
    engine->Step();
    std::vector<std::string> updates;
    for (const std::string& s : log.v)
      if (s.find("-late") == std::string::npos) updates.push_back(s);
    EXPECT_EQ(updates, row.frame3);
    log.v.clear();
    engine->Step();
    updates.clear();
    for (const std::string& s : log.v)
      if (s.find("-late") == std::string::npos) updates.push_back(s);
    EXPECT_EQ(updates, row.frame4);
    // The components point to this row's log, which ends with the iteration, so they must be gone
    // before the next row steps the engine. The extra frame lets the destruction take effect.
    engine->Destroy(holder);
    Frames(1);
  }
}

// Switched on by an earlier step of the same walk, a component that had started runs in that frame.
TEST_F(FrameLoop, AComponentSwitchedOnByAnEarlierUpdateRunsInTheSameFrame) {
  Log2 log;
  ObjectHandle holder = Create("holder");
  Named& a = holder->AddComponent<Named>(log, "a");
  Named& b = Create("b", holder)->AddComponent<Named>(log, "b");
  ObjectHandle cObject = Create("c", holder);
  cObject->AddComponent<Named>(log, "c");
  Frames(2);  // all three have started
  // The two ways of being off are both covered: c through its inactive object, b through its own
  // enabled flag. The frame run after this gives the loop the chance to drop them from its walk.
  cObject->SetActive(false);
  b.SetEnabled(false);
  Frames(1);
  a.onUpdate = [&] {
    cObject->SetActive(true);
    b.SetEnabled(true);
  };
  log.v.clear();
  engine->Step();
  // Both come back in their tree order behind a, and in the late walk of the same frame too.
  EXPECT_EQ(log.v, (std::vector<std::string>{"a", "b", "c", "a-late", "b-late", "c-late"}));
}

}  // namespace
