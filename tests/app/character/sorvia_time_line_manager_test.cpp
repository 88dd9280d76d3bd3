/*
 * The timeline director runs here in the scene of PerformanceTest, where its first frame picks the
 * opening timeline. Tests then call the director or change the state, step time and read which
 * timeline is assigned and which state holds. The fixture's loader notes the state at each load,
 * which shows whether a state change came before or after it. Tests that loop over scenes drop the
 * host and start a new one, so that one scene leaves nothing behind for the next.
 */
#include <gtest/gtest.h>

#include <map>

#include "app/character/performance_fixture.h"
#include "character/sorvia_timeline_effect_manager.h"
#include "core/data_key.h"
#include "core/save_data_manager.h"
#include "platform/audio/audio_output.h"
#include "platform/object/layers.h"
#include "platform/render/camera.h"
#include "platform/render/particle_system.h"
#include "platform/storage/key_value_store.h"
#include "ui/game_ui_manager.h"
#include "world/bg_manager.h"
#include "world/elvarn_material_controller.h"

namespace {

using Ravo::manager::AR_MODE;
using Ravo::manager::DATA_KEY;
using Ravo::manager::SORVIA_STATE;

// Inside this class the name Director means the test class and hides the base's alias for the
// manager, so the manager's type has to be spelled out in full.
class Director : public testing_support::PerformanceTest {
 protected:
  // StartScene calls this before the app starts. The timeline has no events and lasts half a
  // second, so a test can reach its end quickly.
  void WriteExtraContent() override {
    content.Write("TIMELINE/Short.json", R"({ "duration": 0.5 })");
  }
  // Needs the `ui` object, which StartScene creates last, so call it after that.
  void AddHud() { ui->AddComponent<Ravo::manager::GameUIManager>(); }
  // This and the two accessors below dereference a manager's slot, so they may be used only once
  // StartScene has loaded the scene.
  Ravo::manager::SaveDataManager& save() { return *Ravo::manager::SaveDataManager::Slot(); }
  Ravo::manager::ElvarnMaterialController& character() { return *Ravo::manager::ElvarnMaterialController::Slot(); }
  Ravo::manager::SorviaTimelineEffectManager& effects() {
    return *Ravo::manager::SorviaTimelineEffectManager::Slot();
  }
};

TEST_F(Director, StartsWithSleepInPlaneModeAndIdleInMarkerMode) {
  for (auto [scene, first, mode] : {std::tuple{"AR", "TIMELINE/Sleep", AR_MODE::NONMARKER},
                                    std::tuple{"MarkerAR", "TIMELINE/Idle", AR_MODE::MARKER}}) {
    SCOPED_TRACE(scene);
    host.reset();
    // The list belongs to the fixture and outlives the host, so without this the second scene
    // would also count the first one's load.
    loads.clear();
    StartScene(scene);
    EXPECT_EQ(state().GetARMode(), mode);
    EXPECT_EQ(Playing(), "") << "nothing is assigned before the first frame";
    Frames(1);
    EXPECT_EQ(Playing(), first);
    EXPECT_TRUE(player().IsPlaying());
    EXPECT_EQ(loads.size(), 1u);
    // This compares enumerators by value and so depends on the idle state being numbered after
    // PLANE_SEARCH.
    EXPECT_LE(state().SorviaState, SORVIA_STATE::PLANE_SEARCH) << "starting never enters the idle state";
  }
}

TEST_F(Director, OnlyChainingToIdleEntersTheIdleStateAndBeforeTheLoad) {
  StartScene();
  Frames(1);
  struct Case {
    const char* what;
    std::function<void(Ravo::manager::SorviaTimeLineManager&)> call;
    std::string path;
    SORVIA_STATE stateAtLoad;
  };
  // Entering the idle state takes both the chaining call and the exact name "Idle". The loader
  // notes the path before it tries to load, so the "idle" case needs no file of that name.
  const std::vector<Case> cases = {
      {"chain to Idle", [](auto& d) { d.PlayNextPlayableAssets("Idle"); }, "TIMELINE/Idle",
       SORVIA_STATE::VELKIN_MOTION_SELECT},
      {"chain to Idle2", [](auto& d) { d.PlayNextPlayableAssets("Idle2"); }, "TIMELINE/Idle2",
       SORVIA_STATE::VELKIN_PLAYING_MOTION},
      {"chain to idle (case differs)", [](auto& d) { d.PlayNextPlayableAssets("idle"); }, "TIMELINE/idle",
       SORVIA_STATE::VELKIN_PLAYING_MOTION},
      {"load Idle", [](auto& d) { d.LoadTimeline("Idle", true); }, "TIMELINE/Idle",
       SORVIA_STATE::VELKIN_PLAYING_MOTION},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The first case leaves the idle state behind, so each case has to start from the same state
    // again.
    state().ChangeState(SORVIA_STATE::VELKIN_PLAYING_MOTION);
    loads.clear();
    c.call(director());
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].path, c.path);
    EXPECT_EQ(loads[0].stateAtLoad, c.stateAtLoad);
    EXPECT_EQ(state().SorviaState, c.stateAtLoad);
  }
}

