/*
 * Runs timelines on a real engine frame by frame and checks when clips fire, how the playhead
 * moves and what happens when a hook changes its own player. TimelineText and Asset build small
 * timelines whose events call Recorder::Mark or Boom on the player's object; Recorder keeps the
 * order, frame and phase of the calls. The expected numbers rest on a step of 1/30 s, so 30 frames
 * are one second. Further groups cover objects switched on and off by activation clips, players
 * loaded from a scene file, and a timeline system installed in the middle of its own phase.
 */
#include "platform/timeline/timeline_player.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "platform/content/content_library.h"
#include "platform/resources/resources.h"
#include "platform/timeline/hook_table.h"
#include "platform/timeline/timeline_asset.h"
#include "platform/timeline/timeline_components.h"
#include "platform/timeline/timeline_loader.h"
#include "platform/timeline/timeline_system.h"
#include "support/engine_fixture.h"
#include "support/temp_dir.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// The hook target: records each mark with the frame it came in, then runs `then` (hooks that act
// on the player).
struct Recorder : Component {
  // One received mark. The frame number and phase are taken from the engine at the moment of the
  // call, so a late or misplaced call is visible even if the order is right.
  struct Call {
    std::string what;
    long long frame;
    Phase phase;
  };
  std::vector<Call> calls;
  // Runs inside Mark, that is, while the player is still advancing. Tests use it to pause, disable
  // or re-assign the player from within its own firing.
  std::function<void(const std::string&)> then;

  void Mark(const std::string& what) {
    // Recorded before the callback runs, so the mark is kept whatever the callback does to the
    // player.
    calls.push_back({what, GetEngine().GetTime().FrameCount(), GetEngine().CurrentPhase()});
    if (then) then(what);
    last = what;  // the argument must outlive a hook that replaced the asset it came from
  }
  std::string last;
  void Boom() { throw std::runtime_error("boom"); }

  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (auto& c : calls) out.push_back(c.what);
    return out;
  }
};

using Marks = std::vector<std::pair<double, std::string>>;
using Names = std::vector<std::string>;

// Writes the marks in the order given, without sorting, so tests can pass them out of time order
// and see the sorting and the ties. The name "Boom" is special: it selects the throwing operation,
// which takes no argument, so that key is left out.
std::string TimelineText(double duration, const char* wrap, const Marks& marks,
                         const std::string& activations = "") {
  std::string events;
  for (auto& [time, what] : marks) {
    // A separator goes before each entry but the first; a trailing comma would make the JSON
    // invalid.
    if (!events.empty()) events += ",\n";
    if (what == "Boom")
      events += fmt::format(R"({{"time": {}, "component": "Recorder", "operation": "Boom"}})", time);
    else
      events += fmt::format(
          R"({{"time": {}, "component": "Recorder", "operation": "Mark", "argument": "{}"}})", time, what);
  }
  return fmt::format(R"({{"duration": {}, "wrap": "{}", "events": [{}], "activations": [{}]}})", duration,
                     wrap, events, activations);
}

void RegisterRecorderHooks(HookTable& hooks) {
  hooks.Register<Recorder>("Mark", &Recorder::Mark).Register<Recorder>("Boom", &Recorder::Boom);
}

// Recorder and player sit on the same object, World, so clips without a target reach the recorder.
// The hooks are registered before a test assigns an asset that names them.
class Timeline : public EngineTest {
 protected:
  Timeline() {
    RegisterRecorderHooks(TimelineSystem::Of(*engine).Hooks());
    world = Create("World");
    recorder = &world->AddComponent<Recorder>();
    player = &world->AddComponent<TimelinePlayer>();
  }

  static std::shared_ptr<const TimelineAsset> Asset(double duration, const char* wrap, const Marks& marks,
                                                    const std::string& activations = "") {
    std::vector<ContentProblem> problems;
    auto asset =
        TimelineAsset::Parse(TimelineText(duration, wrap, marks, activations), "Test.json", problems);
    EXPECT_TRUE(problems.empty()) << problems.front().ToString();
    return asset;
  }
  // Takes the asset by value and moves it on, so the fixture keeps no reference. The lifetime test
  // with the weak pointer needs this.
  void Play(std::shared_ptr<const TimelineAsset> asset) {
    player->SetAsset(std::move(asset));
    player->Play();
  }
  long long Frame() const { return engine->GetTime().FrameCount(); }

