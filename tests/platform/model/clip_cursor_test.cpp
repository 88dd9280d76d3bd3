// A clip sampled with a cursor gives the very pose a fresh search gives, whichever way its time
// goes: forward a frame at a time, standing still, jumping back (a loop), past either end.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/model/gltf_loader.h"
#include "platform/model/model_asset.h"
#include "platform/model/model_pose.h"

using namespace engine;

namespace {

std::shared_ptr<const ModelAsset> LoadShipped(const std::string& name) {
  const std::string path = std::string(VELKIN_TEST_CONTENT) + "/MODEL/" + name;
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  std::string error;
  auto model = LoadGltfModel(bytes, "MODEL/" + name, path, &error);
  EXPECT_TRUE(model) << error;
  return model;
}

bool SameBits(const ModelPose& a, const ModelPose& b) {
  return a.nodes.size() == b.nodes.size() && a.weights == b.weights &&
         std::memcmp(a.nodes.data(), b.nodes.data(), a.nodes.size() * sizeof(NodePose)) == 0;
}

TEST(ClipCursor, GivesTheSamePoseAsAFreshSearchOverEveryShippedClip) {
  for (const char* name : {"elvarn.glb", "fairy.glb"}) {
    auto model = LoadShipped(name);
    ASSERT_TRUE(model);
    ASSERT_FALSE(model->clips.empty()) << name;
    for (const AnimationClip& clip : model->clips) {
      const float d = clip.duration;
      // Forward at 30 fps over the clip and beyond, then a loop back, a standstill, a step back
      // and times outside the clip.
      std::vector<float> times;
      for (float t = -0.1f; t < d + 0.2f; t += 1.0f / 30) times.push_back(t);
      for (float t : {0.0f, 0.0f, d * 0.5f, d * 0.5f, d * 0.25f, d, d * 0.75f, -1.0f, d + 1.0f, d * 0.1f})
        times.push_back(t);
      ClipCursor cursor;
      for (float t : times) {
        ModelPose searched, cursored;
        searched.Reset(*model);
        cursored.Reset(*model);
        SampleClip(clip, t, 0.7f, searched);
        SampleClip(clip, t, 0.7f, cursored, &cursor);
        ASSERT_TRUE(SameBits(searched, cursored)) << name << " clip " << clip.name << " at " << t;
      }
    }
  }
}

}  // namespace
