/*
 * Exercises a list of callbacks whose connections own their handlers. Handlers write their name
 * and the emitted value to one shared log, so a comparison shows wrong order, missing calls and
 * extra calls alike. The cases change the list from inside a handler, move connections about and
 * let one outlive its list.
 */
#include "platform/ar/handler_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace engine::ar {
namespace {

class HandlerListTest : public ::testing::Test {
 protected:
  std::function<void(int)> Recorder(std::string name) {
    return [this, name](int v) { calls_.push_back(name + std::to_string(v)); };
  }
  HandlerList<int> list_;
  std::vector<std::string> calls_;
};

TEST_F(HandlerListTest, CallsInOrderOfConnection) {
  auto a = list_.Add(Recorder("a"));
  auto b = list_.Add(Recorder("b"));
  list_.Emit(1);
  EXPECT_THAT(calls_, ::testing::ElementsAre("a1", "b1"));
}

TEST_F(HandlerListTest, HandlerDisconnectingItselfAndANeighbourDuringEmission) {
  // Declared ahead of the handlers because the first one captures a and b by reference before b is
  // connected. When it runs, b is still waiting its turn and must be skipped, while c is still
  // called.
  ArConnection a, b, c;
  a = list_.Add([&](int v) {
    calls_.push_back("a" + std::to_string(v));
    a.Disconnect();
    b.Disconnect();
  });
  b = list_.Add(Recorder("b"));
  c = list_.Add(Recorder("c"));
  list_.Emit(1);
  list_.Emit(2);
  EXPECT_THAT(calls_, ::testing::ElementsAre("a1", "c1", "c2"));
  EXPECT_FALSE(a.Connected());
  EXPECT_TRUE(c.Connected());
}

TEST_F(HandlerListTest, HandlerAddedDuringEmissionWaitsForTheNext) {
  // Holds the new connections. Dropped as temporaries, they would end their handlers at once and
  // the second emission would log nothing.
  std::vector<ArConnection> added;
  auto a = list_.Add([&](int v) {
    calls_.push_back("a" + std::to_string(v));
    // Enough additions to make the slot storage move while this handler runs.
    for (int i = 0; i < 20; ++i) added.push_back(list_.Add(Recorder("n")));
  });
  list_.Emit(1);
  EXPECT_THAT(calls_, ::testing::ElementsAre("a1"));
  a.Disconnect();
  calls_.clear();
  list_.Emit(2);
  EXPECT_EQ(calls_.size(), 20u);
}

TEST_F(HandlerListTest, ConnectionsEndTheirHandlerAndOutliveTheList) {
  std::optional<HandlerList<int>> list(std::in_place);
  ArConnection kept = list->Add(Recorder("k"));
  {
    ArConnection scoped = list->Add(Recorder("s"));
  }
  ArConnection moved = std::move(kept);
  EXPECT_FALSE(kept.Connected());
  list->Emit(1);
  EXPECT_THAT(calls_, ::testing::ElementsAre("k1"));
  list.reset();
  EXPECT_FALSE(moved.Connected());
  moved.Disconnect();  // the list is gone: nothing to do, nothing to crash
}

TEST_F(HandlerListTest, MoveAssignmentDropsTheOldHandler) {
  ArConnection a = list_.Add(Recorder("a"));
  // The new handler is connected before the assignment ends the old one, so the list briefly holds
  // both.
  a = list_.Add(Recorder("b"));
  list_.Emit(1);
  EXPECT_THAT(calls_, ::testing::ElementsAre("b1"));
  a = ArConnection();
  EXPECT_TRUE(list_.Empty());
}

}  // namespace
}  // namespace engine::ar