  ObjectHandle world;
  Recorder* recorder;
  TimelinePlayer* player;
};

// ---------------------------------------------------------------- firing

TEST_F(Timeline, ClipsFireOnceWhenReachedInTimeOrderDuringTheTimelinesPhase) {
  // At 30 fps the first frame covers [0, 1/30): three clips, ties in file order. 1.0 is frame 30 exactly.
  Play(Asset(2, "hold", {{1.0, "second"}, {0.02, "tie1"}, {0, "start"}, {0.02, "tie2"}, {2.0, "end"}}));
  // The playhead goes to about 0.033, past 0 and both clips at 0.02, so one frame has to fire
  // three clips.
  Frames(1);
  EXPECT_EQ(recorder->Names(), (Names{"start", "tie1", "tie2"}));
  // 29 frames in all, still short of 1.0. The next frame brings the playhead there and must fire
  // "second", neither one frame early nor one late.
  Frames(28);
  EXPECT_EQ(recorder->calls.size(), 3u);
  Frames(1);
  ASSERT_EQ(recorder->calls.size(), 4u);
  EXPECT_EQ(recorder->calls[3].what, "second");
  EXPECT_EQ(recorder->calls[3].frame, 30);
  // Runs 30 frames beyond the end at frame 60. "end" must be there once, although the playhead
  // stays on its time.
  Frames(60);  // held at the end from frame 60 on
  EXPECT_EQ(recorder->Names(), (Names{"start", "tie1", "tie2", "second", "end"}));
  EXPECT_EQ(recorder->calls[4].frame, 60);
  for (auto& c : recorder->calls) EXPECT_EQ(c.phase, Phase::Timelines) << c.what;
}

TEST_F(Timeline, SetTimeJumpsOverClipsAndAClipAtTheNewTimeStillFires) {
  // The jump from 1/30 to 1.0 passes "a" at 0.5, which must not be made up for. "b" lies exactly
  // on the new time and comes with the next frame.
  Play(Asset(2, "hold", {{0.5, "a"}, {1.0, "b"}, {1.5, "c"}}));
  Frames(1);
  player->SetTime(1.0);
  EXPECT_DOUBLE_EQ(player->Time(), 1.0);
  EXPECT_TRUE(recorder->calls.empty());  // setting the time fires nothing by itself
  Frames(1);
  EXPECT_EQ(recorder->Names(), (Names{"b"}));
  Frames(30);
  EXPECT_EQ(recorder->Names(), (Names{"b", "c"}));

  // Back before a clip: it comes again.
  player->SetTime(0.4);
  // 40 frames from 0.4 reach about 1.73, past all three clips but short of the end at 2.
  Frames(40);
  EXPECT_EQ(recorder->Names(), (Names{"b", "c", "a", "b", "c"}));
}

// What a timeline of length 1 must have done after 2.5 s under one wrap mode: the marks fired,
// whether it still plays, and where its playhead stands.
struct WrapCase {
  const char* name;
  const char* wrap;
  Names fired;
  bool playing;
  double time;
};
void PrintTo(const WrapCase& c, std::ostream* os) {
  *os << c.name;
}

