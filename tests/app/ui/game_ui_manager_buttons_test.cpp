// The HUD's buttons: state filters and throttles on the clicks, the motion swap and its follow-ups,
// the leave flow, reset and the pause icon. A motion swap that starts hides the hint bar, which is
// how these tests see whether a click was taken.
#include <gtest/gtest.h>

#include "ar/ar_common_util.h"
#include "character/sorvia_time_line_manager.h"
#include "character/sorvia_timeline_effect_manager.h"
#include "platform/timeline/timeline_player.h"
#include "hud_fixture.h"
#include "platform/render/sprite.h"
#include "platform/ui/image.h"

namespace {

using Ravo::manager::GameUIManager;
using Ravo::manager::GameUIManagerProbe;
using Ravo::manager::SorviaTimeLineManager;
using testing_support::HudScene;
using testing_support::HudTest;
using S = Ravo::manager::SORVIA_STATE;
using ButtonField = engine::Ref<engine::Button> GameUIManager::*;

// --- pause

class PauseButton : public HudTest {
 protected:
  void SetUp() override {
    StartScene({});
    // The icon is the Image on the button's own object. The tests read it to see whether a click
    // was handled.
    image = Hud().pauseButton->GetObject().GetComponent<engine::Image>();
    ASSERT_TRUE(image);
    image->sprite = nullptr;  // so that a refresh of the icon shows
  }
  // A director that can pause: its timeline player and the effects beside it.
  SorviaTimeLineManager& AddDirector() {
    engine::ObjectHandle world = engine().CreateObject("World");
    auto& player = world->AddComponent<engine::TimelinePlayer>();
    world->AddComponent<Ravo::manager::SorviaTimelineEffectManager>();
    auto& director = world->AddComponent<SorviaTimeLineManager>();
    // The component is built in code here, so its reference to the timeline player has to be set
    // by hand.
    director.director = engine::Ref<engine::TimelinePlayer>(&player);
    return director;
  }
  engine::Image* image = nullptr;
};

TEST_F(PauseButton, WorksFromTheSummonedCharacterOn) {
  SorviaTimeLineManager& director = AddDirector();
  SetState(S::PLANE_SEARCH);
  image->sprite = nullptr;  // the director may have refreshed the icon on its own
  Tap(Hud().pauseButton);
  EXPECT_EQ(image->sprite, nullptr) << "disabled while searching";

  SetState(S::VELKIN_SUMMON);
  Tap(Hud().pauseButton);
  // The expected icon is chosen from the director's state after the tap, so the check holds
  // whether the tap paused or resumed.
  const auto& icon = director.IsTimelinePause() ? Hud().playImage : Hud().pauseImage;
  ASSERT_TRUE(icon);
  EXPECT_EQ(image->sprite, icon);
  // Changing the icon also resizes the button to the width and height of the new sprite.
  EXPECT_EQ(engine::UiRect::Of(Hud().pauseButton->GetObject())->Size(),
            glm::vec2(icon->Width(), icon->Height()));
}

// Three taps: the first finds no director, the second finds one but falls into the window the
// first opened, and the third, a second later, changes the icon.
TEST_F(PauseButton, WithoutADirectorTheClickIsDroppedAfterOpeningTheThrottle) {
  SetState(S::VELKIN_SUMMON);
  Tap(Hud().pauseButton);
  EXPECT_EQ(image->sprite, nullptr);
  AddDirector();
  Frames(1);
  image->sprite = nullptr;  // the director may have refreshed the icon on its own
  Tap(Hud().pauseButton);
  EXPECT_EQ(image->sprite, nullptr) << "the dropped click still opened the 1 s window";
  Seconds(1);
  Tap(Hud().pauseButton);
  EXPECT_NE(image->sprite, nullptr);
}

// --- state filters

struct InterruptRow {
  const char* name;
  // The scene to build: the marker scene when set, otherwise the plane scene.
  bool marker;
  bool forceEnabled;  // the click reaches the filter even though the button is disabled
  // Whether the tap is expected to start a motion swap.
  bool swaps;
};

class MagicDuringAMotion : public HudTest, public ::testing::WithParamInterface<InterruptRow> {};

TEST_P(MagicDuringAMotion, IsDroppedInThePlaneSceneAndInterruptsInTheMarkerScene) {
  const InterruptRow& row = GetParam();
  StartScene({.marker = row.marker});
  // The list is activated directly while the character is idle, so no click on the list button is
  // involved. The motion then starts with the list already open.
  SetState(S::VELKIN_MOTION_SELECT);
  OpenActionList();
  SetState(S::VELKIN_PLAYING_MOTION);
  // Has to follow SetState, because publishing a state sets the button's interactable flag again
  // and would undo this.
  if (row.forceEnabled) Hud().magicButton->SetInteractable(true);
  EXPECT_EQ(TapStartsSwap(Hud().magicButton), row.swaps);
}

// In the first row the disabled button alone could explain the dropped click. The second row
// enables it by hand, so there the click handler's own state check has to refuse. In the marker
// scene the button stays enabled during a motion and the click is taken.
INSTANTIATE_TEST_SUITE_P(Scenes, MagicDuringAMotion,
                         ::testing::Values(InterruptRow{"PlaneScene", false, false, false},
                                           InterruptRow{"PlaneSceneButtonForcedOn", false, true, false},
                                           InterruptRow{"MarkerScene", true, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Both buttons stay interactable in these plane scene states, as the table in HudPerState shows,
// so the refusal of wait comes from its click handler and not from a disabled button.
TEST_F(HudTest, SleepHasNoStateFilterButWaitHas) {
  StartScene({});
  SetState(S::VELKIN_MOTION_SELECT);
  OpenActionList();
  for (S state : {S::VELKIN_PLAYING_MOTION, S::VELKIN_WHISPER, S::VELKIN_RETURN}) {
    SetState(state);
    EXPECT_FALSE(TapStartsSwap(Hud().waitButton)) << Name(state);
    EXPECT_TRUE(TapStartsSwap(Hud().sleepButton)) << Name(state);
    // Lets the window opened by the accepted sleep click run out, or the next state's sleep tap
    // could be dropped for the wrong reason.
    Seconds(1);
  }
}

// The state check comes before the throttle here: the second tap follows about three frames after
// the refused one and is still taken. The pause button behaves differently, as a click dropped for
// want of a director does open its window.
TEST_F(HudTest, ARefusedClickOpensNoThrottleWindow) {
  StartScene({});
  SetState(S::VELKIN_MOTION_SELECT);
  OpenActionList();
  SetState(S::VELKIN_PLAYING_MOTION);
  EXPECT_FALSE(TapStartsSwap(Hud().waitButton));
  SetState(S::VELKIN_MOTION_SELECT);
  EXPECT_TRUE(TapStartsSwap(Hud().waitButton));
}

struct ThrottleRow {
  const char* name;
  // Distance between the starts of the two taps at 30 frames per second: 15 frames are 0.5 s and
  // 36 are 1.2 s.
  int framesApart;
  int swaps;
};

class WaitClicks : public HudTest, public ::testing::WithParamInterface<ThrottleRow> {};

TEST_P(WaitClicks, StartOneSwapPerSecond) {
  StartScene({});
  SetState(S::VELKIN_MOTION_SELECT);
  OpenActionList();
  // The bool counts as 0 or 1, so the sum is the number of swaps started.
  int swaps = TapStartsSwap(Hud().waitButton);
  // For 15 frames apart this waits 13, which with the two frames of the first tap puts the second
  // tap at frame 15.
  Frames(GetParam().framesApart - 2);  // a tap takes two frames
  swaps += TapStartsSwap(Hud().waitButton);
  EXPECT_EQ(swaps, GetParam().swaps);
  EXPECT_EQ(States().SorviaState, S::VELKIN_MOTION_SELECT);
}

INSTANTIATE_TEST_SUITE_P(Gaps, WaitClicks,
                         ::testing::Values(ThrottleRow{"HalfASecond", 15, 1},
                                           ThrottleRow{"OnePointTwoSeconds", 36, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- follow-ups of the swap

struct FollowUpRow {
  const char* name;
  // One of the GameUIManagerProbe functions, which run the HUD's step for the end of a dissolve.
  void (*finish)(GameUIManager&);
  S stateAfter;
  bool magicCounted;
};

class MotionFollowUp : public HudTest, public ::testing::WithParamInterface<FollowUpRow> {};

// Calls the follow-up directly, with no tap before it, so neither the state filter nor the
// throttle plays a part.
TEST_P(MotionFollowUp, SetsTheMotionsStateAndCountsOnlyMagic) {
  StartScene({});
  SetState(S::VELKIN_MOTION_SELECT);
  GetParam().finish(Hud());
  Frames(1);
  EXPECT_EQ(States().SorviaState, GetParam().stateAfter);
  // Index 0 is the magic motion and index 1 the whisper. Only the magic follow-up sets its flag by
  // itself.
  EXPECT_EQ(Hud().isPlayedMotion[0], GetParam().magicCounted);
  EXPECT_FALSE(Hud().isPlayedMotion[1]) << "a whisper counts only once the user came close";
  // This is the plane scene, so even the sleep follow-up brings out no chair; MarkerChair covers
  // the scene that has one.
  EXPECT_FALSE(Hud().showChair);
}

INSTANTIATE_TEST_SUITE_P(
    Motions, MotionFollowUp,
    ::testing::Values(FollowUpRow{"Sleep", GameUIManagerProbe::FinishSleep, S::VELKIN_MOTION_SELECT, false},
                      FollowUpRow{"Wait", GameUIManagerProbe::FinishWait, S::VELKIN_MOTION_SELECT, false},
                      FollowUpRow{"Magic", GameUIManagerProbe::FinishMagic, S::VELKIN_PLAYING_MOTION, true},
                      FollowUpRow{"Whisper", GameUIManagerProbe::FinishWhisper, S::VELKIN_WHISPER, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct ChairRow {
  const char* name;
  // A pointer to member rather than a button, because the rows are built before any HUD exists.
  // The test applies it to the current HUD.
  ButtonField next;
  bool removesChair;
};

class MarkerChair : public HudTest, public ::testing::WithParamInterface<ChairRow> {};

TEST_P(MarkerChair, SleepBringsItOutAndTheNextWaitMagicOrWhisperRemovesIt) {
  // With all actions stored as played the go back button is enabled, so its row sends a real click
  // and not a tap on a disabled button.
  StartScene({.marker = true, .allActionPlayed = true});
  SetState(S::VELKIN_MOTION_SELECT);
  OpenActionList();
  EXPECT_TRUE(TapStartsSwap(Hud().sleepButton));
  EXPECT_FALSE(Hud().showChair) << "the chair comes with the dissolve-in";
  // Stands in for the end of the dissolve; the tap on sleep alone leaves showChair false.
  GameUIManagerProbe::FinishSleep(Hud());
  ASSERT_TRUE(Hud().showChair);

  Tap(Hud().*GetParam().next);
  // Checked straight after the tap, with no follow-up run: the chair has to go when the next swap
  // starts, not when it finishes.
  EXPECT_EQ(Hud().showChair, !GetParam().removesChair);
}

INSTANTIATE_TEST_SUITE_P(NextButton, MarkerChair,
                         ::testing::Values(ChairRow{"Wait", &GameUIManager::waitButton, true},
                                           ChairRow{"Magic", &GameUIManager::magicButton, true},
                                           ChairRow{"Whisper", &GameUIManager::whisperButton, true},
                                           ChairRow{"GoBack", &GameUIManager::gobackButton, false},
                                           ChairRow{"Reset", &GameUIManager::resetButton, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- leave flow

class GoBack : public HudTest, public ::testing::WithParamInterface<bool> {};

// On the first leave the tap opens the story, reading it closes the window, and the end of the
// dissolve then sets VELKIN_RETURN. Once the full play is stored, the tap goes on without the
// story. In both cases allActionPlayed is what enables the go back button.
TEST_P(GoBack, ShowsTheLeaveStoryOnlyBeforeTheFirstFullPlay) {
  const bool firstPlayComplete = GetParam();
  StartScene({.allActionPlayed = true, .firstPlayComplete = firstPlayComplete, .story = true});
  auto& story = *Ravo::manager::MessageManager::Slot();
  ASSERT_FALSE(story.GetObject().ActiveSelf());
  SetState(S::VELKIN_MOTION_SELECT);
  OpenActionList();
  Tap(Hud().gobackButton);

  EXPECT_EQ(story.GetObject().ActiveSelf(), !firstPlayComplete);
  // The scenario written by the fixture holds a single line, hence one message when the story runs
  // and none when it is skipped.
  EXPECT_EQ(story.messageList.size(), firstPlayComplete ? 0u : 1u);
  if (!firstPlayComplete) {
    GameUIManagerProbe::FinishLeaveStory(Hud());
    EXPECT_FALSE(story.GetObject().ActiveSelf());
  }
  Frames(1);
  EXPECT_EQ(States().SorviaState, S::VELKIN_MOTION_SELECT) << "the leave motion waits for the dissolve-out";
  // The second argument tells the HUD whether a story came before the dissolve, so it has to match
  // the path taken above.
  GameUIManagerProbe::FinishLeaveDissolve(Hud(), !firstPlayComplete);
  Frames(1);
  EXPECT_EQ(States().SorviaState, S::VELKIN_RETURN);
}

// Bool() supplies false and then true, named First and Repeat after the stored first play flag.
INSTANTIATE_TEST_SUITE_P(FirstPlay, GoBack, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Repeat" : "First"; });

TEST_F(HudTest, LeaveWithTheStoryButNoStoryPlayerNeverStarts) {
  StartScene({});
  SetState(S::VELKIN_MOTION_SELECT);
  // Asks for the story in a scene built without a MessageManager. Nothing then reports the story
  // as read, so the state stays put through the two seconds.
  Hud().LeaveSetup(true);
  Seconds(2);
  EXPECT_EQ(States().SorviaState, S::VELKIN_MOTION_SELECT);
}

// --- counted motions

TEST_F(HudTest, BothCountedMotionsStoreAllActionPlayOnce) {
  StartScene({});
  SetState(S::VELKIN_MOTION_SELECT);
  // Motion 0 alone stores nothing. Motion 1 completes the pair and causes one write and one flush.
  Hud().CheckLeaveMotionActive(0);
  Hud().CheckLeaveMotionActive(7);  // not a counted motion
  // The fixture attaches its store observer after seeding the scene's keys, so those writes are
  // not part of this count.
  EXPECT_EQ(CountEvents(engine::StoreEventKind::SetInt, "allaction_play"), 0);
  Hud().CheckLeaveMotionActive(1);
  EXPECT_EQ(CountEvents(engine::StoreEventKind::SetInt, "allaction_play"), 1);
  EXPECT_EQ(CountEvents(engine::StoreEventKind::Flush), 1);
  EXPECT_FALSE(Hud().gobackButton->Interactable()) << "the button follows at the next published state";

  // Leaving the idle state and returning to it publishes it again, which is when the go back
  // button picks up the stored flag.
  SetState(S::VELKIN_PLAYING_MOTION);
  SetState(S::VELKIN_MOTION_SELECT);
  ASSERT_TRUE(Hud().gobackButton->Interactable());
  // Repeating both motions must not write again, so the count below is still 1.
  Hud().CheckLeaveMotionActive(0);
  Hud().CheckLeaveMotionActive(1);
  EXPECT_EQ(CountEvents(engine::StoreEventKind::SetInt, "allaction_play"), 1);
}

// --- reset

TEST_F(HudTest, ResetGoesBackToThePlaneSearchRememberingTheIdleState) {
  StartScene({});
  // The scene has no ARCommonUtil of its own; this one lets the test read which state the reset
  // remembers.
  auto& ar = engine().CreateObject("ARCommon")->AddComponent<Ravo::manager::ARCommonUtil>();
  SetState(S::VELKIN_PLAYING_MOTION);
  Tap(Hud().resetButton);
  EXPECT_TRUE(log.Contains("RESET"));
  Frames(1);
  EXPECT_EQ(States().SorviaState, S::PLANE_SEARCH);
  // The tap came during VELKIN_PLAYING_MOTION, yet the idle state is remembered, so the
  // interrupted motion is not what gets recorded.
  EXPECT_EQ(ar.lostTrackingBeforeState, S::VELKIN_MOTION_SELECT);
}

}  // namespace
