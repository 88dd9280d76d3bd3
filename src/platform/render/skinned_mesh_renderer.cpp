#include "platform/render/skinned_mesh_renderer.h"

#include <algorithm>

#include "platform/log/log.h"
#include "platform/render/renderer_fields.h"

namespace engine {

void SkinnedMeshRenderer::SetBlendShapeCount(int count) {
  blendShapeWeights_.resize(std::max(0, count), 0.0f);
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
  if (index < 0 || index >= BlendShapeCount()) {
    Log::Error("{}: blend shape index {} is out of range (the mesh has {})", GetObject().Path(), index,
               BlendShapeCount());
    return;
  }
  blendShapeWeights_[index] = std::clamp(weight, 0.0f, kMaxBlendShapeWeight);
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
  if (index < 0 || index >= BlendShapeCount()) return 0;
  return blendShapeWeights_[index];
}

void SkinnedMeshRenderer::DescribeFields(Fields<SkinnedMeshRenderer>& f) {
  DescribeRendererFields(f);
  f.Add("blendShapeWeights", &SkinnedMeshRenderer::blendShapeWeights_);
}

}  // namespace engine
