// Marker mode: the world on a recognised picture, its size, how it follows the picture, what a lost
// picture does on each back-end, and the one-time notice.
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
#include "platform/object/transform.h"
#include "platform/storage/key_value_store.h"
#include "sim/ar/ar_room_simulation.h"
#include "ui/sub_popup.h"

namespace {

using engine::RuntimePlatform;
using Ravo::manager::ARCoreManager;
using Ravo::manager::ARKitManager;
using Ravo::manager::SORVIA_STATE;

// The marker room's picture lies face up on the table at (0, 0.721, 1).
constexpr glm::vec3 kPicture{0.0f, 0.721f, 1.0f};

// Points the simulated phone at the picture, runs frames until a world appears, then moves, hides
// or stops the picture and reads the world's transform, layers and state a few frames later. The
// back-ends are read differently: Android keeps a map of worlds by database index in
// ARCoreManager, while the iOS tests use the single World(). Tests have to wait for the world
// before dereferencing either.
class MarkerMode : public ar_test::ArSceneTest {
 protected:
  void LookAtPicture() { LookAt({0.0f, 1.3f, 0.6f}, kPicture); }
  engine::Object* AndroidWorld(int databaseIndex) {
    auto& worlds = ARCoreManager::Slot()->augmentedImageObjects;
    // Looked up with find, because operator[] would insert an empty entry and spoil the tests that
    // count the map's worlds.
    auto it = worlds.find(databaseIndex);
    return it == worlds.end() ? nullptr : it->second.Get();
  }
  bool ReachAndroidWorld(int databaseIndex = 0) {
    return RunUntil([&] { return AndroidWorld(databaseIndex) != nullptr; });
  }
  static engine::ar::Pose Turned(glm::vec3 position, float yawDegrees) {
    return {position, engine::QuatFromEuler({0.0f, yawDegrees, 0.0f})};
  }
  // In (-180, 180]; quaternions cannot tell hundredths of a degree apart in float, Euler angles can.
  static float Yaw(const engine::Transform& t) {
    // Brings small turns to the left next to zero: 359.98 becomes -0.02, so a comparison with 0
    // does not see almost a full circle.
    const float y = t.EulerAngles().y;
    return y > 180.0f ? y - 360.0f : y;
  }
};

TEST_F(MarkerMode, AndroidWorldIsSizedByThePictureAndHangsFromAnAnchorOnIt) {
  StartAr("MarkerAR");
  LookAtPicture();
  ASSERT_TRUE(ReachAndroidWorld());
  engine::Object* world = AndroidWorld(0);
  // The picture is 0.2 by 0.15, and 0.35 is the sum of its sides. The next check demands the same
  // scale on all three axes.
  EXPECT_NEAR(world->GetTransform().LocalScale().x, 0.35f, 1e-6f);
  EXPECT_EQ(world->GetTransform().LocalScale(), glm::vec3(world->GetTransform().LocalScale().x));
  // Asserted because the next line goes through the parent to look for the anchor.
  ASSERT_TRUE(world->GetTransform().Parent());
  EXPECT_NE(world->GetTransform().Parent()->GetComponent<engine::ar::ArAnchor>(), nullptr);
  EXPECT_LT(glm::distance(world->GetTransform().Position(), kPicture), 1e-4f);
  EXPECT_TRUE(log.Contains("生成スケール0.2 0.15"));
  EXPECT_TRUE(ReachState(SORVIA_STATE::VELKIN_MOTION_SELECT, 2));
  EXPECT_FALSE(ARCoreManager::Slot()->arWorld) << "marker mode keeps its worlds by picture";
}

TEST_F(MarkerMode, AndroidGivesEachPictureOfTheDatabaseItsOwnWorldOnce) {
  // Both pictures lie on one table, 0.001 above its top, and do not overlap: the first spans x
  // from -0.25 to -0.05, the second from 0.05 to 0.35. One view can therefore find both.
  content.Write("two_pictures.json", R"({"name": "two", "planes": [
      {"id": "table", "kind": "table", "height": 0.72, "rect": {"center": [0, 1], "size": [1.2, 0.8]}}],
    "pictures": [
      {"databaseIndex": 0, "name": "marker", "width": 0.2, "height": 0.15, "position": [-0.15, 0.721, 1.0]},
      {"databaseIndex": 1, "name": "poster", "width": 0.3, "height": 0.2, "position": [0.2, 0.721, 1.0]}]})");
  // The room has to be chosen before StartAr, which starts the simulation with these options.
  options.room = content.Path() / "two_pictures.json";
  StartAr("MarkerAR");
  LookAtPicture();
  ASSERT_TRUE(ReachAndroidWorld(0));
  ASSERT_TRUE(ReachAndroidWorld(1));
  engine::Object* first = AndroidWorld(0);
  engine::Object* second = AndroidWorld(1);
  EXPECT_NE(first, second);
  // The second picture is 0.3 by 0.2, which gives 0.5. A world sized by the first picture would be
  // 0.35.
  EXPECT_NEAR(second->GetTransform().LocalScale().x, 0.5f, 1e-6f);
  EXPECT_NE(first->GetTransform().Parent(), second->GetTransform().Parent());
  // Out of view and back: the pictures keep their worlds.
  LookAway();
  Frames(10);
  LookAtPicture();
  Frames(10);
  // The size alone would not notice a world replaced under the same index, so the pointers are
  // compared as well.
  EXPECT_EQ(ARCoreManager::Slot()->augmentedImageObjects.size(), 2u);
  EXPECT_EQ(AndroidWorld(0), first);
  EXPECT_EQ(AndroidWorld(1), second);
}

