// The AR flow steps shared by both back-ends: the touch-OK flag, the hints of a miss, what each
// state switches on and off, and abandoning and restoring the placed world.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "ar/ar_common_util.h"
#include "ar/ar_world_layers.h"
#include "ar/sorvia_point_cloud_manager.h"
#include "ar_scene_fixture.h"
#include "core/sorvia_state_manager.h"
#include "other_areas.h"
#include "platform/render/particle_system.h"
#include "platform/resources/json_asset.h"
#include "platform/resources/resources.h"
#include "touch_queue.h"

namespace {

using Ravo::manager::ARCommonUtil;
using Ravo::manager::SORVIA_STATE;

// Runs the AR scene and drives ARCommonUtil in two ways: by queued touches, whose effect is read
// from the touch-OK flag frame by frame, or by calling its flow steps directly and reading the
// state, anchor mark, layers and hint afterwards. Touch tests must call StartWithQueuedTouches
// first, because it starts the scene that fills the slot Util() dereferences and makes the queue
// the engine's input.
class CommonUtil : public ar_test::ArSceneTest {
 protected:
  // The queue becomes the input source after the first two frames, so those run without it.
  void StartWithQueuedTouches() {
    StartAr("AR");
    Frames(2);
    engine().SetInputSource(&touches);
  }
  // One call is one frame. The list replaces what was queued, and its order matters: the entry at
  // index 0 is the first touch.
  void Touch(std::vector<engine::Touch> frame) {
    touches.next = std::move(frame);
    Frames(1);
  }
  ARCommonUtil& Util() { return *ARCommonUtil::Slot(); }
  static engine::Touch At(glm::vec2 p, engine::TouchPhase phase, int finger = 0) {
    return {finger, p, {0, 0}, phase};
  }

