// The experience state as its subscribers see it: the first states of each scene, the fairy timer,
// several writes in one frame, and the prologue read to its end.
#include "core/sorvia_state_manager.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/support/app_ui_test.h"
#include "character/message_manager.h"
#include "platform/storage/key_value_store.h"

namespace {

using namespace Ravo::manager;

// Records each state the manager's observable delivers, with its frame number, and compares that
// history with what timers, direct writes and taps should cause. StartWith() writes the content
// and starts the engine, Enter() loads a scene and subscribes, and the tests then advance frames
// and read the history through States() and FrameOf(). A test that needs the tutorial flag must
// store it between those two calls, because the flag decides on entry whether the prologue stays
// open or the fairy comes at once.
class StateFlow : public app_test::AppUiTest {
 protected:
  // Both scenes get the same objects, so a difference in behaviour comes from the scene name and
  // not from the content. The doubled braces are fmt's escape for single ones.
  void StartWith(long long fairyTime = 2) {
    UseCopyOfRealContent();
    const std::string objects = fmt::format(R"({{"objects": [
        {{"name": "Save", "components": [{{"type": "SaveDataManager"}}]}},
        {{"name": "State", "components": [{{"type": "SorviaStateManager", "fairyTime": {}}}]}},
        {{"template": "StoryWindow"}}]}})",
                                            fairyTime);
    WriteScene("AR", objects);
    WriteScene("MarkerAR", objects);
    Start();
  }
  // The subscription starts after the load, yet STORY is still expected as the first entry. The
  // history is not cleared here, so a second Enter() in one test appends to it.
  void Enter(const char* scene) {
    ASSERT_TRUE(engine().LoadScene(scene));
    ASSERT_TRUE(state());
    sub = state()->OnChangeSorviaStateObservable.Subscribe(
        [this](SORVIA_STATE s) { seen.emplace_back(engine().GetTime().FrameCount(), s); });
  }
  SorviaStateManager* state() { return SorviaStateManager::Slot(); }
  std::vector<SORVIA_STATE> States() const {
    std::vector<SORVIA_STATE> out;
    for (auto& [frame, s] : seen) out.push_back(s);
    return out;
  }
  // Gives the first delivery only; a state that comes back later keeps its earlier frame. A state
  // that was not delivered gives -1.
  long long FrameOf(SORVIA_STATE s) const {
    for (auto& [frame, v] : seen)
      if (v == s) return frame;
    return -1;
  }
  bool StoryShown() {
    MessageManager* story = MessageManager::Slot();
    return story && story->GetObject().ActiveInHierarchy();
  }

  std::vector<std::pair<long long, SORVIA_STATE>> seen;
  engine::Subscription sub;
};

TEST_F(StateFlow, MarkerSceneGoesFromStoryStraightToPlaneSearch) {
  StartWith();
  Enter("MarkerAR");
  EXPECT_EQ(state()->GetARMode(), AR_MODE::MARKER);
  Seconds(5);
  EXPECT_EQ(States(), (std::vector<SORVIA_STATE>{SORVIA_STATE::STORY, SORVIA_STATE::PLANE_SEARCH}));
  EXPECT_EQ(FrameOf(SORVIA_STATE::PLANE_SEARCH), 1);
  EXPECT_FALSE(StoryShown());
  EXPECT_FALSE(log.Contains("datakey TUTORIAL_COMPLETE")) << "the marker scene never reads the tutorial flag";
}

class FairyTime : public StateFlow, public ::testing::WithParamInterface<long long> {};

TEST_P(FairyTime, PlaneSceneWithTheTutorialDoneShowsTheFairyThenSearches) {
  StartWith(GetParam());
  host->Store().SetInt("tutorial_comp", 1);
  Enter("AR");
  EXPECT_EQ(state()->GetARMode(), AR_MODE::NONMARKER);
  long long written = -1;  // the frame in which the timer wrote the state
  // Runs one second longer than the fairy time at 30 frames per second, so 90 frames for 2 s. The
  // state is polled directly because the subscription may deliver the same write one frame later.
  for (int i = 0; i < (GetParam() + 1) * 30; ++i) {
    Frames(1);
    if (written < 0 && state()->SorviaState == SORVIA_STATE::PLANE_SEARCH)
      written = engine().GetTime().FrameCount();
  }
  EXPECT_EQ(States(), (std::vector<SORVIA_STATE>{SORVIA_STATE::STORY, SORVIA_STATE::FAIRY_MAGIC,
                                                 SORVIA_STATE::PLANE_SEARCH}));
  EXPECT_LE(FrameOf(SORVIA_STATE::FAIRY_MAGIC), 2);
  // The timer is exact to the frame: 2 s must be 60 frames after FAIRY_MAGIC was seen, 3 s must be
  // 90.
  EXPECT_EQ(written - FrameOf(SORVIA_STATE::FAIRY_MAGIC), GetParam() * 30);
  // A subscriber sampled before the timer fired sees the write at its next sample.
  EXPECT_LE(FrameOf(SORVIA_STATE::PLANE_SEARCH) - written, 1);
  EXPECT_FALSE(StoryShown());
  EXPECT_EQ(log.Count("サブポップアップ時間経過。平面検知開始するためStateを変更"), 1);
}