class TimelineEnd : public Timeline, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(TimelineEnd, AfterTwoAndAHalfLengths) {
  const WrapCase& c = GetParam();
  Play(Asset(1, c.wrap, {{0, "start"}, {0.5, "mid"}, {1.0, "end"}}));
  // 75 frames are 2.5 s. "none" and "hold" both end at 1.0 and differ only in whether the player
  // still counts as playing. "loop" has done two whole passes and half of a third: 2.5 - 2 = 0.5,
  // with "mid" just reached.
  Frames(75);
  EXPECT_EQ(recorder->Names(), c.fired);
  EXPECT_EQ(player->IsPlaying(), c.playing);
  // A player that ran out under "none" reports Paused.
  EXPECT_EQ(player->State(), c.playing ? PlayState::Playing : PlayState::Paused);
  EXPECT_NEAR(player->Time(), c.time, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Wraps, TimelineEnd,
    ::testing::Values(WrapCase{"NoneStops", "none", {"start", "mid", "end"}, false, 1.0},
                      WrapCase{"HoldStaysAtTheEnd", "hold", {"start", "mid", "end"}, true, 1.0},
                      WrapCase{"LoopFiresAgain",
                               "loop",
                               {"start", "mid", "end", "start", "mid", "end", "start", "mid"},
                               true,
                               0.5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Timeline, PlayAfterTheEndStartsAgainFromZero) {
  Play(Asset(0.5, "none", {{0, "start"}, {0.5, "end"}}));
  // The end is reached after 15 frames; the other five show that a stopped player fires nothing
  // more.
  Frames(20);
  ASSERT_FALSE(player->IsPlaying());
  player->Play();
  // The rewind happens inside Play itself, before a frame has run.
  EXPECT_DOUBLE_EQ(player->Time(), 0);
  Frames(20);
  EXPECT_EQ(recorder->Names(), (Names{"start", "end", "start", "end"}));
}

TEST_F(Timeline, LoopShorterThanAFrameFiresEveryPass) {
  // One frame (1/30 s) is three passes of 0.01 s and a third of the next.
  Play(Asset(0.01, "loop", {{0, "a"}, {0.005, "b"}}));
  Frames(1);
  // 1/30 is about 0.0333, so three passes use 0.03 and about 0.0033 is left. The fourth pass has
  // fired "a" at 0 but not "b" at 0.005, which gives seven marks.
  EXPECT_EQ(recorder->Names(), (Names{"a", "b", "a", "b", "a", "b", "a"}));
  EXPECT_NEAR(player->Time(), 1.0 / 30 - 0.03, 1e-9);
}

TEST_F(Timeline, ThrowingHookIsLoggedAndTheFrameGoesOn) {
  // "Boom" and "after" fall into the same first frame, so "after" shows that the exception did not
  // end that frame's firing, and "later" that the player kept going.
  Play(Asset(1, "none", {{0.01, "Boom"}, {0.02, "after"}, {0.5, "later"}}));
  Frames(30);
  EXPECT_TRUE(log.Contains("Test.json /events/0 Recorder.Boom: boom"));
  EXPECT_EQ(recorder->Names(), (Names{"after", "later"}));
}

TEST_F(Timeline, MissingTargetIsLoggedAndOtherClipsStillFire) {
  std::vector<ContentProblem> problems;
  // Parsed directly, because the Asset helper has no way to give an event a target. The failing
  // clip comes first, so the second one proves that firing went on past it.
  auto asset = TimelineAsset::Parse(R"({"duration": 1, "events": [
      {"time": 0, "target": "Gone", "component": "Recorder", "operation": "Mark", "argument": "x"},
      {"time": 0, "component": "Recorder", "operation": "Mark", "argument": "here"}]})",
                                    "Test.json", problems);
  Play(asset);
  Frames(1);
  EXPECT_TRUE(log.Contains("no object \"Gone\" below World"));
  EXPECT_EQ(recorder->Names(), (Names{"here"}));
}

TEST_F(Timeline, ScenePathReachesAnActiveRootObjectAndNothingBelowThePlayer) {
  // A leading slash in a target means a path from the scene's root instead of one below the
  // player. The child named Recorder is a decoy: "/Recorder" must not find it, as it is not a root
  // object.
  ObjectHandle managers = Create("Managers");
  auto& manager = managers->AddComponent<Recorder>();
  Create("Recorder", world)->AddComponent<Recorder>();  // below the player, by the same name: not it
  std::vector<ContentProblem> problems;
  auto asset = TimelineAsset::Parse(R"({"duration": 1, "events": [
      {"time": 0, "target": "/Managers", "component": "Recorder", "operation": "Mark", "argument": "scene"},
      {"time": 0, "target": "/Recorder", "component": "Recorder", "operation": "Mark", "argument": "below"},
      {"time": 0.5, "target": "/Managers", "component": "Recorder", "operation": "Mark", "argument": "inactive"}]})",
                                    "Test.json", problems);
  ASSERT_TRUE(problems.empty()) << problems.front().ToString();
  Play(asset);
  Frames(1);
  EXPECT_EQ(manager.Names(), (Names{"scene"}));
  EXPECT_TRUE(log.Contains("no active object \"/Recorder\" in the scene"));
  // Switched off before the clip at 0.5 is reached, and so it can no longer be found. An event
  // target below the player may be inactive, but a scene path needs an active object.
  managers->SetActive(false);
  Frames(30);
  EXPECT_EQ(manager.Names(), (Names{"scene"}));
  EXPECT_TRUE(log.Contains("no active object \"/Managers\" in the scene"));
}

