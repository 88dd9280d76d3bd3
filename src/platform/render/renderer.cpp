/*
 * Swaps shared material slots for private copies on first request; instanced_ keeps later calls on
 * those same copies until SetSharedMaterials resets it. Null slots stay null.
 */
#include "platform/render/renderer.h"

namespace engine {

void Renderer::SetSharedMaterials(std::vector<MaterialAsset> materials) {
  materials_ = std::move(materials);
  instanced_ = false;
}

const std::vector<MaterialAsset>& Renderer::Materials() {
  if (!instanced_) {
    for (auto& m : materials_)
      if (m) m = m->Instantiate();
    instanced_ = true;
  }
  return materials_;
}

Material* Renderer::GetMaterial() {
  const auto& all = Materials();
  return all.empty() ? nullptr : all.front().get();
}

}  // namespace engine