INSTANTIATE_TEST_SUITE_P(Seconds, FairyTime, ::testing::Values(2, 3),
                         [](const auto& info) { return fmt::format("{}s", info.param); });

TEST_F(StateFlow, OnlyTheLastOfSeveralWritesInOneFrameIsDelivered) {
  StartWith();
  Enter("MarkerAR");
  Frames(1);
  // The marker scene already stands at PLANE_SEARCH. Without this step away from it, the
  // PLANE_SEARCH written below would equal the last delivered value and nothing would arrive.
  state()->ChangeState(SORVIA_STATE::VELKIN_SUMMON);
  Frames(1);
  seen.clear();
  state()->ChangeState(SORVIA_STATE::VELKIN_MOTION_SELECT);
  state()->ChangeState(SORVIA_STATE::PLANE_SEARCH);
  Frames(1);
  state()->ChangeState(SORVIA_STATE::VELKIN_WHISPER);
  state()->ChangeState(SORVIA_STATE::PLANE_SEARCH);  // changed and restored: nothing
  Frames(1);
  EXPECT_EQ(States(), std::vector<SORVIA_STATE>{SORVIA_STATE::PLANE_SEARCH});
  // The overwritten state must leave no trace in the log either, so the log line belongs to the
  // delivery and not to the write.
  EXPECT_EQ(log.Count("ChangeStateVELKIN_MOTION_SELECT"), 0);
}

TEST_F(StateFlow, PrologueReadToTheEndStartsTheFairyAndStoresTheTutorial) {
  StartWith();
  int flushes = 0;
  host->Store().SetObserver(
      [&](const engine::StoreEvent& e) { flushes += e.kind == engine::StoreEventKind::Flush; });
  Enter("AR");
  Frames(2);
  ASSERT_TRUE(StoryShown());
  EXPECT_EQ(States(), std::vector<SORVIA_STATE>{SORVIA_STATE::STORY});
  const size_t pages = MessageManager::Slot()->messageList.size();
  ASSERT_GE(pages, 6u);
  // Each page: one tap completes the typing, the next turns it; one more after the last ends it.
  for (size_t tap = 0; tap < pages * 2 + 1 && StoryShown(); ++tap) TapOn("StoryWindow/Background");
  Frames(1);
  EXPECT_FALSE(StoryShown());
  EXPECT_EQ(States(), (std::vector<SORVIA_STATE>{SORVIA_STATE::STORY, SORVIA_STATE::FAIRY_MAGIC}));
  EXPECT_EQ(host->Store().GetInt("tutorial_comp"), 1);
  EXPECT_EQ(flushes, 1);
  // The fairy time of 2 s plus a small margin for the subscriber's next sample.
  Seconds(2.1);
  EXPECT_EQ(States().back(), SORVIA_STATE::PLANE_SEARCH);
}

TEST_F(StateFlow, PrologueLeftUnfinishedIsShownAgainNextTime) {
  StartWith();
  Enter("AR");
  Frames(2);
  // This single tap only completes the typing of the first page, so the prologue is still open
  // when the scene is loaded again.
  TapOn("StoryWindow/Background");
  ASSERT_TRUE(StoryShown());
  Enter("AR");
  Frames(2);
  EXPECT_TRUE(StoryShown());
  // The fallback of -1 tells a key that was not written from a stored 0.
  EXPECT_EQ(host->Store().GetInt("tutorial_comp", -1), -1);
  EXPECT_EQ(MessageManager::Slot()->messageIndex, 1);
}

}  // namespace