// ---------------------------------------------------------------- hooks acting on their player

TEST_F(Timeline, HookAssigningAnotherAssetStartsItAtZeroWithoutTheOldClips) {
  // Held by the test as well, so that the player's asset can be compared with it afterwards.
  auto next = Asset(1, "none", {{0, "b0"}, {0.5, "b1"}});
  recorder->then = [&](const std::string& what) {
    if (what != "switch") return;
    // Replaces the asset while one of its own clips is being fired. Evaluate writes the state at
    // time 0 without firing, so "b0" still has to wait for the next frame.
    player->SetAsset(next);
    player->SetTime(0);
    player->Evaluate();
    player->Play();
  };
  std::weak_ptr<const TimelineAsset> old;
  {
    // The three clips lie within the first frame. "a3" would therefore follow "switch" if the
    // player went on through the old clip list.
    auto first = Asset(1, "none", {{0.01, "a1"}, {0.02, "switch"}, {0.03, "a3"}});
    old = first;
    Play(std::move(first));  // only the player holds it: freed mid-advance if nothing else does
  }
  Frames(1);
  EXPECT_EQ(recorder->Names(), (Names{"a1", "switch"}));
  EXPECT_EQ(recorder->last, "switch");
  // Whatever kept the old asset alive during the advance must let go of it by the end of the
  // frame.
  EXPECT_TRUE(old.expired());
  EXPECT_EQ(player->Asset(), next);
  // The rest of the frame is not spent on the new asset, whose playhead stays at 0 until the next
  // one.
  EXPECT_DOUBLE_EQ(player->Time(), 0);
  Frames(1);
  EXPECT_EQ(recorder->Names(), (Names{"a1", "switch", "b0"}));
  Frames(14);
  EXPECT_EQ(recorder->Names(), (Names{"a1", "switch", "b0", "b1"}));
  EXPECT_EQ(recorder->calls.back().frame, 16);  // 0.5 s after frame 1, when B started
}

TEST_F(Timeline, HookAtTheEndChainingToAnotherAssetKeepsPlaying) {
  // The switch happens on the last clip of the old timeline, just where wrap "none" would stop the
  // player. No SetTime is called here, and "idle" at 0.1 still comes three frames later, so the
  // new asset counts from 0.
  auto idle = Asset(1, "none", {{0.1, "idle"}});
  recorder->then = [&](const std::string& what) {
    if (what == "finish") {
      player->SetAsset(idle);
      player->Play();
    }
  };
  Play(Asset(0.5, "none", {{0.5, "finish"}}));
  Frames(15);
  ASSERT_EQ(player->Asset(), idle);
  EXPECT_TRUE(player->IsPlaying());  // the old asset's wrap none does not stop the new one
  Frames(3);
  EXPECT_EQ(recorder->Names(), (Names{"finish", "idle"}));
}

