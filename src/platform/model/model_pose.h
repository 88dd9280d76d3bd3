#pragma once
// A pose of a model: every node's local translation, rotation and scale, and every morphing node's
// blend shape weights (0..1). Clips are sampled into a pose and blended over it; the animator writes
// it to the objects. Sized once per model, so sampling a frame allocates nothing.
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <vector>

namespace engine {

struct ModelAsset;
struct AnimationClip;

struct NodePose {
  glm::vec3 position{0.0f};
  glm::quat rotation{1, 0, 0, 0};
  glm::vec3 scale{1.0f};
};

struct ModelPose {
  std::vector<NodePose> nodes;
  std::vector<float> weights;      // the blend shapes of every morphing node, one after another
  std::vector<int> weightOffset;   // per node: its first entry in weights, -1 without blend shapes

  // The model's rest pose: its nodes as the file places them, the meshes' default weights.
  void Reset(const ModelAsset& model);
};

// Where the last sampling of one clip found each channel's key: a clip played forward finds its
// next key where it left off instead of searching all its keys. Sized on first use.
struct ClipCursor {
  std::vector<std::uint32_t> keys;  // per channel
};

// Samples `clip` at `time` (clamped to the clip) and blends each animated value over `pose` by
// `weight` (0 leaves it, 1 replaces it). Values the clip does not animate are left as they are.
// The cursor, if given, only makes the key search quicker: the result is the same without it.
void SampleClip(const AnimationClip& clip, float time, float weight, ModelPose& pose, ClipCursor* cursor = nullptr);

}  // namespace engine
