/*
 * Drives the tap effect with scripted touches and checks where, when and whether a burst appears.
 * The fixture instantiates the shipped canvas, whose pool holds one burst, and tests feed finger
 * events through the host's input and advance frames so that the manager sees them. The results
 * are read from the single pool member: its position, its playing state and whether its object is
 * active. One test replaces the content with an empty pool instead.
 */
#include "character/tap_effect_manager.h"

#include <gtest/gtest.h>

#include "core/sorvia_state_manager.h"
#include "platform/render/particle_system.h"
#include "platform/ui/ui_rect.h"
#include "sim/input/scripted_input.h"
#include "support/app_fixture.h"

namespace {

using Ravo::manager::SORVIA_STATE;
using Ravo::manager::SorviaStateManager;
using Ravo::manager::TapEffectManager;

// The real "TapEffectCanvas" template on a 1080 x 1920 phone, its canvas of the same size.
class TapEffectTest : public testing_support::AppTest {
 protected:
  // Tests call this themselves instead of getting it from SetUp, which leaves the empty-pool test
  // free to write its own content before Start.
  void Begin() {
    Start();
    canvas = engine().Instantiate("TapEffectCanvas");
    ASSERT_TRUE(canvas);
    Frames(1);
    manager = TapEffectManager::Slot();
    ASSERT_NE(manager, nullptr);
    // Burst and BurstPosition look only at the front member, and the busy-pool test needs one tap
    // to use up the pool, so a larger count would break them.
    ASSERT_EQ(manager->particles.size(), 1u);
  }
  engine::ParticleSystem& Burst() { return *manager->particles.front(); }
  glm::vec2 BurstPosition() { return manager->particleRect.front()->AnchoredPosition(); }
  // Press and release each get a frame of their own, so a tap takes two frames and the finger is
  // up again before the next one.
  void Tap(glm::vec2 at) {
    host->Input().Down(0, at);
    Frames(1);
    host->Input().Up(0);
    Frames(1);
  }
  void WaitUntilTheBurstIsOver() {
    // The limit of 90 frames keeps a burst that never ends from hanging the test; the check below
    // then fails.
    for (int i = 0; i < 90 && Burst().IsPlaying(); ++i) Frames(1);
    ASSERT_FALSE(Burst().IsPlaying());
  }

