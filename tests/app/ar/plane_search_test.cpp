// Plane mode: the not-found timer and the hints of a search, which taps place the world, where and
// how it stands, re-placement after an abandonment, and the iOS pause and resume reaction.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "ar/ar_common_util.h"
#include "ar/ar_core_manager.h"
#include "ar/ar_kit_manager.h"
#include "ar/ar_world_layers.h"
#include "ar_scene_fixture.h"
#include "core/sorvia_state_manager.h"
#include "other_areas.h"
#include "platform/ar/ar_anchor.h"
#include "platform/ar/arcore_service.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/ui/ui_rect.h"
#include "platform/render/camera.h"
#include "sim/ar/ar_room_simulation.h"
#include "sim/input/scripted_input.h"

namespace {

using engine::RuntimePlatform;
using Ravo::manager::ARCoreManager;
using Ravo::manager::ARKitManager;
using Ravo::manager::SORVIA_STATE;

// Runs the AR scene frame by frame on a simulated phone and checks how the search for a floor
// plane starts, times out, ends in a placed world and begins again. A test starts the scene, turns
// the phone to or from the floor, waits for a state or a plane, and then taps or disturbs the app.
// The frames stepped in between matter: the managers react while frames run, so a check made too
// early sees the old state. The search state is read from the manager of the running platform, and
// derived fixtures supply the tables of taps, states and abandonments.
class PlaneSearch : public ar_test::ArSceneTest {
 protected:
  // Needs a started AR scene. The ARCore slot is asked first, and without it the ARKit manager
  // must be there. The return type is written in full because this fixture has the same short name
  // as the state it returns.
  const Ravo::utility::PlaneSearch& Search() {
    if (auto* core = ARCoreManager::Slot()) return core->PlaneSearchState();
    return ARKitManager::Slot()->PlaneSearchState();
  }
  // What the hint bar shows, where it is real.
  void ExpectHint(SUBPOPUP_TEXT hint) {
    // With a placeholder hint bar nothing is compared, so a test should also check the search's
    // own flags and not rest on the hint alone.
    if (ar_test::kRealHintBar<>) {
      EXPECT_EQ(ar_test::ShownHint(), hint);
    }
  }
  engine::ar::ArCoreService& Core() { return *engine().Services().Get<engine::ar::ArCoreService>(); }
  // Gives the spot a placement should use, taken straight from the service so that the world's
  // position is compared with an independent value. A miss is recorded with EXPECT_TRUE because
  // ASSERT_TRUE cannot be used in a function that returns a value; the origin is then returned and
  // the test runs on as failed.
  glm::vec3 CentreHitOnAndroid() {
    auto hit = Core().HitTest(Centre());
    EXPECT_TRUE(hit);
    return hit ? hit->pose.position : glm::vec3(0.0f);
  }
};

TEST_F(PlaneSearch, FifteenSecondsWithoutAPlaneShowTheNotFoundHintUntilTheFirstHit) {
  StartAr("AR");
  LookAway();
  ASSERT_TRUE(ReachState(SORVIA_STATE::PLANE_SEARCH));
  Frames(1);  // the state watch arms the timer at its sample
  EXPECT_TRUE(Search().NotFoundTimerOpen());
  // The two checks fall at 14.9 s and 15.1 s, a tenth of a second on either side of the limit, so
  // the length of a single frame cannot decide the result.
  Seconds(14.9);
  EXPECT_FALSE(Search().notDetected);
  ExpectHint(SUBPOPUP_TEXT::NOTPLANEDETECTED);
  Seconds(0.2);
  EXPECT_TRUE(Search().notDetected);
  // The flag is set by the timer itself, but the hint is compared one frame later, when the bar
  // has had a chance to read it.
  Frames(1);
  ExpectHint(SUBPOPUP_TEXT::PLANESEARCHFAILED);

  LookAtFloor();
  ASSERT_TRUE(ReachPlane());
  EXPECT_FALSE(Search().notDetected);
  EXPECT_FALSE(Search().NotFoundTimerOpen());
  ExpectHint(SUBPOPUP_TEXT::PLANEDETECTED);
  // The first hit has ended the timing for this search. Losing the plane again therefore brings
  // back the ordinary searching hint and not the failure hint, although more than 15 s have passed
  // since the search began.
  LookAway();
  Frames(2);
  EXPECT_FALSE(AnchorMarkShown());
  ExpectHint(SUBPOPUP_TEXT::NOTPLANEDETECTED);
}

TEST_F(PlaneSearch, EveryEntryIntoTheSearchArmsAFreshTimer) {
  StartAr("AR");
  ASSERT_TRUE(PlaceWorld());
  Frames(1);
  EXPECT_FALSE(Search().NotFoundTimerOpen()) << "closed by the first hit";
  // Must come before the reset: with the floor still in view, the new search could find a hit and
  // close its timer before the checks below.
  LookAway();
  // As the HUD's reset does: the world abandoned, a new search.
  Ravo::manager::ARCommonUtil::Slot()->LostTrackingFunc();
  Frames(2);
  EXPECT_TRUE(Search().NotFoundTimerOpen());
  EXPECT_FALSE(Search().notDetected);
  EXPECT_FALSE(Search().TrackingLost()) << "a reset is not a tracking loss";
  // Counts from the new search. The time the first search took must not shorten it, and its closed
  // timer must not keep this one from firing.
  Seconds(15.1);
  EXPECT_TRUE(Search().notDetected);
}

TEST_F(PlaneSearch, SummonClosesAnOpenSlotAndStopsPlaneFinding) {
  StartAr("AR");
  LookAtFloor();
  ASSERT_TRUE(ReachState(SORVIA_STATE::PLANE_SEARCH));
  Frames(1);
  EXPECT_EQ(Core().GetPlaneFindingMode(), engine::ar::PlaneFindingMode::Horizontal);
  SetState(SORVIA_STATE::VELKIN_SUMMON);  // no hit yet: the slot is still open
  Frames(1);
  // A single "dispose" line shows that entering the summon cancelled the open timer, and did so
  // once.
  EXPECT_EQ(log.Count("dispose"), 1);
  EXPECT_FALSE(Search().NotFoundTimerOpen());
  EXPECT_EQ(Core().GetPlaneFindingMode(), engine::ar::PlaneFindingMode::Disabled);
  // Longer than the 15 s limit, so a timer that was merely marked closed but still running would
  // set the flag here.
  Seconds(16);
  EXPECT_FALSE(Search().notDetected) << "the cancelled timer never fires";
}

TEST_F(PlaneSearch, AndroidTrackingLossStartsASearchWithTheLostTrackingHint) {
  StartAr("AR");
  ASSERT_TRUE(PlaceWorld());
  // Placing leads to VELKIN_SUMMON, so a different state is set here. The saved state checked
  // below then proves that the current state was remembered and not a fixed one.
  SetState(SORVIA_STATE::VELKIN_MOTION_SELECT);
  Frames(2);
  host->Ar().LoseTracking();
  Frames(1);
  EXPECT_EQ(State(), SORVIA_STATE::PLANE_SEARCH);
  EXPECT_TRUE(Search().TrackingLost());
  EXPECT_EQ(Ravo::manager::ARCommonUtil::Slot()->lostTrackingBeforeState, SORVIA_STATE::VELKIN_MOTION_SELECT);
  EXPECT_FALSE(Ravo::utility::ARWorldLayersShown());
  // Tracking comes back with no floor in view. This separates the two events: the lost-tracking
  // hint has to outlast the return of tracking and go with the first hit.
  LookAway();
  host->Ar().RegainTracking();
  Frames(3);
  EXPECT_TRUE(Search().TrackingLost());
  ExpectHint(SUBPOPUP_TEXT::LOSTTRACKING);
  LookAtFloor();
  ASSERT_TRUE(ReachPlane());
  EXPECT_FALSE(Search().TrackingLost()) << "cleared by the search's first hit";
}

// Each row a tap that must place nothing: the state stays PLANE_SEARCH and no world appears.
enum class IgnoredTap { BeganOnAUiControl, TwoFingers, CentreRayOnAnARObject, NoPlaneUnderTheCentre };

class IgnoredTaps : public PlaneSearch, public ::testing::WithParamInterface<IgnoredTap> {
 protected:
  // Called with a plane already found under the centre, so in the first three cases the tap itself
  // is what must be refused. The last case takes the plane away first.
  void Perform(IgnoredTap tap) {
    sim::ScriptedInput& input = host->Input();
    switch (tap) {
      case IgnoredTap::BeganOnAUiControl: {
        AddUiButton();
        // Press, drag and lift get a frame each so that the app sees them as separate steps. The
        // finger ends at the centre, where a plain tap would place the world, which leaves the
        // start on the button as the one reason to refuse it.
        input.Down(0, kOnButton);
        Frames(1);
        input.MoveTo(0, Centre());  // ends on the camera view
        Frames(1);
        input.Up(0);
        Frames(1);
        break;
      }
      case IgnoredTap::TwoFingers:
        // Both fingers go down before the frame is stepped and lift together as well, so no frame
        // shows a single finger that could pass for a tap.
        input.Down(0, Centre());
        input.Down(1, Centre() + glm::vec2(200, 0));
        Frames(1);
        input.Up(0);
        input.Up(1);
        Frames(1);
        break;
      case IgnoredTap::CentreRayOnAnARObject: {
        engine::Transform& camera = engine::Camera::Main()->GetTransform();
        engine::ObjectHandle prop = engine().CreateObject("Prop");
        prop->SetTag("ARObject");
        // Puts the prop on the camera's axis. Its centre is 0.8 ahead and its half side is 0.1, so
        // the centre ray enters the box at a distance of about 0.7 or less.
        prop->GetTransform().SetPosition(camera.Position() + camera.Forward() * 0.8f);
        prop->AddComponent<engine::BoxCollider>().size = glm::vec3(0.2f);
        TapCentre();
        // The logged name shows that the ray met this prop, so the tap was not ignored for some
        // unrelated reason.
        EXPECT_TRUE(log.Contains("HitObject -> Prop"));
        break;
      }
      case IgnoredTap::NoPlaneUnderTheCentre:
        LookAway();
        Frames(1);
        TapCentre();
        break;
    }
  }
};

TEST_P(IgnoredTaps, PlaceNothing) {
  StartAr("AR");
  LookAtFloor();
  ASSERT_TRUE(ReachState(SORVIA_STATE::PLANE_SEARCH));
  // Without a plane in reach a tap would place nothing anyway, and the rows would pass without
  // testing the refusal.
  ASSERT_TRUE(ReachPlane());
  Perform(GetParam());
  // Gives a placement that comes a few frames late the time to show itself.
  Frames(3);
  EXPECT_FALSE(World());
  EXPECT_EQ(State(), SORVIA_STATE::PLANE_SEARCH);
}

INSTANTIATE_TEST_SUITE_P(Taps, IgnoredTaps,
                         ::testing::Values(IgnoredTap::BeganOnAUiControl, IgnoredTap::TwoFingers,
                                           IgnoredTap::CentreRayOnAnARObject,
                                           IgnoredTap::NoPlaneUnderTheCentre),
                         [](const auto& info) {
                           switch (info.param) {
                             case IgnoredTap::BeganOnAUiControl:
                               return std::string("BeganOnAUiControl");
                             case IgnoredTap::TwoFingers:
                               return std::string("TwoFingers");
                             case IgnoredTap::CentreRayOnAnARObject:
                               return std::string("CentreRayOnAnARObject");
                             // Leaves the switch for the return behind it, so the lambda returns a
                             // name on every path. With no default label, a compiler can still
                             // warn about an enumerator that has no case.
                             case IgnoredTap::NoPlaneUnderTheCentre:
                               break;
                           }
                           return std::string("NoPlaneUnderTheCentre");
                         });

TEST_F(PlaneSearch, TheWorldStandsOnTheCentreHitFacingTheUserWhereverTheFingerLifted) {
  StartAr("AR");
  LookAtFloor();
  ASSERT_TRUE(ReachState(SORVIA_STATE::PLANE_SEARCH));
  ASSERT_TRUE(ReachPlane());
  // Read before the tap, while the search is still running. The finger then lifts at (150, 300),
  // so a world placed under the finger instead of at the centre would miss this spot.
  const glm::vec3 spot = CentreHitOnAndroid();
  Tap({150, 300});
  ASSERT_TRUE(World());
  EXPECT_TRUE(ReachState(SORVIA_STATE::VELKIN_SUMMON, 3));
  engine::Transform& world = World()->GetTransform();
  EXPECT_LT(glm::distance(world.Position(), spot), 1e-4f);
  const glm::vec3 euler = world.EulerAngles();
  EXPECT_NEAR(euler.x, 0.0f, 1e-3f);
  EXPECT_NEAR(euler.z, 0.0f, 1e-3f);
  glm::vec3 toUser = engine::Camera::Main()->GetTransform().Position() - world.Position();
  // The height difference is dropped because the world stays upright and can turn only about the
  // vertical axis. A dot product above 0.9999 then means that it faces the user to within about
  // 0.8 degrees.
  toUser.y = 0;
  EXPECT_GT(glm::dot(world.Forward(), glm::normalize(toUser)), 0.9999f);
  // The length of the difference is zero only if x, y and z are all 1. The lossy scale includes
  // the parents, so a scaled anchor would be noticed too.
  EXPECT_FLOAT_EQ(glm::length(world.LossyScale() - glm::vec3(1.0f)), 0.0f)
      << "plane mode keeps the template's scale";
  // On Android it hangs from an anchor on the plane.
  engine::Object* anchor = world.Parent().Get();
  ASSERT_NE(anchor, nullptr);
  EXPECT_NE(anchor->GetComponent<engine::ar::ArAnchor>(), nullptr);
}

// The parameter is the state in which tracking is lost, and the same state must be back after the
// re-placing tap.
class Replacement : public PlaneSearch, public ::testing::WithParamInterface<SORVIA_STATE> {};

TEST_P(Replacement, RestoresTheStateOfTheLossAndHandsTheWorldToANewAnchor) {
  StartAr("AR");
  ASSERT_TRUE(PlaceWorld());
  SetState(GetParam());
  Frames(2);
  engine::ObjectHandle oldAnchor = World()->GetTransform().Parent();
  // Copied by value, since the anchor object will be gone by the time the service is asked about
  // this id.
  const engine::ar::AnchorId oldId = oldAnchor->GetComponent<engine::ar::ArAnchor>()->Id();
  host->Ar().LoseTracking();
  Frames(2);
  ASSERT_EQ(State(), SORVIA_STATE::PLANE_SEARCH);
  // A pause can be read only from the real director; with a placeholder the second half lets the
  // check pass.
  EXPECT_TRUE(ar_test::TimelinePaused() || !ar_test::kRealDirector<>);
  host->Ar().RegainTracking();
  LookAt({0.5f, 1.4f, -1.0f}, {0.6f, 0.0f, 0.3f});  // another spot on the floor
  ASSERT_TRUE(ReachPlane());
  // Taken after the phone has moved, so the expected spot is the new one. A world that simply
  // reappeared at its old place would fail the distance check.
  const glm::vec3 spot = CentreHitOnAndroid();
  TapCentre();
  EXPECT_EQ(State(), GetParam());
  EXPECT_TRUE(Ravo::utility::ARWorldLayersShown());
  EXPECT_FALSE(AnchorMarkShown());
  EXPECT_LT(glm::distance(World()->GetTransform().Position(), spot), 1e-4f);
  if (ar_test::kRealDirector<>) {
    EXPECT_FALSE(ar_test::TimelinePaused()) << "the timeline goes on";
  }
  // The world moved to a new anchor; the old one is gone, from the scene and from the service.
  engine::ObjectHandle newAnchor = World()->GetTransform().Parent();
  ASSERT_TRUE(newAnchor);
  EXPECT_NE(newAnchor, oldAnchor);
  // The removal of the old anchor is checked after one more frame, which gives it time to take
  // effect. The handle then tests false, and the service no longer has a pose for the id.
  Frames(1);
  EXPECT_FALSE(oldAnchor);
  EXPECT_FALSE(Core().AnchorPose(oldId));
  // Checked after the old anchor has gone, to show that the world was moved off it in time and did
  // not disappear with its former parent.
  EXPECT_TRUE(World());
}

INSTANTIATE_TEST_SUITE_P(States, Replacement,
                         ::testing::Values(SORVIA_STATE::VELKIN_SUMMON, SORVIA_STATE::VELKIN_MOTION_SELECT,
                                           SORVIA_STATE::VELKIN_PLAYING_MOTION),
                         [](const auto& info) { return std::string(Ravo::manager::Name(info.param)); });

// However the world was abandoned, its hidden chair and table take no part in the placement check:
// a tap with the centre on the floor behind where the chair stood puts the world back there.
struct Abandonment {
  const char* name;
  RuntimePlatform platform;
  // A plain function pointer is enough because the rows use lambdas that capture nothing. It takes
  // the base fixture, as HiddenWorld is declared later and depends on this struct; the rows cast
  // back down.
  void (*abandon)(ar_test::ArSceneTest& test, sim::AppHost& host);
  // GoogleTest finds this function by the argument's type and prints the row's name instead of its
  // raw bytes.
  friend void PrintTo(const Abandonment& a, std::ostream* os) { *os << a.name; }
};

// The helpers are public because the rows' lambdas are not members and cannot reach the fixture's
// protected ones.
class HiddenWorld : public PlaneSearch, public ::testing::WithParamInterface<Abandonment> {
 public:
  void Step(int frames) { Frames(frames); }
  // Taps the middle of the button where the layout has put it, as a user would. A failed ASSERT
  // leaves this helper but not the test that called it; the state check after the abandonment then
  // stops that test.
  void TapResetButton() {
    engine::Object* reset = engine().FindByPath("HUD/ResetButton").Get();
    ASSERT_TRUE(reset);
    auto screen = engine::UiRect::Of(*reset)->GetScreenRect();
    ASSERT_TRUE(screen);
    Tap(screen->Center());
  }
};

TEST_P(HiddenWorld, ItsFurnitureDoesNotStopTheReplacingTap) {
  StartAr("AR", GetParam().platform);
  ASSERT_TRUE(PlaceWorld());
  // The sleeping character's chair stands from the first seconds of the summon on.
  engine::Object* chair = World()->GetTransform().Find("Chair").Get();
  ASSERT_TRUE(chair);
  // Waits until the chair is active, so that the collider tested below belongs to furniture that
  // was really standing there before the world was hidden.
  ASSERT_TRUE(RunUntil([&] { return chair->ActiveInHierarchy(); }, 300));
  engine::Collider* chairCollider = chair->GetComponentInChildren<engine::Collider>();
  ASSERT_TRUE(chairCollider);
  // Noted before the abandonment, to aim the phone at the same place afterwards.
  const glm::vec3 chairCentre = chairCollider->GetTransform().Position();
  GetParam().abandon(*this, *host);
  ASSERT_EQ(State(), SORVIA_STATE::PLANE_SEARCH);
  ASSERT_FALSE(Ravo::utility::ARWorldLayersShown());

  LookAt({0.0f, 1.4f, -1.6f}, chairCentre);
  Frames(1);  // the camera follows the phone in the AR phase
  ASSERT_TRUE(ReachPlane());
  // Guards the test's own premise: the hidden chair must still have a collider and be the first
  // thing on the centre ray. Otherwise the tap would succeed without showing that hidden furniture
  // is skipped.
  auto through = engine::Physics::Raycast(engine::Camera::Main()->ScreenPointToRay(Centre()));
  ASSERT_TRUE(through && through->collider == chairCollider) << "the centre ray passes the hidden chair";
  TapCentre();
  // It is enough that the search has ended; which state comes back is the subject of the
  // Replacement tests.
  EXPECT_NE(State(), SORVIA_STATE::PLANE_SEARCH);
  EXPECT_TRUE(Ravo::utility::ARWorldLayersShown());
  // The text says that creating the object was cancelled, so its absence shows that no tap was
  // turned down on the way.
  EXPECT_FALSE(log.Contains("オブジェクトの作成をキャンセル"));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, HiddenWorld,
    ::testing::Values(Abandonment{"AndroidTrackingLoss", RuntimePlatform::Android,
                                  [](ar_test::ArSceneTest& t, sim::AppHost& host) {
                                    host.Ar().LoseTracking();
                                    // Two frames let the app notice the loss before tracking
                                    // returns; undone at once, it could pass unseen.
                                    static_cast<HiddenWorld&>(t).Step(2);
                                    host.Ar().RegainTracking();
                                  }},
                      Abandonment{"AndroidHudReset", RuntimePlatform::Android,
                                  [](ar_test::ArSceneTest& t, sim::AppHost&) {
                                    // The cast down is valid because these rows are used with
                                    // HiddenWorld tests and nothing else.
                                    static_cast<HiddenWorld&>(t).TapResetButton();
                                  }},
                      Abandonment{"IosPause", RuntimePlatform::Ios,
                                  [](ar_test::ArSceneTest& t, sim::AppHost& host) {
                                    host.Ar().PauseApp();
                                    static_cast<HiddenWorld&>(t).Step(1);
                                    host.Ar().ResumeApp();
                                    static_cast<HiddenWorld&>(t).Step(1);
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// The re-placing tap is spent by placing: seen from above, the world comes back with his head right
// under the finger, and that same tap must not start the whisper.
TEST_P(HiddenWorld, TheReplacingTapDoesNotTouchTheCharacter) {
  StartAr("AR", GetParam().platform);
  ASSERT_TRUE(PlaceWorld());
  // Sets a known state before the abandonment, so the check at the end can tell a plain return
  // from a started whisper.
  SetState(SORVIA_STATE::VELKIN_MOTION_SELECT);
  Frames(2);
  GetParam().abandon(*this, *host);
  ASSERT_EQ(State(), SORVIA_STATE::PLANE_SEARCH);
  // Looks almost straight down: 0.05 sideways over a drop of 2.6 is about 1 degree off the
  // vertical. The small offset still gives the view a definite heading.
  LookAt({0.0f, 2.6f, 0.25f}, {0.0f, 0.0f, 0.3f});
  Frames(1);
  ASSERT_TRUE(ReachPlane());
  // Steps the touch by hand, one frame for the press and one for the lift, so that the checks
  // below begin right after the frame that places the world.
  host->Input().Down(0, Centre());
  Frames(1);
  host->Input().Up(0);
  Frames(1);
  ASSERT_TRUE(Ravo::utility::ARWorldLayersShown()) << "the tap placed nothing";
  // Without this check the test could pass simply because the finger was over something else.
  auto under = engine::Physics::Raycast(engine::Camera::Main()->ScreenPointToRay(Centre()));
  ASSERT_TRUE(under && under->collider->GetObject().CompareTag("ElvarnHead")) << "his head is under the finger";
  Seconds(1.5);  // past the dissolve a touch on his head would start the whisper with
  EXPECT_EQ(State(), SORVIA_STATE::VELKIN_MOTION_SELECT);
  EXPECT_FALSE(log.Contains("ElvarnHead"));
}

TEST_F(PlaneSearch, IosPauseAbandonsAPlacedWorldOnceAndNothingBefore) {
  StartAr("AR", RuntimePlatform::Ios);
  LookAtFloor();
  ASSERT_TRUE(ReachState(SORVIA_STATE::PLANE_SEARCH));
  // Nothing is placed yet, so the pause and the resume log their two lines but must not count as a
  // tracking loss or change the state.
  host->Ar().PauseApp();
  host->Ar().ResumeApp();
  Frames(2);
  EXPECT_EQ(log.Count("再配置へ"), 2);
  EXPECT_EQ(log.Count("Tracking Lost"), 0);
  EXPECT_EQ(State(), SORVIA_STATE::PLANE_SEARCH);
  EXPECT_FALSE(ARKitManager::Slot()->IsTrackingLost);

  ASSERT_TRUE(PlaceWorld());
  Frames(1);
  host->Ar().PauseApp();
  // The pause gets a frame of its own, so the search it starts is already running when the resume
  // arrives. Only one loss may be logged for the pair.
  Frames(1);
  host->Ar().ResumeApp();
  Frames(1);
  EXPECT_EQ(log.Count("Tracking Lost"), 1) << "the resume finds the search already running";
  EXPECT_EQ(State(), SORVIA_STATE::PLANE_SEARCH);
  EXPECT_TRUE(ARKitManager::Slot()->IsTrackingLost);
  EXPECT_EQ(Ravo::manager::ARCommonUtil::Slot()->lostTrackingBeforeState, SORVIA_STATE::VELKIN_SUMMON);
  EXPECT_FALSE(Ravo::utility::ARWorldLayersShown());
}

// ARKit hit tests take a point from 0 to 1 and not in pixels, so a world standing at the mark
// shows that the centre was converted.
TEST_F(PlaneSearch, IosPlacementUsesTheNormalizedCentreAndHangsTheWorldFromAnAnchorOnThePlane) {
  StartAr("AR", RuntimePlatform::Ios);
  ASSERT_TRUE(PlaceWorld());
  EXPECT_TRUE(log.Contains("Create object"));
  const engine::ObjectHandle anchor = World()->GetTransform().Parent();
  ASSERT_TRUE(anchor) << "a world without an anchor would not follow the plane's refinements";
  EXPECT_TRUE(anchor->GetComponent<engine::ar::ArAnchor>());
  // The spot is taken from the anchor mark here, since the ARCore hit test used by the Android
  // tests does not apply on iOS.
  EXPECT_LT(glm::distance(World()->GetTransform().Position(), AnchorMarkRoot()->GetTransform().Position()),
            1e-4f);
}

}  // namespace