// Position and rotation are followed separately: each move is applied at once, but a turn has to
// differ by at least 0.03 degrees from the rotation last applied to the world.
TEST_F(MarkerMode, AndroidWorldTurnsOnlyInStepsOfAtLeastTheThresholdAndMovesWithEveryChange) {
  StartAr("MarkerAR");
  LookAtPicture();
  ASSERT_TRUE(ReachAndroidWorld());
  engine::Transform& world = AndroidWorld(0)->GetTransform();
  ASSERT_NEAR(Yaw(world), 0.0f, 1e-4f);

  // Below the threshold twice over: each step is small, and so is their sum.
  const glm::vec3 moved = kPicture + glm::vec3(0.01f, 0.0f, 0.0f);
  for (float yaw : {0.01f, 0.02f}) {
    host->Ar().MovePicture("marker", Turned(moved, yaw));
    Frames(2);
    EXPECT_LT(glm::distance(world.Position(), moved), 1e-4f) << "the position follows every change";
    // The tolerance of 0.002 is well below the smallest turn of 0.01, so a turn that was followed
    // would fail here.
    EXPECT_NEAR(Yaw(world), 0.0f, 2e-3f) << "a turn below 0.03 is not followed";
  }
  // The world still stands at 0, so the difference is 0.05 and the turn is applied. That makes
  // 0.05 the base for the next step, where 0.07 differs by only 0.02.
  host->Ar().MovePicture("marker", Turned(moved, 0.05f));
  Frames(2);
  EXPECT_NEAR(Yaw(world), 0.05f, 2e-3f);
  host->Ar().MovePicture("marker", Turned(moved, 0.07f));
  Frames(2);
  EXPECT_NEAR(Yaw(world), 0.05f, 2e-3f) << "0.02 from the rotation last applied";
}

