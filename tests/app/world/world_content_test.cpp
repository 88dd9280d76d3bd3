// The templates of the world and the tap bursts, as the content folder holds them.
#include <gtest/gtest.h>

#include "platform/content/content_library.h"
#include "support/app_fixture.h"

namespace {

class WorldContent : public testing_support::AppTest, public testing::WithParamInterface<const char*> {};

TEST_P(WorldContent, BuildsWithoutProblems) {
  Start();
  host->Content().TakeProblems();
  EXPECT_TRUE(engine().Instantiate(GetParam()));
  Frames(2);
  for (const engine::ContentProblem& p : host->Content().TakeProblems()) ADD_FAILURE() << p.ToString();
  for (size_t i = 0; i < log.lines.size(); ++i)
    EXPECT_NE(log.levels[i], engine::LogLevel::Error) << log.lines[i];
}

INSTANTIATE_TEST_SUITE_P(Templates, WorldContent,
                         testing::Values("PortalWorld", "TapEffectCanvas", "TapEffect", "CameraRigExtras"));

}  // namespace