TEST_F(Director, KeepsOneTimelineResidentAndAMissingOneLeavesThePlayerEmpty) {
  StartScene();
  Frames(1);
  director().LoadTimeline("Magic", true);
  director().PlayNextPlayableAssets("Whisper");
  std::vector<std::string> timelines;
  for (auto& p : host->Resources().ResidentPaths())
    if (p.rfind("TIMELINE/", 0) == 0) timelines.push_back(p);
  // Sleep, Magic and Whisper have been loaded one after the other by now, and only the last may
  // still be in memory.
  EXPECT_EQ(timelines, std::vector<std::string>{"TIMELINE/Whisper"});

  // A failed load does not fall back to the timeline before it: the player ends up empty and
  // Whisper is released as well.
  director().LoadTimeline("NoSuchTimeline", true);
  EXPECT_EQ(Playing(), "");
  EXPECT_FALSE(player().IsPlaying());
  EXPECT_TRUE(director().IsTimelinePause());
  EXPECT_FALSE(host->Resources().IsResident("TIMELINE/Whisper"));
}

TEST_F(Director, IdleChoiceIsUniformOverTheFiveVariations) {
  StartScene();
  Frames(1);
  // A fixed seed makes the draws the same in every run, so the test cannot fail by chance now and
  // then.
  engine().SeedRandom(20240611);
  std::map<std::string, int> counts;
  constexpr int kDraws = 2500;
  for (int i = 0; i < kDraws; ++i) {
    loads.clear();
    director().ChoiceIdleMotion();
    ASSERT_EQ(loads.size(), 1u);
    ++counts[loads[0].path];
  }
  ASSERT_EQ(counts.size(), 5u) << ::testing::PrintToString(counts);
  double chiSquare = 0;
  for (int n = 1; n <= 5; ++n) {
    const int seen = counts["TIMELINE/Idle" + std::to_string(n)];
    // Each variation is expected 500 times; one seen 520 times adds 400 / 500 = 0.8 to the sum. A
    // name outside Idle1 to Idle5 would leave one of these at 0, which alone adds 500.
    const double expected = kDraws / 5.0;
    chiSquare += (seen - expected) * (seen - expected) / expected;
  }
  // 4 degrees of freedom: above 18.47 happens by chance once in a thousand.
  EXPECT_LT(chiSquare, 18.47) << ::testing::PrintToString(counts);
  EXPECT_EQ(state().SorviaState, SORVIA_STATE::STORY) << "a variation is not the idle state's entry";
}

TEST_F(Director, WakeCheckPromptsUntilWokenInPlaneModeAndDoesNothingInMarkerMode) {
  struct Case {
    const char* scene;
    bool woken;
    const char* after;
  };
  for (const Case& c : {Case{"AR", false, "TIMELINE/Sleep"}, Case{"AR", true, "TIMELINE/Getup"},
                        Case{"MarkerAR", false, "TIMELINE/Idle"}, Case{"MarkerAR", true, "TIMELINE/Idle"}}) {
    SCOPED_TRACE(std::string(c.scene) + (c.woken ? " woken" : " asleep"));
    host.reset();
    StartScene(c.scene);
    Frames(1);
    // Setting the flag and calling the check directly avoids waiting for the sleep timeline to get
    // there.
    director().elvarnWakeFlg = c.woken;
    director().CheckElvarnSleepFlg();
    EXPECT_EQ(Playing(), c.after);
  }
}