  engine::ObjectHandle canvas;
  TapEffectManager* manager = nullptr;
};

TEST_F(TapEffectTest, TheCanvasIsPersistentAndFoundByItsTag) {
  Begin();
  EXPECT_TRUE(engine().IsPersistent(canvas));
  EXPECT_EQ(engine().FindWithTag("TapEffectCanvas"), canvas);
  EXPECT_GT(manager->CanvasRect->Size().x, 0);
}

struct PositionRow {
  const char* name;
  glm::vec2 touch;
  glm::vec2 burst;
};

class TapPosition : public TapEffectTest, public testing::WithParamInterface<PositionRow> {};

TEST_P(TapPosition, IsRelativeToTheCanvasCentre) {
  Begin();
  host->Input().Down(0, GetParam().touch);
  Frames(1);
  EXPECT_TRUE(Burst().IsPlaying());
  // Canvas and screen have the same size, so the expected value is the touch minus the centre
  // (540, 960): a touch at (270, 1440) gives (-270, 480).
  EXPECT_FLOAT_EQ(BurstPosition().x, GetParam().burst.x);
  EXPECT_FLOAT_EQ(BurstPosition().y, GetParam().burst.y);
}

INSTANTIATE_TEST_SUITE_P(TapEffectManager, TapPosition,
                         testing::Values(PositionRow{"Centre", {540, 960}, {0, 0}},
                                         PositionRow{"BottomLeft", {0, 0}, {-540, -960}},
                                         PositionRow{"TopRight", {1080, 1920}, {540, 960}},
                                         PositionRow{"Quarter", {270, 1440}, {-270, 480}}),
                         [](const testing::TestParamInfo<PositionRow>& info) {
                           return std::string(info.param.name);
                         });

struct StateRow {
  SORVIA_STATE state;
  bool shown;
};

class TapInState : public TapEffectTest, public testing::WithParamInterface<StateRow> {};

TEST_P(TapInState, ShowsABurstUnlessTheCharacterPerforms) {
  Begin();
  auto& states = engine().CreateObject("States")->AddComponent<SorviaStateManager>();
  Frames(1);  // its own first frame chooses a state
  // The change has to come after that frame, or the manager's own first choice would replace the
  // state under test.
  states.ChangeState(GetParam().state);
  EXPECT_EQ(manager->IsShowEffect(), GetParam().shown);
  Tap({300, 300});
  // IsShowEffect is compared with what a tap really does, so the answer and the behaviour cannot
  // drift apart. The burst must outlast both frames of the tap to be seen here.
  EXPECT_EQ(Burst().IsPlaying(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(TapEffectManager, TapInState,
                         testing::Values(StateRow{SORVIA_STATE::STORY, true},
                                         StateRow{SORVIA_STATE::PLANE_SEARCH, true},
                                         StateRow{SORVIA_STATE::VELKIN_MOTION_SELECT, true},
                                         StateRow{SORVIA_STATE::VELKIN_PLAYING_MOTION, false},
                                         StateRow{SORVIA_STATE::VELKIN_WHISPER, false},
                                         StateRow{SORVIA_STATE::VELKIN_RETURN, false}),
                         [](const testing::TestParamInfo<StateRow>& info) {
                           return std::string(Ravo::manager::Name(info.param.state));
                         });

TEST_F(TapEffectTest, ShownWhereNoStateManagerExists) {
  Begin();
  EXPECT_TRUE(manager->IsShowEffect());
}

TEST_F(TapEffectTest, AHeldFingerMakesOneBurst) {
  Begin();
  // The finger is never lifted, so if the burst plays again after it has ended, the held touch
  // must have started it.
  host->Input().Down(0, {100, 100});
  Frames(1);
  ASSERT_TRUE(Burst().IsPlaying());
  WaitUntilTheBurstIsOver();
  Frames(30);
  EXPECT_FALSE(Burst().IsPlaying()) << "only the frame in which the finger goes down counts";
}

TEST_F(TapEffectTest, ATapWhileThePoolIsBusyGetsNoBurst) {
  Begin();
  Tap({100, 100});
  const glm::vec2 first = BurstPosition();
  Tap({900, 1700});
  // The only member is still playing, so the second tap must neither move it nor start it over at
  // the new place. Once it is over, the same tap does move it.
  EXPECT_EQ(BurstPosition(), first);
  WaitUntilTheBurstIsOver();
  Tap({900, 1700});
  EXPECT_NE(BurstPosition(), first);
}

TEST_F(TapEffectTest, StoppedBurstsStayQuietUntilShownAgain) {
  Begin();
  Tap({100, 100});
  manager->StopAllParticle();
  EXPECT_FALSE(Burst().GetObject().ActiveSelf());
  EXPECT_FALSE(Burst().IsPlaying());
  // The member is idle but its object is off, so being idle is not enough to be picked for a tap.
  Tap({200, 200});
  EXPECT_FALSE(Burst().IsPlaying()) << "a switched-off member shows nothing";
  manager->ShowAllParticles();
  EXPECT_TRUE(Burst().GetObject().ActiveSelf());
  EXPECT_FALSE(Burst().IsPlaying()) << "showing the pool again plays nothing by itself";
  Tap({300, 300});
  EXPECT_TRUE(Burst().IsPlaying());
}

TEST_F(TapEffectTest, AnEmptyPoolIsReportedAndShowsNothing) {
  // The content has to be written before Start. The templates mirror the canvas and burst setup,
  // with particleCount set to 0.
  UseOwnContent();
  content.Write("rooms/living_room.json", R"({"name": "r", "planes": []})");
  content.Write("templates/Burst.json", R"({"root": {"name": "Burst", "components": [{"type": "UiRect"},
    {"type": "ParticleSystem", "playOnAwake": false}]}})");
  content.Write("templates/Taps.json", R"({"root": {"name": "Taps", "components": [{"type": "Canvas"},
    {"type": "UiRect"}, {"type": "TapEffectManager", "tapEffectTemplate": "Burst", "CanvasRect": ".",
    "particleCount": 0}]}})");
  Start();
  engine::ObjectHandle taps = engine().Instantiate("Taps");
  Frames(1);
  EXPECT_TRUE(log.Contains("particleCountが０"));
  Tap({100, 100});
  EXPECT_TRUE(TapEffectManager::Slot()->particles.empty());
  // No children under the canvas shows that no burst was instantiated, beyond the list being
  // empty.
  EXPECT_TRUE(taps->GetTransform().Children().empty());
}

}  // namespace
