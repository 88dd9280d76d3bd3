/*
 * Starts the app on a room file with a single floor and no scene loaded, and checks that three
 * frames are counted.
 */
#include <gtest/gtest.h>

#include "support/app_fixture.h"

namespace {

using AppHostSmoke = testing_support::AppTest;

TEST_F(AppHostSmoke, BuildsAndRunsFramesWithoutAScene) {
  UseOwnContent();
  content.Write("rooms/living_room.json", R"({"name": "r", "planes": [{"id": "floor", "kind": "floor", "height": 0,
    "rect": {"center": [0, 0], "size": [2, 2]}}]})");
  Start();
  Frames(3);
  EXPECT_EQ(engine().GetTime().FrameCount(), 3);
}

}  // namespace
