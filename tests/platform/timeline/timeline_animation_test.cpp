// A timeline's animation clips pose the model at the timeline's own time: the pose follows the
// clip, its blends, pause, set time, loops and evaluate exactly as the playhead does.
#include "platform/timeline/timeline_animation.h"

#include <gtest/gtest.h>

#include "platform/model/gltf_loader.h"
#include "platform/model/model_animator.h"
#include "platform/model/model_builder.h"
#include "platform/model/model_pose.h"
#include "platform/object/transform.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/timeline/timeline_asset.h"
#include "platform/timeline/timeline_player.h"
#include "platform/timeline/timeline_system.h"
#include "support/engine_fixture.h"
#include "support/gltf_builder.h"

using namespace engine;

namespace {

class TimelineAnimationTest : public testing_support::EngineTest {
 protected:
  TimelineAnimationTest() {
    engine->SetTargetFrameRate(30);
    std::string error;
    model = LoadGltfModel(testing_support::RigModel().Glb(), "MODEL/rig", "rig.glb", &error);
    EXPECT_TRUE(model) << error;
    ObjectHandle character = Create("Character");
    player = &character->AddComponent<TimelinePlayer>();
    ObjectHandle holder = Create("Model", character);
    animator = &BuildModel(*engine, model, *holder.Get());
    root = animator->FindNode("root");
    hand = animator->FindNode("hand.R");
    body = animator->FindNode("Body")->GetComponent<SkinnedMeshRenderer>();
  }

  void Assign(const std::string& json) {
    std::vector<ContentProblem> problems;
    auto asset = TimelineAsset::Parse(json, "test.json", problems);
    ASSERT_TRUE(asset && problems.empty()) << (problems.empty() ? "" : problems.front().ToString());
    player->SetAsset(asset);
  }

  // What the clips give at timeline time t, computed straight from the model.
  ModelPose Expected(std::initializer_list<std::pair<double, float>> clipTimesAndWeights, const ModelPose* over = nullptr) {
    ModelPose pose;
    if (over) pose = *over;
    else pose.Reset(*model);
    for (auto [time, weight] : clipTimesAndWeights) SampleClip(*model->FindClip("Raise"), static_cast<float>(time), weight, pose);
    return pose;
  }
  void ExpectPose(const ModelPose& want) {
    const glm::quat r = root->GetTransform().LocalRotation();
    EXPECT_NEAR(std::abs(glm::dot(r, want.nodes[1].rotation)), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(hand->GetTransform().LocalPosition(), want.nodes[2].position), 0.0f, 1e-5f);
    EXPECT_NEAR(body->GetAnimatedBlendShapeWeight(0), want.weights[0] * 100, 1e-3f);
  }

  std::shared_ptr<const ModelAsset> model;
  TimelinePlayer* player = nullptr;
  ModelAnimator* animator = nullptr;
  ObjectHandle root, hand;
  SkinnedMeshRenderer* body = nullptr;
};

TEST_F(TimelineAnimationTest, ThePoseFollowsTheClipThroughPauseSetTimeAndResume) {
  Assign(R"({"duration": 2, "animations": [{"clip": "Raise"}]})");
  player->Play();
  Frames(9);  // t = 0.3
  EXPECT_NEAR(player->Time(), 0.3, 1e-6);
  ExpectPose(Expected({{0.3, 1}}));
  EXPECT_NEAR(hand->GetTransform().LocalPosition().y, 1, 1e-6f);
  Frames(9);  // t = 0.6: the hand has stepped up a unit
  ExpectPose(Expected({{0.6, 1}}));
  EXPECT_NEAR(hand->GetTransform().LocalPosition().y, 2, 1e-6f);

  player->Pause();
  Frames(10);
  ExpectPose(Expected({{0.6, 1}}));  // frozen with the playhead
  player->SetTime(0.9);
  Frames(1);  // paused, yet the pose goes where the playhead went
  ExpectPose(Expected({{0.9, 1}}));
  player->SetTime(0.2);
  player->Evaluate();  // at once, no frame needed
  ExpectPose(Expected({{0.2, 1}}));
  player->Resume();
  Frames(3);
  ExpectPose(Expected({{0.3, 1}}));
  Frames(30);  // past the clip's end (1 s): its last pose holds until the timeline ends
  ExpectPose(Expected({{1.0, 1}}));
}

TEST_F(TimelineAnimationTest, ClipsBlendInOverThePoseBeforeThemAndOutAgain) {
  // The model is somewhere else when the timeline comes: the first clip blends in over that pose.
  root->GetTransform().SetLocalRotation(glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0)));
  ModelPose before;
  before.Reset(*model);
  before.nodes[1].rotation = root->GetTransform().LocalRotation();
  Assign(R"({"duration": 3, "animations": [
      {"clip": "Raise", "blendIn": 0.5},
      {"clip": "Raise", "start": 1.5, "duration": 1.5, "speed": 0.5, "blendIn": 0.6, "blendOut": 0.3}]})");
  player->SetTime(0.25);
  player->Evaluate();
  ExpectPose(Expected({{0.25, 0.5f}}, &before));
  player->SetTime(1.2);  // fully in, the first clip held at its end
  player->Evaluate();
  ExpectPose(Expected({{1.0, 1}}, &before));
  player->SetTime(1.8);  // the second clip half way in (0.3 of 0.6 s) at clip time 0.15
  player->Evaluate();
  ExpectPose(Expected({{1.0, 1}, {0.15, 0.5f}}, &before));
  player->SetTime(2.9);  // blending out: a third of 0.3 s left
  player->Evaluate();
  ExpectPose(Expected({{1.0, 1}, {0.7, 1.0f / 3}}, &before));
}

