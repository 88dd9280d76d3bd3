#pragma once
// A renderer whose mesh has blend shapes (the character's face) and may be skinned to joints.
//
// Blend shape weights run 0 to 100. Two sources add up, capped at 100: the weights code sets
// (SetBlendShapeWeight: the lip sync, the blink) and the weights the playing animation samples
// (SetAnimatedBlendShapeWeight). Get reads back what code set.
//
// Skinning: `bones` are the joint objects in the skin's order and `inverseBind` their inverse
// bind matrices (renderer mesh space); the scene walk turns them into joint matrices once a frame.
#include <glm/mat4x4.hpp>
#include <string_view>
#include <vector>

#include "platform/render/renderer.h"

namespace engine {

class SkinnedMeshRenderer : public Renderer {
 public:
  static constexpr float kMaxBlendShapeWeight = 100;

  std::vector<ObjectHandle> bones;
  std::vector<glm::mat4> inverseBind;

  int BlendShapeCount() const { return static_cast<int>(blendShapeWeights_.size()); }
  void SetBlendShapeCount(int count);
  // Clamped to 0..100; an index outside the mesh's shapes is logged and ignored.
  void SetBlendShapeWeight(int index, float weight);
  // 0 for an index outside the mesh's shapes.
  float GetBlendShapeWeight(int index) const;
  // The animation's share, 0..100; outside the mesh's shapes it is ignored.
  void SetAnimatedBlendShapeWeight(int index, float weight);
  float GetAnimatedBlendShapeWeight(int index) const;
  // What is drawn: code's and the animation's weights together, 0..100.
  float DrawnBlendShapeWeight(int index) const;
  // The index of the named shape in the geometry, -1 when it has none of that name.
  int GetBlendShapeIndex(std::string_view name) const;

  static void DescribeFields(Fields<SkinnedMeshRenderer>& f);

 private:
  std::vector<float> blendShapeWeights_;  // one per shape; the count is the mesh's
  std::vector<float> animatedWeights_;
};

}  // namespace engine