  ar_test::TouchQueue touches;
  const glm::vec2 onView{540, 1500};
};

// The first touch is the control: it shows that the flag rises on the view and falls at the end.
// The second therefore starts from a cleared flag, and any later true would come from the touch
// begun on the button.
TEST_F(CommonUtil, TouchBegunOverAButtonNeverCountsEvenWhenItEndsOnTheView) {
  StartWithQueuedTouches();
  AddUiButton();
  Touch({At(onView, engine::TouchPhase::Began)});
  EXPECT_TRUE(Util().GetTouchOkFlg()) << "began on the view";
  Touch({At(onView, engine::TouchPhase::Ended)});
  EXPECT_FALSE(Util().GetTouchOkFlg());

  Touch({At(kOnButton, engine::TouchPhase::Began)});
  EXPECT_FALSE(Util().GetTouchOkFlg());
  Touch({At(onView, engine::TouchPhase::Moved)});
  EXPECT_FALSE(Util().GetTouchOkFlg());
  Touch({At(onView, engine::TouchPhase::Ended)});
  EXPECT_FALSE(Util().GetTouchOkFlg());
}

// Cancelling is not ending: the flag outlives the cancelled touch and three frames without a new
// one. The next touch's Began leaves it set too, so its Ended is what clears it.
TEST_F(CommonUtil, CancelledTouchLeavesTheFlagSetUntilTheNextTouchEnds) {
  StartWithQueuedTouches();
  Touch({At(onView, engine::TouchPhase::Began)});
  Touch({At(onView, engine::TouchPhase::Canceled)});
  EXPECT_TRUE(Util().GetTouchOkFlg());
  Frames(3);
  EXPECT_TRUE(Util().GetTouchOkFlg());
  Touch({At(onView, engine::TouchPhase::Began)});
  EXPECT_TRUE(Util().GetTouchOkFlg());
  Touch({At(onView, engine::TouchPhase::Ended)});
  EXPECT_FALSE(Util().GetTouchOkFlg());
}

TEST_F(CommonUtil, OnlyTheFirstTouchDecides) {
  StartWithQueuedTouches();
  Touch({At(onView, engine::TouchPhase::Began, 0)});
  // Finger 1 ends in the same frame in which finger 0 is still down. Code that looked at each
  // touch in the list would clear the flag here.
  Touch({At(onView, engine::TouchPhase::Stationary, 0), At(onView, engine::TouchPhase::Ended, 1)});
  EXPECT_TRUE(Util().GetTouchOkFlg()) << "a second finger's end is not the first touch";
}

// One row: the two arguments of AnchorRaycastNotHit and the hint they must lead to.
struct MissHint {
  bool notDetected;
  bool trackingLost;
  SUBPOPUP_TEXT hint;
};

TEST_F(CommonUtil, AMissShowsTheNotFoundHintOverTheLostTrackingHintOverThePlainOne) {
  StartAr("AR");
  Frames(2);
  // All four combinations are listed. The first settles the precedence: with both flags true, the
  // not-found hint wins over the lost-tracking one.
  for (const MissHint& row : {MissHint{true, true, SUBPOPUP_TEXT::PLANESEARCHFAILED},
                              MissHint{true, false, SUBPOPUP_TEXT::PLANESEARCHFAILED},
                              MissHint{false, true, SUBPOPUP_TEXT::LOSTTRACKING},
                              MissHint{false, false, SUBPOPUP_TEXT::NOTPLANEDETECTED}}) {
    SCOPED_TRACE(::testing::Message()
                 << "notDetected " << row.notDetected << ", trackingLost " << row.trackingLost);
    // A hit comes first in each row so that the mark is showing; otherwise the hidden mark after
    // the miss would prove nothing from the second row on.
    Util().AnchorRaycastHit();
    EXPECT_TRUE(AnchorMarkShown());
    Util().AnchorRaycastNotHit(row.notDetected, row.trackingLost);
    EXPECT_FALSE(AnchorMarkShown());
    // With a placeholder hint bar ShownHint() answers NONE, which matches no row, so the check has
    // to be skipped.
    if (ar_test::kRealHintBar<>) {
      EXPECT_EQ(ar_test::ShownHint(), row.hint);
    }
    if (ar_test::kRealHud<>) {
      EXPECT_TRUE(ar_test::LoadingMessageShown());
    }
  }
}

TEST_F(CommonUtil, ThePlaneSearchShowsThePointCloudAndTheMarkAndLaterStatesPauseIt) {
  StartAr("AR");
  Frames(2);
  auto* cloud = Ravo::manager::SorviaPointCloudManager::Slot();
  ASSERT_TRUE(cloud->particleSystem);
  Util().SetARStateUI(SORVIA_STATE::PLANE_SEARCH, false);
  EXPECT_TRUE(cloud->drawPointCloud);
  EXPECT_TRUE(cloud->particleSystem->GetObject().ActiveSelf());
  EXPECT_TRUE(AnchorMarkShown());
  for (SORVIA_STATE later :
       {SORVIA_STATE::VELKIN_SUMMON, SORVIA_STATE::VELKIN_MOTION_SELECT, SORVIA_STATE::VELKIN_PLAYING_MOTION,
        SORVIA_STATE::VELKIN_WHISPER, SORVIA_STATE::VELKIN_RETURN}) {
    SCOPED_TRACE(Ravo::manager::Name(later));
    // The search is entered again before each state. Without this the first state would leave the
    // cloud and mark hidden, and the others would pass without hiding anything themselves.
    Util().SetARStateUI(SORVIA_STATE::PLANE_SEARCH, false);
    Util().SetARStateUI(later, false);
    EXPECT_FALSE(cloud->drawPointCloud);
    EXPECT_FALSE(cloud->particleSystem->GetObject().ActiveSelf());
    EXPECT_FALSE(AnchorMarkShown());
  }
}

TEST_F(CommonUtil, MotionSelectOpensTheFirstPlayInstructionsOnceAndReleasesAssetsEveryTime) {
  // Set before the scene starts, so that it runs as a first play.
  firstPlayComplete = false;
  StartAr("AR");
  Frames(2);
  auto instructions = [] {
    return Ravo::manager::GameUIManager::Slot()
        ->GetObject()
        .GetComponentsInChildren<Ravo::popup::PopupBase>()
        .size();
  };
  // The count covers every popup under the HUD, so it has to be zero here for the later 1 to mean
  // the instructions.
  ASSERT_EQ(instructions(), 0u);
  engine::Resources& resources = host->Resources();
  for (int entry = 0; entry < 2; ++entry) {
    SCOPED_TRACE(entry);
    // Loaded anew on each pass, because the previous entry released it. The residency check that
    // follows shows that the later absence is due to the state change.
    ASSERT_TRUE(resources.LoadJson("rooms/living_room"));  // held by nothing but the cache
    ASSERT_TRUE(resources.IsResident("rooms/living_room"));
    Util().SetARStateUI(SORVIA_STATE::VELKIN_MOTION_SELECT, false);
    EXPECT_FALSE(resources.IsResident("rooms/living_room"));
    EXPECT_TRUE(Util().isShowPopup);
    EXPECT_EQ(instructions(), 1u) << "once per scene";
  }
}

// Losing tracking saves the running state in lostTrackingBeforeState and drops back to the plane
// search; ARWorldReCreate then moves the world to the new spot and restores that state.
TEST_F(CommonUtil, LossInAMotionAndReplacementComeBackToThatMotion) {
  StartAr("AR");
  ASSERT_TRUE(PlaceWorld());
  SetState(SORVIA_STATE::VELKIN_PLAYING_MOTION);
  Frames(2);
  // No frame runs between this call and the checks, so the state, layers and timeline must change
  // inside the call itself.
  Util().LostTrackingFunc();
  EXPECT_EQ(State(), SORVIA_STATE::PLANE_SEARCH) << "at once, for readers of the state";
  EXPECT_EQ(Util().lostTrackingBeforeState, SORVIA_STATE::VELKIN_PLAYING_MOTION);
  EXPECT_FALSE(Ravo::utility::ARWorldLayersShown());
  if (ar_test::kRealDirector<>) {
    EXPECT_TRUE(ar_test::TimelinePaused());
  }
  EXPECT_TRUE(log.Contains("Tracking Lost"));
  Frames(2);

  const glm::vec3 spot(0.3f, 0.0f, 0.2f);
  Util().ARWorldReCreate(World(), spot);
  EXPECT_EQ(State(), SORVIA_STATE::VELKIN_PLAYING_MOTION);
  EXPECT_LT(glm::distance(World()->GetTransform().Position(), spot), 1e-5f);
  EXPECT_TRUE(Ravo::utility::ARWorldLayersShown());
  EXPECT_FALSE(AnchorMarkShown());
  if (ar_test::kRealDirector<>) {
    EXPECT_FALSE(ar_test::TimelinePaused());
  }
  // NONE is also the answer for a placeholder bar, so without the guard this check would pass
  // without testing anything.
  if (ar_test::kRealHintBar<>) {
    EXPECT_EQ(ar_test::ShownHint(), SUBPOPUP_TEXT::NONE);
  }
}

}  // namespace
