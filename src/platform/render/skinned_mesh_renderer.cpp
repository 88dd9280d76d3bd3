/*
 * Keeps two blend shape weights per shape, one set by code and one by the animation, and adds them
 * when a draw asks. Keeping them apart lets either source write at its own time without wiping the
 * other's share. The length of blendShapeWeights_ is the shape count that the index checks go by.
 */
#include "platform/render/skinned_mesh_renderer.h"

#include <algorithm>

#include "platform/log/log.h"
#include "platform/render/mesh_geometry.h"
#include "platform/render/renderer_fields.h"

namespace engine {

void SkinnedMeshRenderer::SetBlendShapeCount(int count) {
  // Weights of the shapes that remain are kept, new ones start at 0, and a negative count empties
  // both lists.
  blendShapeWeights_.resize(static_cast<size_t>(std::max(0, count)), 0.0f);
  animatedWeights_.resize(blendShapeWeights_.size(), 0.0f);
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
  if (index < 0 || index >= BlendShapeCount()) {
    Log::Error("{}: blend shape index {} is out of range (the mesh has {})", GetObject().Path(), index,
               BlendShapeCount());
    return;
  }
  blendShapeWeights_[static_cast<size_t>(index)] = std::clamp(weight, 0.0f, kMaxBlendShapeWeight);
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
  if (index < 0 || index >= BlendShapeCount()) return 0;
  return blendShapeWeights_[static_cast<size_t>(index)];
}

void SkinnedMeshRenderer::SetAnimatedBlendShapeWeight(int index, float weight) {
  if (index < 0 || index >= BlendShapeCount()) return;
  // The lists can differ in length, since DescribeFields hands out blendShapeWeights_ alone; the
  // animated one is brought into step here.
  if (animatedWeights_.size() != blendShapeWeights_.size()) animatedWeights_.resize(blendShapeWeights_.size(), 0.0f);
  animatedWeights_[static_cast<size_t>(index)] = std::clamp(weight, 0.0f, kMaxBlendShapeWeight);
}

float SkinnedMeshRenderer::GetAnimatedBlendShapeWeight(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= animatedWeights_.size()) return 0;
  return animatedWeights_[static_cast<size_t>(index)];
}

float SkinnedMeshRenderer::DrawnBlendShapeWeight(int index) const {
  if (index < 0 || index >= BlendShapeCount()) return 0;
  const float animated = static_cast<size_t>(index) < animatedWeights_.size() ? animatedWeights_[static_cast<size_t>(index)] : 0;
  // Weights of 70 and 50 are drawn as 100, while both stored values stay as they were.
  return std::min(blendShapeWeights_[static_cast<size_t>(index)] + animated, kMaxBlendShapeWeight);
}

int SkinnedMeshRenderer::GetBlendShapeIndex(std::string_view name) const {
  if (!geometry) return -1;
  const auto& names = geometry->blendShapeNames;
  auto it = std::find(names.begin(), names.end(), name);
  // With duplicate names the first one wins.
  return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

void SkinnedMeshRenderer::DescribeFields(Fields<SkinnedMeshRenderer>& f) {
  DescribeRendererFields(f);
  f.Add("blendShapeWeights", &SkinnedMeshRenderer::blendShapeWeights_);
}

}  // namespace engine
