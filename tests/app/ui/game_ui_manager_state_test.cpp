// The HUD follows the published experience state: which buttons are usable in which state, in the
// plane and the marker scene, and what happens to an open action list.
#include <gtest/gtest.h>

#include "hud_fixture.h"

namespace {

using testing_support::HudScene;
using testing_support::HudTest;
using S = Ravo::manager::SORVIA_STATE;

struct Expected {
  // Sleep and wait share one flag, as do magic and whisper, because each pair is expected to be
  // enabled together.
  bool actionList, pause, sleepWait, magicWhisper, goback;
};

struct StateRow {
  const char* name;
  bool marker;
  // Stored before the scene starts. Go back needs this flag and also a state in which no motion is
  // running.
  bool allActionPlayed;
  S state;
  Expected hud;
};

// The rows follow a few rules. Sleep and wait stay on throughout, pause comes on from the summon
// and the action list from the motion selection. Magic and whisper go off during a motion, a
// whisper or the return in the plane scene, but stay on in the marker scene. Go back is off in
// those three states even when the flag is stored.
class HudPerState : public HudTest, public ::testing::WithParamInterface<StateRow> {};

TEST_P(HudPerState, EnablesTheButtonsOfTheState) {
  const StateRow& row = GetParam();
  HudScene scene;
  scene.marker = row.marker;
  scene.allActionPlayed = row.allActionPlayed;
  StartScene(scene);
  // Jumps straight to the state in a fresh scene, so a row checks the state itself and not the
  // path that led to it.
  SetState(row.state);
  auto& hud = Hud();
  EXPECT_EQ(hud.actionListButton->Interactable(), row.hud.actionList);
  EXPECT_EQ(hud.pauseButton->Interactable(), row.hud.pause);
  EXPECT_EQ(hud.sleepButton->Interactable(), row.hud.sleepWait);
  EXPECT_EQ(hud.waitButton->Interactable(), row.hud.sleepWait);
  EXPECT_EQ(hud.magicButton->Interactable(), row.hud.magicWhisper);
  EXPECT_EQ(hud.whisperButton->Interactable(), row.hud.magicWhisper);
  EXPECT_EQ(hud.gobackButton->Interactable(), row.hud.goback);
}

// Columns: action list, pause, sleep and wait, magic and whisper, go back.
INSTANTIATE_TEST_SUITE_P(
    Table, HudPerState,
    ::testing::Values(
        StateRow{"PlaneStory", false, false, S::STORY, {false, false, true, true, false}},
        StateRow{"PlaneStoryStored", false, true, S::STORY, {false, false, true, true, true}},
        StateRow{"PlaneFairyMagic", false, true, S::FAIRY_MAGIC, {false, false, true, true, true}},
        StateRow{"PlanePlaneSearch", false, false, S::PLANE_SEARCH, {false, false, true, true, false}},
        StateRow{"PlaneSummon", false, true, S::VELKIN_SUMMON, {false, true, true, true, true}},
        StateRow{"PlaneMotionSelect", false, false, S::VELKIN_MOTION_SELECT, {true, true, true, true, false}},
        StateRow{
            "PlaneMotionSelectStored", false, true, S::VELKIN_MOTION_SELECT, {true, true, true, true, true}},
        StateRow{
            "PlanePlayingMotion", false, true, S::VELKIN_PLAYING_MOTION, {true, true, true, false, false}},
        StateRow{"PlaneWhisper", false, true, S::VELKIN_WHISPER, {true, true, true, false, false}},
        StateRow{"PlaneReturn", false, true, S::VELKIN_RETURN, {true, true, true, false, false}},
        StateRow{"MarkerPlaneSearch", true, true, S::PLANE_SEARCH, {false, false, true, true, true}},
        StateRow{"MarkerMotionSelect", true, false, S::VELKIN_MOTION_SELECT, {true, true, true, true, false}},
        StateRow{
            "MarkerPlayingMotion", true, true, S::VELKIN_PLAYING_MOTION, {true, true, true, true, false}},
        StateRow{"MarkerWhisper", true, false, S::VELKIN_WHISPER, {true, true, true, true, false}},
        StateRow{"MarkerReturn", true, true, S::VELKIN_RETURN, {true, true, true, true, false}}),
    [](const auto& info) { return std::string(info.param.name); });

// No state is set here: these values come from the scene's start alone. The stored flag already
// enables go back, while the action list waits for the motion selection.
TEST_F(HudTest, FirstFrameHidesTheLoadingMessageAndSetsGoBackFromTheStore) {
  StartScene({.allActionPlayed = true});
  EXPECT_FALSE(Hud().loadingMessage->GetObject().ActiveSelf());
  EXPECT_TRUE(Hud().gobackButton->Interactable());
  EXPECT_FALSE(Hud().actionListButton->Interactable());
}

TEST_F(HudTest, WiresUpWhateverOrderTheCreationStepsRunIn) {
  for (std::uint64_t seed : {1u, 2u, 3u, 4u}) {
    // Has to be set before StartScene, since that is where the objects are created.
    options.shuffleCreationSeed = seed;
    StartScene({.marker = true, .allActionPlayed = true});
    // Uses a case with mixed results: in the marker scene a motion leaves the list and magic
    // buttons on but turns go back off despite the stored flag. A HUD that missed the published
    // state would fail at least one check.
    SetState(S::VELKIN_PLAYING_MOTION);
    EXPECT_TRUE(Hud().actionListButton->Interactable()) << "seed " << seed;
    EXPECT_TRUE(Hud().magicButton->Interactable()) << "seed " << seed;
    EXPECT_FALSE(Hud().gobackButton->Interactable()) << "seed " << seed;
    EXPECT_FALSE(Hint().GetObject().ActiveSelf()) << "seed " << seed;
    // Ends this app before the next seed starts another. Hud() and Hint() look their objects up on
    // each call, so nothing from the old app is carried over.
    host.reset();
  }
}

// Follows one list through four states: opened by a tap, kept during a motion, closed by the plane
// search, and still closed when the motion selection returns.
TEST_F(HudTest, AnOpenListClosesWhenTheWorldGoesAwayAndIsNeverOpenedByTheState) {
  StartScene({});
  SetState(S::VELKIN_MOTION_SELECT);
  Tap(Hud().actionListButton);
  // A reference to the same object throughout, since the HUD hides and shows the list and does not
  // rebuild it.
  auto& list = Hud().actionList->GetObject();
  ASSERT_TRUE(list.ActiveSelf());

  SetState(S::VELKIN_PLAYING_MOTION);
  EXPECT_TRUE(list.ActiveSelf()) << "a motion leaves the list as it was";
  SetState(S::PLANE_SEARCH);
  EXPECT_FALSE(list.ActiveSelf());
  EXPECT_FALSE(Hud().actionListButton->Interactable());
  // The state enables the list button again but leaves the list closed; opening it takes a new
  // tap.
  SetState(S::VELKIN_MOTION_SELECT);
  EXPECT_FALSE(list.ActiveSelf());
}

// A second tap that got through would close the list at once, so the list still being open after
// it proves the tap was dropped. After one more second the third tap closes it.
TEST_F(HudTest, TheActionListButtonTogglesTheListOncePerSecond) {
  StartScene({});
  SetState(S::VELKIN_MOTION_SELECT);
  auto& list = Hud().actionList->GetObject();
  Tap(Hud().actionListButton);
  EXPECT_TRUE(list.ActiveSelf());
  Tap(Hud().actionListButton);  // 2 frames later: inside the throttle window
  EXPECT_TRUE(list.ActiveSelf());
  Seconds(1);
  Tap(Hud().actionListButton);
  EXPECT_FALSE(list.ActiveSelf());
}

}  // namespace