TEST_F(Director, PlaysSleepThenGetupThenIdleOnceTheUserTapsTheCharacter) {
  StartScene();
  Frames(1);
  state().ChangeState(SORVIA_STATE::VELKIN_SUMMON);
  Seconds(5);  // several wake checks go by
  EXPECT_EQ(Playing(), "TIMELINE/Sleep");
  EXPECT_TRUE(Find("World/ElvarnCharacter/Effects/Snow").ActiveSelf()) << "the sleep timeline snows";

  director().SetElvarnWakeFlag(true);
  // The wake check repeats while he sleeps, so the change comes only with the next one, and the
  // limit is a little over two seconds.
  ASSERT_TRUE(RunUntilPlaying("TIMELINE/Getup", 2.1)) << "the next wake check gets him up";
  EXPECT_EQ(state().SorviaState, SORVIA_STATE::VELKIN_SUMMON);
  ASSERT_TRUE(RunUntilPlaying("TIMELINE/Idle", 6.1));
  // The summon state lasts through the whole of Getup; only the chain to Idle changes it.
  EXPECT_EQ(state().SorviaState, SORVIA_STATE::VELKIN_MOTION_SELECT);
  Frames(2);
  EXPECT_FALSE(Find("World/chair").ActiveSelf()) << "plane mode drops the props on entering the idle state";
  EXPECT_FALSE(Find("World/table").ActiveSelf());

  bool greeted = false;
  // The records keep what was played earlier, so the greeting can be looked up after its timeline
  // has ended.
  for (const auto& r : host->Audio().Records()) greeted |= r.clip == "VOICE/getup_ohayo";
  EXPECT_TRUE(greeted);

  Seconds(5.1);
  const std::string variation = Playing();
  // Exactly one character longer than "TIMELINE/Idle" and starting with it: this accepts Idle1 and
  // rejects Idle itself.
  EXPECT_TRUE(variation.size() == std::string("TIMELINE/IdleN").size() && variation.rfind("TIMELINE/Idle", 0) == 0)
      << variation;
}

TEST_F(Director, IsTimelinePauseBeforeLoadingAfterPausingAndAtTheEnd) {
  StartScene();
  EXPECT_TRUE(director().IsTimelinePause()) << "before any load";
  Frames(1);
  EXPECT_FALSE(director().IsTimelinePause());
  director().TimelinePause(true);
  EXPECT_TRUE(director().IsTimelinePause());
  director().TimelinePause(false);
  EXPECT_FALSE(director().IsTimelinePause());
  // Short lasts 0.5 seconds, so 0.6 takes it past its end without any call to pause.
  director().LoadTimeline("Short", true);
  Seconds(0.6);
  EXPECT_TRUE(director().IsTimelinePause()) << "a timeline that ran to its end";
}

// The app may go to the background in the frame the world is placed, before the director's first
// frame: the first timeline then waits at its start for the resume; a resume before that frame
// undoes the pause.
TEST_F(Director, APauseBeforeTheFirstFrameHoldsTheFirstTimelineAtItsStart) {
  for (bool resumedBeforeStart : {false, true}) {
    SCOPED_TRACE(resumedBeforeStart ? "paused and resumed before the start" : "paused before the start");
    host.reset();
    StartScene();
    // No timeline is assigned yet, so the director has to remember the request and apply it when
    // its first frame loads one.
    director().TimelinePause(true);
    if (resumedBeforeStart) director().TimelinePause(false);
    Frames(1);
    EXPECT_EQ(Playing(), "TIMELINE/Sleep");
    EXPECT_EQ(player().IsPlaying(), resumedBeforeStart);
    Seconds(1.5);
    if (resumedBeforeStart) {
      EXPECT_GT(player().Time(), 1.4);
      continue;
    }
    // Exactly zero is right here, because a held timeline must not move on by even one frame.
    EXPECT_EQ(player().Time(), 0.0) << "held at its start";
    director().TimelinePause(false);
    Seconds(0.5);
    EXPECT_TRUE(player().IsPlaying());
    // The tolerance of 0.05 covers one frame either way, which is about 0.033 at 30 a second.
    EXPECT_NEAR(player().Time(), 0.5, 0.05);
  }
}