// Tells two kinds of loss apart: a picture out of view is paused and changes nothing, while a
// stopped one hides the world and returns to the search until tracking resumes.
TEST_F(MarkerMode, AndroidHidesTheWorldWhenItsPictureStopsAndBringsTheStateBackWhenSeenAgain) {
  StartAr("MarkerAR");
  LookAtPicture();
  ASSERT_TRUE(ReachAndroidWorld());
  // A new world leads to VELKIN_MOTION_SELECT, so a different state is set here. Its return at the
  // end shows that the earlier state was restored and not the flow begun again.
  SetState(SORVIA_STATE::VELKIN_PLAYING_MOTION);
  Frames(2);

  // Out of view the picture is only paused: the world stays and so does the state.
  LookAway();
  Frames(5);
  EXPECT_TRUE(log.Contains("どっちでもないよー"));
  EXPECT_TRUE(Ravo::utility::ARWorldLayersShown());
  EXPECT_EQ(State(), SORVIA_STATE::VELKIN_PLAYING_MOTION);
  // The picture is brought back into view first, so that the stop below acts on a tracked picture
  // and not on a paused one.
  LookAtPicture();
  Frames(3);

  ASSERT_TRUE(host->Ar().StopPictureTracking("marker"));
  Frames(2);
  EXPECT_FALSE(Ravo::utility::ARWorldLayersShown());
  EXPECT_EQ(State(), SORVIA_STATE::PLANE_SEARCH);
  Frames(10);
  EXPECT_EQ(State(), SORVIA_STATE::PLANE_SEARCH) << "stays searching while the picture is stopped";

  ASSERT_TRUE(host->Ar().ResumePictureTracking("marker"));
  Frames(2);
  EXPECT_TRUE(Ravo::utility::ARWorldLayersShown());
  EXPECT_EQ(State(), SORVIA_STATE::VELKIN_PLAYING_MOTION) << "not left in the picture search";
  // Still one entry: resuming adds no second world for the picture.
  EXPECT_EQ(ARCoreManager::Slot()->augmentedImageObjects.size(), 1u);
}

TEST_F(MarkerMode, IosWorldAppearsOnTheMarkerImageOnlyAndIgnoresItsLoss) {
  StartAr("MarkerAR", RuntimePlatform::Ios);
  LookAtPicture();
  ASSERT_TRUE(RunUntil([&] { return bool(World()); }));
  engine::Object* world = World().Get();
  // Unlike on Android, the scale is a constant that does not depend on the picture's size, and the
  // world has no parent anchor.
  EXPECT_EQ(world->GetTransform().LocalScale(), glm::vec3(ARKitManager::kMarkerWorldScale));
  EXPECT_FALSE(world->GetTransform().Parent());
  EXPECT_TRUE(log.Contains("referenceImagenamemarker"));
  EXPECT_TRUE(log.Contains("変更！"));
  EXPECT_TRUE(ReachState(SORVIA_STATE::VELKIN_MOTION_SELECT, 2));

  // Another anchor of the marker, or one of another image, changes nothing but the log.
  engine::ar::ImageAnchor other;
  other.referenceName = "poster";
  ARKitManager::Slot()->AddImageAnchor(other);
  other.referenceName = "marker";
  ARKitManager::Slot()->AddImageAnchor(other);
  // The log line shows that the foreign anchor did reach the handler, so the unchanged world below
  // is the result of its being ignored.
  EXPECT_TRUE(log.Contains("referenceImagenameposter"));
  EXPECT_EQ(World().Get(), world);

  SetState(SORVIA_STATE::VELKIN_PLAYING_MOTION);
  const glm::vec3 where = world->GetTransform().Position();
  LookAway();
  Frames(10);
  EXPECT_TRUE(Ravo::utility::ARWorldLayersShown());
  EXPECT_EQ(State(), SORVIA_STATE::VELKIN_PLAYING_MOTION);
  EXPECT_EQ(world->GetTransform().Position(), where);
}

// The same rule as on Android: a turn of 0.02 is left out although the position moves, and a turn
// of 1 degree is applied.
TEST_F(MarkerMode, IosWorldFollowsTheTrackedMarkerInRotationSteps) {
  StartAr("MarkerAR", RuntimePlatform::Ios);
  LookAtPicture();
  ASSERT_TRUE(RunUntil([&] { return bool(World()); }));
  Frames(2);
  engine::Transform& world = World()->GetTransform();
  const glm::vec3 moved = kPicture + glm::vec3(0.0f, 0.0f, 0.02f);
  host->Ar().MovePicture("marker", Turned(moved, 0.02f));
  Frames(2);
  EXPECT_LT(glm::distance(world.Position(), moved), 1e-4f);
  EXPECT_NEAR(Yaw(world), 0.0f, 2e-3f);
  host->Ar().MovePicture("marker", Turned(moved, 1.0f));
  Frames(2);
  EXPECT_NEAR(Yaw(world), 1.0f, 2e-3f);
}

