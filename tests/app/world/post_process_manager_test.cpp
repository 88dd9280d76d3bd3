#include "world/post_process_manager.h"

#include <gtest/gtest.h>

#include "core/sorvia_state_manager.h"
#include "platform/render/post_process_volume.h"
#include "support/app_fixture.h"
#include "world/bg_manager.h"

namespace {

using Ravo::manager::PostProcessManager;
using Ravo::manager::SORVIA_STATE;
using Ravo::manager::SorviaStateManager;

// The post-processing pieces of the real "CameraRigExtras" template, with a state manager and a
// background manager made here.
class PostProcessTest : public testing_support::AppTest {
 protected:
  void Begin(SORVIA_STATE state) {
    Start();
    states = &engine().CreateObject("States")->AddComponent<SorviaStateManager>();
    bg = &engine().CreateObject("Bg")->AddComponent<BgManager>();
    ASSERT_TRUE(engine().Instantiate("CameraRigExtras"));
    engine::Object& o = *engine().FindByPath("ARCamera/PostProcess").Get();
    manager = o.GetComponent<PostProcessManager>();
    volume = o.GetComponent<engine::PostProcessVolume>();
    ASSERT_TRUE(manager && volume && manager->defaultProfile && manager->insideProfile);
    Frames(1);  // every first frame; the marker-mode state manager sets PLANE_SEARCH here
    states->ChangeState(state);
    Frames(1);
  }
  bool LooksInside() const { return volume->profile == manager->insideProfile; }
  bool LooksDefault() const { return volume->profile == manager->defaultProfile; }

  SorviaStateManager* states = nullptr;
  BgManager* bg = nullptr;
  PostProcessManager* manager = nullptr;
  engine::PostProcessVolume* volume = nullptr;
};

TEST_F(PostProcessTest, StartsWithTheDefaultLook) {
  Begin(SORVIA_STATE::PLANE_SEARCH);
  EXPECT_TRUE(LooksDefault());
}

TEST_F(PostProcessTest, TheLookFollowsTheInsideFlagInTheFirstFrameAfterItChanges) {
  Begin(SORVIA_STATE::VELKIN_PLAYING_MOTION);
  ASSERT_TRUE(LooksDefault());
  bg->SetPlayerInsideFlg(true);
  Frames(1);
  EXPECT_TRUE(LooksInside());
  bg->SetPlayerInsideFlg(false);
  Frames(1);
  EXPECT_TRUE(LooksDefault());
}

TEST_F(PostProcessTest, DuringThePlaneSearchTheLookStaysAsItWas) {
  Begin(SORVIA_STATE::VELKIN_WHISPER);
  bg->SetPlayerInsideFlg(true);
  Frames(1);
  ASSERT_TRUE(LooksInside());
  // Tracking lost: the search begins and the flag is cleared, but the look is left alone.
  states->ChangeState(SORVIA_STATE::PLANE_SEARCH);
  bg->SetPlayerInsideFlg(false);
  Frames(10);
  EXPECT_TRUE(LooksInside());
}

TEST_F(PostProcessTest, EnteringTheMotionMenuShowsTheDefaultForOneFrame) {
  Begin(SORVIA_STATE::VELKIN_PLAYING_MOTION);
  bg->SetPlayerInsideFlg(true);
  Frames(1);
  ASSERT_TRUE(LooksInside());
  states->ChangeState(SORVIA_STATE::VELKIN_MOTION_SELECT);
  Frames(1);
  EXPECT_TRUE(LooksDefault());
  Frames(1);
  EXPECT_TRUE(LooksInside());
}

TEST_F(PostProcessTest, WithoutAVolumeTheStateStepDoesNothing) {
  Begin(SORVIA_STATE::PLANE_SEARCH);
  engine().Destroy(*volume);
  Frames(1);
  states->ChangeState(SORVIA_STATE::VELKIN_MOTION_SELECT);
  log.Clear();
  Frames(1);
  // The per-frame step needs the volume once the character is summoned, and says so.
  EXPECT_TRUE(log.Contains("volume"));
}

}  // namespace