TEST_F(Director, PauseFreezesEffectsAndResumeRestartsOnlyActiveOnes) {
  StartScene();
  Frames(1);
  director().LoadTimeline("Magic", true);
  Seconds(2);
  auto* beam = Find("World/ElvarnCharacter/Charelvarn/Model/Elvarn/root/hips/spine/chest/shoulder.R/upper_arm.R/forearm.R/hand.R/Beam").GetComponent<engine::ParticleSystem>();
  auto* gate = Find("World/ElvarnCharacter/Effects/Gate").GetComponent<engine::ParticleSystem>();
  ASSERT_TRUE(beam->IsPlaying());
  gate->GetObject().SetActive(true);  // as a timeline would
  Frames(3);
  // This switches the gate off while its timeline goes on, so the resume below has an inactive
  // effect that it must leave alone.
  effects().PauseEffect(Ravo::manager::TIMELINE_EFFECT::GATE, true);  // as the HUD does
  EXPECT_FALSE(gate->GetObject().ActiveSelf());

  director().TimelinePause(true);
  // A copy, to compare with the live particles a second later. It must not be empty, since the
  // first particle is read below.
  const auto frozen = beam->Particles();
  const double time = player().Time();
  ASSERT_FALSE(frozen.empty());
  Seconds(1);
  EXPECT_TRUE(beam->IsPaused());
  ASSERT_EQ(beam->Particles().size(), frozen.size());
  EXPECT_EQ(beam->Particles().front().position, frozen.front().position);
  EXPECT_EQ(player().Time(), time);

  director().TimelinePause(false);
  EXPECT_TRUE(beam->IsPlaying());
  // Resuming restarts the beam, which was active when the pause came, but does not bring back the
  // gate.
  EXPECT_FALSE(gate->GetObject().ActiveSelf());
  EXPECT_FALSE(gate->IsPlaying());
  Frames(1);
  EXPECT_GT(player().Time(), time);
}

TEST_F(Director, StandardMotionEndReturnsToIdleUnlessTheFirstPlayHasSeenBothMotions) {
  struct Case {
    bool allActions, firstPlayComplete;
    bool backToIdle;
  };
  // Only the last case stays where it is: both motions seen while the first play is not yet
  // complete. The other three go back to Idle.
  for (const Case& c : {Case{false, false, true}, Case{false, true, true}, Case{true, true, true},
                        Case{true, false, false}}) {
    SCOPED_TRACE(::testing::Message() << "all actions " << c.allActions << ", first play " << c.firstPlayComplete);
    host.reset();
    StartScene();
    AddHud();
    Frames(1);
    save().SaveDataSet(DATA_KEY::ALLACTION_PLAY, c.allActions);
    save().SaveDataSet(DATA_KEY::FIRSTPLAY_COMPLETE, c.firstPlayComplete);
    director().LoadTimeline("Magic", true);
    // Set after the load, so that this state is still there to be found if the director does not
    // chain to Idle.
    state().ChangeState(SORVIA_STATE::VELKIN_PLAYING_MOTION);
    director().FinishStandardMotion();
    EXPECT_EQ(Playing(), c.backToIdle ? "TIMELINE/Idle" : "TIMELINE/Magic");
    EXPECT_EQ(state().SorviaState,
              c.backToIdle ? SORVIA_STATE::VELKIN_MOTION_SELECT : SORVIA_STATE::VELKIN_PLAYING_MOTION);
  }
}

TEST_F(Director, FirstPlayLeaveStoresCompletionBeforeThePopupShows) {
  StartScene();
  AddHud();
  Frames(1);
  director().LoadTimeline("Leave", true);
  // The popup step begins with its diagnostic line: by then the flag must be on disk.
  std::optional<int> storedAtPopup;
  const auto file = data.Path() / "data" / "store.db";
  const int sink = engine::Log::AddSink([&](engine::LogLevel, std::string_view m) {
    // Opens the store file a second time instead of asking the save manager, so a value that is
    // only in memory would not be seen.
    if (m == "popup") storedAtPopup = engine::KeyValueStore::Open(file)->GetInt("firstplay_comp", 0);
  });
  director().FinishLeaveMotion();
  // The sink refers to local variables, so it has to go before they do.
  engine::Log::RemoveSink(sink);
  EXPECT_EQ(storedAtPopup, 1);
  EXPECT_TRUE(director().IsTimelinePause());
  EXPECT_EQ(Playing(), "TIMELINE/Leave");
}

