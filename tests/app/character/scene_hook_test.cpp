// A timeline on the director's player reaches a scene manager by its scene path: in the shipped AR
// scene, with the world placed as a user places it, the dissolve manager's global hooks move the
// global dissolve height.
#include <gtest/gtest.h>

#include "app/ar/ar_scene_fixture.h"
#include "character/sorvia_time_line_manager.h"
#include "platform/render/shader_globals.h"
#include "platform/timeline/timeline_asset.h"
#include "platform/timeline/timeline_player.h"
#include "world/dissolve_manager.h"

namespace {

using Ravo::manager::DissolveManager;

class SceneHooks : public ar_test::ArSceneTest {
 protected:
  float GlobalHeight() { return engine::ShaderGlobals::Of(engine()).FindFloat("_DissolveHeight").value_or(-100); }
};

TEST_F(SceneHooks, AllShowAndAllHideReachTheArScenesDissolveManager) {
  StartAr("AR");
  ASSERT_TRUE(PlaceWorld());
  Frames(2);  // the director's first frame has started its own timeline
  auto* director = Ravo::manager::SorviaTimeLineManager::Slot();
  ASSERT_TRUE(director && director->director);
  const DissolveManager* dissolve = DissolveManager::Slot();
  ASSERT_NE(dissolve, nullptr);
  std::vector<engine::ContentProblem> problems;
  auto asset = engine::TimelineAsset::Parse(R"({ "duration": 2, "events": [
    { "time": 0, "target": "/DissolveManager", "component": "DissolveManager", "operation": "AllHide", "argument": false },
    { "time": 1, "target": "/DissolveManager", "component": "DissolveManager", "operation": "AllShow", "argument": true } ] })",
                                            "SceneHooks.json", problems);
  ASSERT_TRUE(asset);
  ASSERT_TRUE(problems.empty()) << problems.front().ToString();

  engine::TimelinePlayer& player = *director->director;
  player.SetAsset(asset);
  player.SetTime(0);
  player.Play();
  Frames(1);
  EXPECT_EQ(GlobalHeight(), DissolveManager::minHeight) << "AllHide without animation: hidden at once";
  Seconds(1.5);
  EXPECT_GT(GlobalHeight(), DissolveManager::minHeight) << "AllShow animated: on its way up";
  EXPECT_LT(GlobalHeight(), dissolve->maxHeight);
  EXPECT_FALSE(log.Contains("SceneHooks.json")) << "no clip was skipped";
}

}  // namespace