TEST_F(Timeline, PauseFreezesTimeAndResumeGoesOnFromThere) {
  Play(Asset(1, "none", {{0.5, "half"}}));
  // 10 frames before the pause and 5 after it make 15, or 0.5 s. The 30 frames in between must not
  // count, so the clip may not come after 4 of the 5.
  Frames(10);
  player->Pause();
  EXPECT_FALSE(player->IsPlaying());
  const double frozen = player->Time();
  EXPECT_NEAR(frozen, 10.0 / 30, 1e-9);
  Frames(30);
  EXPECT_DOUBLE_EQ(player->Time(), frozen);
  EXPECT_TRUE(recorder->calls.empty());
  player->Resume();
  Frames(4);
  EXPECT_TRUE(recorder->calls.empty());
  Frames(1);  // 15 frames of play in all
  EXPECT_EQ(recorder->Names(), (Names{"half"}));
  EXPECT_NEAR(player->Time(), 0.5, 1e-9);
}

// A hook that pauses or disables its player stops the frame's firing; the rest fires once it goes on.
struct HoldBackCase {
  const char* name;
  void (*stop)(TimelinePlayer&);
  void (*go)(TimelinePlayer&);
};
void PrintTo(const HoldBackCase& c, std::ostream* os) {
  *os << c.name;
}

class HoldBack : public Timeline, public ::testing::WithParamInterface<HoldBackCase> {};