TEST_F(TimelineAnimationTest, ALoopingTimelineLoopsThePoseAndALoopingClipWrapsWithinIt) {
  Assign(R"({"duration": 1, "wrap": "loop", "animations": [{"clip": "Raise"}]})");
  player->Play();
  Frames(45);  // 1.5 s: half way through the second pass
  EXPECT_NEAR(player->Time(), 0.5, 1e-6);
  ExpectPose(Expected({{0.5, 1}}));

  Assign(R"({"duration": 4, "animations": [{"clip": "Raise", "duration": 4, "speed": 2, "loop": true}]})");
  player->SetTime(1.25);  // clip time 2.5 wraps to 0.5
  player->Evaluate();
  ExpectPose(Expected({{0.5, 1}}));
  player->SetTime(4);  // a whole number of passes ends on the clip's last pose
  player->Evaluate();
  ExpectPose(Expected({{1.0, 1}}));
}

TEST_F(TimelineAnimationTest, CodesBlendShapeWeightsAddOnTopOfTheAnimations) {
  Assign(R"({"duration": 2, "animations": [{"clip": "Raise"}]})");
  player->SetTime(0.5);
  player->Evaluate();
  EXPECT_NEAR(body->GetAnimatedBlendShapeWeight(0), 50, 1e-3f);
  body->SetBlendShapeWeight(0, 30);  // the lip sync, say
  EXPECT_FLOAT_EQ(body->GetBlendShapeWeight(0), 30);
  EXPECT_NEAR(body->DrawnBlendShapeWeight(0), 80, 1e-3f);
  body->SetBlendShapeWeight(0, 90);
  EXPECT_FLOAT_EQ(body->DrawnBlendShapeWeight(0), 100);
}

TEST(TimelineAnimationFormat, BadAnimationClipsAreReportedWhereTheyAre) {
  std::vector<ContentProblem> problems;
  auto asset = TimelineAsset::Parse(R"({"duration": 2, "animations": [
      {"clip": ""}, {"clip": "A", "speed": 0}, {"clip": "B", "start": 3}, {"clip": "C", "duration": 1, "blendIn": 0.8, "blendOut": 0.4},
      {"clip": "D", "loop": "yes"}, {"clip": "E", "blend": 1}, {"clip": "Ok", "start": 0.5}]})", "t.json", problems);
  ASSERT_TRUE(asset);
  std::vector<std::string> pointers;
  for (auto& p : problems) pointers.push_back(p.pointer);
  EXPECT_EQ(pointers, (std::vector<std::string>{"/animations/0/clip", "/animations/1/speed", "/animations/2/start",
                                                "/animations/3/blendIn", "/animations/4/loop", "/animations/5/blend"}));
  ASSERT_EQ(asset->Animations().size(), 3u);  // D (loop left false) and E (the unknown key reported) stay
  EXPECT_EQ(asset->Animations().back().clip, "Ok");
  EXPECT_DOUBLE_EQ(asset->Animations().back().start, 0.5);
}

}  // namespace