// The two log texts stand for the replacement and lost-tracking steps; neither may run when the
// app is paused and resumed on a marker.
TEST_F(MarkerMode, IosPauseAndResumeChangeNothingInMarkerMode) {
  StartAr("MarkerAR", RuntimePlatform::Ios);
  LookAtPicture();
  ASSERT_TRUE(RunUntil([&] { return bool(World()); }));
  ASSERT_TRUE(ReachState(SORVIA_STATE::VELKIN_MOTION_SELECT, 2));
  host->Ar().PauseApp();
  Frames(2);
  host->Ar().ResumeApp();
  Frames(2);
  EXPECT_FALSE(log.Contains("再配置へ"));
  EXPECT_FALSE(log.Contains("Tracking Lost"));
  EXPECT_EQ(State(), SORVIA_STATE::VELKIN_MOTION_SELECT);
  EXPECT_TRUE(Ravo::utility::ARWorldLayersShown());
}

TEST_F(MarkerMode, NoticeOpensAtEveryStartUntilClosedOnce) {
  StartAr("MarkerAR");
  Frames(3);
  std::vector<Ravo::popup::ErrorPopup*> popups = ar_test::OpenErrorPopups();
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_TRUE(ar_test::SaysMarkerModeFirst(*popups.front()));
  // Showing the notice does not mark it as seen; the stored value changes once the popup has been
  // closed.
  EXPECT_EQ(host->Store().GetInt("markermode_fp", 0), 0);
  // With the placeholder base ClosePopup does nothing, so the checks above still count but the
  // rest could not succeed.
  if (!ar_test::kRealPopups<>) GTEST_SKIP() << "closing needs the real popup base";
  ar_test::ClosePopup(*popups.front());
  // The close action, and with it the stored value, comes after the popup has shrunk away, so time
  // has to pass before the read.
  Seconds(1);
  EXPECT_EQ(host->Store().GetInt("markermode_fp", 0), 1);
  ASSERT_TRUE(engine().LoadScene("MarkerAR"));
  Frames(3);
  EXPECT_TRUE(ar_test::OpenErrorPopups().empty());
}

// The search hint is asked for on the scene's first frame, by managers whose set-up steps run in
// whatever order the engine picks: it must stand through the search in every order, on both
// back-ends (the phone looks away from the picture, so the search goes on).
class MarkerSearchHint : public ar_test::ArSceneTest,
                         public ::testing::WithParamInterface<std::tuple<RuntimePlatform, int>> {};

TEST_P(MarkerSearchHint, StandsThroughTheFirstSearchWhateverTheCreationOrder) {
  const auto [platform, seed] = GetParam();
  // Seed 0 keeps the file order; 1 to 5 each shuffle the creation order. This has to be set before
  // StartAr creates the managers.
  if (seed > 0) options.shuffleCreationSeed = static_cast<std::uint64_t>(seed);
  StartAr("MarkerAR", platform);
  LookAway();
  // Every frame is checked from the first on, so a hint that is hidden or replaced for a single
  // frame fails, even if it comes back.
  for (int frame = 1; frame <= 45; ++frame) {
    Frames(1);
    SubPopup* hint = SubPopup::Slot();
    ASSERT_TRUE(hint);
    // Asks for the whole hierarchy, so a hint under an inactive parent counts as hidden too.
    ASSERT_TRUE(hint->GetObject().ActiveInHierarchy()) << "hidden on frame " << frame;
    ASSERT_EQ(hint->showTextType, SUBPOPUP_TEXT::MARKERSEARCH) << "on frame " << frame;
  }
  EXPECT_EQ(State(), SORVIA_STATE::PLANE_SEARCH);
}

// Range excludes its end, so two platforms with seeds 0 to 5 give twelve tests, named for example
// AndroidFileOrder or IosShuffled3.
INSTANTIATE_TEST_SUITE_P(Orders, MarkerSearchHint,
                         ::testing::Combine(::testing::Values(RuntimePlatform::Android, RuntimePlatform::Ios),
                                            ::testing::Range(0, 6)),
                         [](const auto& info) {
                           const bool ios = std::get<0>(info.param) == RuntimePlatform::Ios;
                           const int seed = std::get<1>(info.param);
                           return std::string(ios ? "Ios" : "Android") +
                                  (seed ? "Shuffled" + std::to_string(seed) : std::string("FileOrder"));
                         });

}  // namespace