TEST_P(HoldBack, RestOfTheFrameWaitsUntilThePlayerGoesOn) {
  recorder->then = [&](const std::string& what) {
    // Runs while the first frame is firing. "stop" at 0.01 and "held" at 0.02 both belong to that
    // frame, so "held" is already due when the player is stopped.
    if (what == "stop") GetParam().stop(*player);
  };
  Play(Asset(1, "none", {{0.01, "stop"}, {0.02, "held"}}));
  // Five frames, so that a clip that is merely one frame late would be noticed.
  Frames(5);
  EXPECT_EQ(recorder->Names(), (Names{"stop"}));
  GetParam().go(*player);
  // One frame after going on, the held clip must arrive, once and without "stop" being repeated.
  Frames(1);
  EXPECT_EQ(recorder->Names(), (Names{"stop", "held"}));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, HoldBack,
    ::testing::Values(
        HoldBackCase{"Pause", [](TimelinePlayer& p) { p.Pause(); }, [](TimelinePlayer& p) { p.Resume(); }},
        HoldBackCase{"Disable", [](TimelinePlayer& p) { p.SetEnabled(false); },
                     [](TimelinePlayer& p) { p.SetEnabled(true); }},
        HoldBackCase{"DeactivateObject", [](TimelinePlayer& p) { p.GetObject().SetActive(false); },
                     [](TimelinePlayer& p) { p.GetObject().SetActive(true); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Timeline, DisabledPlayerStandsStill) {
  Play(Asset(1, "none", {}));
  // 10 frames of play, 10 disabled and 5 more of play: only 15 count, which gives 0.5 s. Enabling
  // the player again is enough; no new Play is needed.
  Frames(10);
  player->SetEnabled(false);
  Frames(10);
  EXPECT_NEAR(player->Time(), 10.0 / 30, 1e-9);
  player->SetEnabled(true);
  Frames(5);
  EXPECT_NEAR(player->Time(), 0.5, 1e-9);
}

// ---------------------------------------------------------------- activation

class Activation : public Timeline {
 protected:
  Activation() {
    fx = Create("Fx", Create("Effects", world));
    // Two clips on one object; held at the end by the second.
    asset = Asset(
        3, "hold", {{1.5, "mid"}},
        R"({"target": "Effects/Fx", "start": 1, "end": 2}, {"target": "Effects/Fx", "start": 2.5, "end": 3})");
  }
  ObjectHandle fx;
  std::shared_ptr<const TimelineAsset> asset;
};

TEST_F(Activation, ObjectIsActiveOnlyWhileThePlayheadIsInsideItsClips) {
  Play(asset);
  // Frame numbers divided by 30 give the times. Frame 30 is 1.0, where the first clip switches on,
  // and frame 60 is 2.0, where it is already off: the start belongs to a clip, the end does not.
  // Frame 120 is still on, because the second clip ends with the timeline and "hold" keeps the
  // last state.
  const std::vector<std::pair<long long, bool>> expected = {{1, false}, {29, false}, {30, true},
                                                            {59, true}, {60, false}, {74, false},
                                                            {75, true}, {90, true},  {120, true}};
  for (auto [frame, active] : expected) {
    // Steps by the difference to the current frame, so the list has to stay in ascending order.
    Frames(static_cast<int>(frame - Frame()));
    EXPECT_EQ(fx->ActiveSelf(), active) << "frame " << frame;
  }
}

TEST_F(Activation, ObjectSwitchedOffElsewhereStaysOffUntilItsNextClip) {
  Play(asset);
  Frames(35);
  ASSERT_TRUE(fx->ActiveSelf());
  fx->SetActive(false);  // e.g. an effect stopped by other code
  // Frame 55 is about 1.83 s, still inside the first clip. The object stays off, so the player
  // does not write the active state again on every frame of a clip.
  Frames(20);
  EXPECT_FALSE(fx->ActiveSelf());
  Frames(30);  // t = 2.83: inside the second clip
  EXPECT_TRUE(fx->ActiveSelf());
}

TEST_F(Activation, EvaluateWritesTheStateAtTheCurrentTimeWithoutFiring) {
  player->SetAsset(asset);
  // Moving the playhead alone writes no activation; the object is still on because it was created
  // that way. To see Evaluate at work, the test first goes to 0.5, outside the clips, where it
  // must switch the object off.
  player->SetTime(1.5);
  EXPECT_TRUE(fx->ActiveSelf());  // nothing written yet
  player->SetTime(0.5);
  player->Evaluate();
  EXPECT_FALSE(fx->ActiveSelf());
  player->SetTime(1.5);
  player->Evaluate();
  EXPECT_TRUE(fx->ActiveSelf());
  // Evaluate at 1.5 has switched the object on without firing the event at that very time.
  EXPECT_TRUE(recorder->calls.empty());
  // Playing on from 1.5: the clip at 1.5 has not fired, so it does now.
  player->Play();
  Frames(1);
  EXPECT_EQ(recorder->Names(), (Names{"mid"}));
}

TEST_F(Activation, ReplacingTheAssetOrStoppingSwitchesOffWhatItHeld) {
  Play(asset);
  Frames(35);
  ASSERT_TRUE(fx->ActiveSelf());
  // The new asset has no activations, and the object goes off inside SetAsset without waiting for
  // a frame. Otherwise nothing would be left to switch it off.
  player->SetAsset(Asset(1, "none", {}));
  EXPECT_FALSE(fx->ActiveSelf());

  Play(asset);
  Frames(35);
  ASSERT_TRUE(fx->ActiveSelf());
  player->Stop();
  // Stop takes effect at once too: it releases the object, ends playing and returns the playhead
  // to 0.
  EXPECT_FALSE(fx->ActiveSelf());
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_DOUBLE_EQ(player->Time(), 0);
}

// Switching an object on wakes its components; one of them may replace the player's asset.
struct WakeHook : Component {
  std::function<void()> onEnable;
  void OnEnable() override {
    if (onEnable) onEnable();
  }
};

TEST_F(Activation, ComponentWokenByAnActivationMayReplaceTheAsset) {
  ObjectHandle other = Create("Other", world);
  auto& wake = fx->AddComponent<WakeHook>();
  // The object must be off first, or the activation would change nothing and OnEnable would not
  // run. The callback is set after this, so it can only be triggered by the timeline.
  fx->SetActive(false);
  auto plain = Asset(1, "none", {});
  wake.onEnable = [&] { player->SetAsset(plain); };
  // Fx comes on and replaces the asset, which releases Fx again; Other's clip (off at 0) belongs
  // to the old asset and is not applied.
  Play(Asset(
      1, "none", {},
      R"({"target": "Effects/Fx", "start": 0, "end": 1}, {"target": "Other", "start": 0.5, "end": 1})"));
  // At time 0 Fx is due on and Other is due off. Fx is handled first and its component replaces
  // the asset, so Other still being active shows that the old asset's remaining activations were
  // dropped.
  Frames(1);
  EXPECT_EQ(player->Asset(), plain);
  EXPECT_FALSE(fx->ActiveSelf());
  EXPECT_TRUE(other->ActiveSelf());
}

// ---------------------------------------------------------------- scene files and installation

TEST(TimelineScene, PlayerFromASceneFileLoadsItsAssetAndPlaysOnAwake) {
  testing_support::TempDir dir;
  // The single mark is at time 0, so one step is enough to tell a playing timeline from an idle
  // one.
  dir.Write("TIMELINE/Wave.json", TimelineText(1, "none", {{0, "hello"}}));
  // Both objects name the same asset and differ only in playOnAwake. Idle must have its asset
  // loaded and yet not play.
  dir.Write("scenes/Stage.json", R"({"objects": [
      {"name": "Auto", "components": [{"type": "Recorder"},
                                      {"type": "TimelinePlayer", "playOnAwake": true, "asset": "TIMELINE/Wave"}]},
      {"name": "Idle", "components": [{"type": "Recorder"}, {"type": "TimelinePlayer", "asset": "TIMELINE/Wave"}]}]})");
  // The types have to be registered before the scene is read, since the file refers to components
  // by name. Registry, resources and library are declared outside the inner block because the
  // engine uses the library by pointer and the loader captures the resources by reference, so they
  // must outlive the engine.
  ComponentRegistry registry;
  RegisterTimelineComponents(registry);
  registry.Register<Recorder>();
  Resources resources(dir.Path());
  ContentLibrary library(dir.Path(), registry, nullptr);
  {
    testing_support::LogCapture log;
    Engine e;
    auto& timelines = TimelineSystem::Of(e);
    RegisterRecorderHooks(timelines.Hooks());
    // Set before LoadScene, because the players in the file give their asset as a path that this
    // function turns into a timeline.
    timelines.SetLoader([&](const std::string& path) { return LoadTimelineAsset(resources, path); });
    e.SetSceneSource(&library);
    ASSERT_TRUE(e.LoadScene("Stage"));
    EXPECT_TRUE(library.TakeProblems().empty());
    e.Step();
    Object* autoPlay = e.FindByPath("Auto").Get();
    Object* idle = e.FindByPath("Idle").Get();
    ASSERT_TRUE(autoPlay && idle);
    EXPECT_EQ(autoPlay->GetComponent<Recorder>()->Names(), (Names{"hello"}));
    EXPECT_TRUE(autoPlay->GetComponent<TimelinePlayer>()->IsPlaying());
    auto* idlePlayer = idle->GetComponent<TimelinePlayer>();
    EXPECT_TRUE(idlePlayer->Asset());
    EXPECT_FALSE(idlePlayer->IsPlaying());
    EXPECT_TRUE(idle->GetComponent<Recorder>()->calls.empty());
  }
}

// The first player of an engine made by a hook of the timelines phase itself: the system is
// installed without disturbing the hooks being run.
TEST(TimelineInstall, FirstPlayerCreatedDuringTheTimelinesPhase) {
  Engine e;
  TimelinePlayer* player = nullptr;
  Recorder* recorder = nullptr;
  for (int i = 0; i < 8; ++i) {
    // Eight hooks share the phase so that there are others still to run when the first one
    // installs the timeline system. Only hook 0 does any work, and only once, as player is set
    // after that. The index is captured by value because the loop variable is gone when the hooks
    // run.
    e.AddPhaseHook(Phase::Timelines, [&, i] {
      if (i != 0 || player) return;
      ObjectHandle o = e.CreateObject("Late");
      recorder = &o->AddComponent<Recorder>();
      player = &o->AddComponent<TimelinePlayer>();
      // The first use of the system for this engine happens here, inside the phase it belongs to.
      RegisterRecorderHooks(TimelineSystem::Of(e).Hooks());
      std::vector<ContentProblem> problems;
      player->SetAsset(TimelineAsset::Parse(TimelineText(1, "none", {{0, "go"}}), "Late.json", problems));
      player->Play();
    });
  }
  e.Step();
  ASSERT_TRUE(player);
  // The new player does not advance in the step that created it. Its clip at 0 comes with the
  // second step, exactly once.
  EXPECT_TRUE(recorder->calls.empty());
  e.Step();
  EXPECT_EQ(recorder->Names(), (Names{"go"}));
}

}  // namespace
