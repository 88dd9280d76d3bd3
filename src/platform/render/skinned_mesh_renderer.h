#pragma once
// A renderer whose mesh has blend shapes (the character's face): a weight per shape, 0 to 100.
#include <vector>

#include "platform/render/renderer.h"

namespace engine {

class SkinnedMeshRenderer : public Renderer {
 public:
  static constexpr float kMaxBlendShapeWeight = 100;

  int BlendShapeCount() const { return static_cast<int>(blendShapeWeights_.size()); }
  void SetBlendShapeCount(int count);
  // Clamped to 0..100; an index outside the mesh's shapes is logged and ignored.
  void SetBlendShapeWeight(int index, float weight);
  // 0 for an index outside the mesh's shapes.
  float GetBlendShapeWeight(int index) const;

  static void DescribeFields(Fields<SkinnedMeshRenderer>& f);

 private:
  std::vector<float> blendShapeWeights_;  // one per shape; the count is the mesh's
};

}  // namespace engine