TEST_F(Director, RepeatPlayLeaveHidesTheWorldAndShowsTheCharacterInTheRealWorld) {
  StartScene();
  AddHud();
  Frames(1);
  save().SaveDataSet(DATA_KEY::FIRSTPLAY_COMPLETE, true);
  engine::Camera* camera = engine::Camera::Main();
  ASSERT_NE(camera, nullptr);
  camera->cullingMask = engine::kAllLayers;
  // He is first given the other world's stencil and hidden, so the values checked below can only
  // come from FinishLeaveMotion.
  character().SetAnotherWorldStencil();
  character().HideElvarn(0, nullptr, false);
  director().LoadTimeline("Leave", true);
  state().ChangeState(SORVIA_STATE::VELKIN_RETURN);

  director().FinishLeaveMotion();
  // The camera began with all layers, so the mask must equal that minus exactly these three, and
  // losing any other layer fails as well.
  EXPECT_EQ(camera->cullingMask,
            engine::kAllLayers & ~engine::MaskFromNames({"ARWorld", "ARVelkin", "AnotherWorld"}));
  ASSERT_FALSE(character().renList.empty());
  for (auto& r : character().renList)
    for (auto& m : r->Materials()) {
      EXPECT_EQ(m->FindInt("_StencilComp"), 8);
      EXPECT_EQ(m->FindFloat("_DissolveHeight"), 2.0f);
    }
  EXPECT_EQ(Playing(), "TIMELINE/Idle");
  // Idle is assigned and its state entered, but the player is held.
  EXPECT_TRUE(director().IsTimelinePause());
  EXPECT_EQ(state().SorviaState, SORVIA_STATE::VELKIN_MOTION_SELECT);
}

TEST_F(Director, PropsLeaveForGoodInPlaneModeAndOnlyDissolveInMarkerMode) {
  for (const char* scene : {"AR", "MarkerAR"}) {
    SCOPED_TRACE(scene);
    const bool marker = std::string(scene) == "MarkerAR";
    host.reset();
    StartScene(scene);
    Frames(1);
    state().ChangeState(SORVIA_STATE::VELKIN_MOTION_SELECT);
    // These frames give the director time to act on the state change.
    Frames(2);
    for (const char* prop : {"World/chair", "World/table", "World/table/top"}) {
      SCOPED_TRACE(prop);
      // A child counts as inactive once its parent is off, so "top" goes with the table without
      // being switched off itself.
      EXPECT_EQ(Find(prop).ActiveInHierarchy(), marker);
      if (marker) {
        EXPECT_FLOAT_EQ(Height(RendererAt(prop)), -2.4f);
      }
    }
    // In marker mode the props were only dissolved, to -2.4, and this brings them back up to 2.0
    // within 3.1 seconds. In plane mode the same call must leave them off.
    director().SleepTimelineShowARWorld();
    Seconds(3.1);
    for (const char* prop : {"World/chair", "World/table", "World/table/leg"}) {
      SCOPED_TRACE(prop);
      EXPECT_EQ(Find(prop).ActiveInHierarchy(), marker) << "nothing brings them back in plane mode";
      if (marker) {
        EXPECT_FLOAT_EQ(Height(RendererAt(prop)), 2.0f);
      }
    }
  }
}

TEST_F(Director, WhisperWaitsForTheUserUntilTheIdleStateClearsTheCheck) {
  StartScene();
  Frames(1);
  director().LoadTimeline("Whisper", true);
  state().ChangeState(SORVIA_STATE::VELKIN_WHISPER);
  Seconds(3.5);
  // The flag is up while he waits for the user, and it is the change to the idle state that takes
  // it down.
  EXPECT_TRUE(director().elvarnWhisperCheckFlg);
  EXPECT_FALSE(director().IsTimelinePause()) << "it holds its last pose, still playing";
  state().ChangeState(SORVIA_STATE::VELKIN_MOTION_SELECT);
  Frames(2);
  EXPECT_FALSE(director().elvarnWhisperCheckFlg);
}

TEST_F(Director, LeaveStencilFollowsTheSideTheUserStandsOn) {
  StartScene();
  // Added before the first frame and before the call below, whose result depends on which side the
  // user is on.
  ui->AddComponent<BgManager>();
  Frames(1);
  director().SetLeaveElvarnStencil();  // outside the other world
  for (auto& r : character().renList)
    for (auto& m : r->Materials()) EXPECT_EQ(m->FindInt("_StencilComp"), 3);
}

TEST_F(Director, MarkerWorldDissolvesTheCharacterInAtStart) {
  StartScene("MarkerAR");
  Frames(2);
  engine::Renderer& body = RendererAt("World/ElvarnCharacter/Charelvarn/Model/Elvarn/ElvarnBody");
  // After two frames the dissolve has only just begun and the height is still below zero. By 3.1
  // seconds it has reached 2.0, the value the repeat-play test also expects of him when he is
  // shown.
  EXPECT_LT(Height(body), 0.0f);
  Seconds(3.1);
  EXPECT_FLOAT_EQ(Height(body), 2.0f);
}

}  // namespace
