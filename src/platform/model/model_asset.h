#pragma once
// A model read from a glTF 2.0 file (content/MODEL/*.glb), already in the engine's frame: node
// poses are left-handed y-up like every transform (glTF's x is mirrored, so the model's front stays
// +z and its left hand stays its left), meshes are in the renderer's mesh space. Immutable once
// loaded; instances share it.
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct MeshGeometry;
class Material;

struct ModelNode {
  std::string name;
  int parent = -1;
  std::vector<int> children;
  glm::vec3 position{0.0f};
  glm::quat rotation{1, 0, 0, 0};
  glm::vec3 scale{1.0f};
  int mesh = -1;  // index into meshes
  int skin = -1;  // index into skins
};

struct ModelMesh {
  std::shared_ptr<const MeshGeometry> geometry;
  std::vector<std::shared_ptr<Material>> materials;  // one per submesh
  std::vector<float> defaultWeights;                 // per blend shape, 0..1
};

struct ModelSkin {
  std::vector<int> joints;                // node indices
  std::vector<glm::mat4> inverseBind;     // per joint, renderer mesh space -> joint space
};

enum class ChannelPath { Translation, Rotation, Scale, Weights };
enum class Interpolation { Linear, Step, CubicSpline };

// One animated property of one node. Values are packed per key: 3 floats (translation, scale),
// 4 (rotation, x y z w), or one per blend shape (weights); cubic splines store in-tangent, value,
// out-tangent for every key.
struct AnimationChannel {
  int node = -1;
  ChannelPath path = ChannelPath::Translation;
  Interpolation interpolation = Interpolation::Linear;
  int components = 3;  // floats per value
  std::vector<float> times;
  std::vector<float> values;
};

struct AnimationClip {
  std::string name;
  float duration = 0;  // the last key time of any channel
  std::vector<AnimationChannel> channels;
};

struct ModelAsset {
  std::string name;  // resource path
  std::vector<ModelNode> nodes;
  std::vector<int> roots;  // the scene's root nodes, in order
  std::vector<ModelMesh> meshes;
  std::vector<ModelSkin> skins;
  std::vector<AnimationClip> clips;

  // -1 when absent.
  int FindNode(std::string_view nodeName) const;
  const AnimationClip* FindClip(std::string_view clipName) const;
};

}  // namespace engine
