#pragma once
// The fields every renderer declares; included by the .cpp files that describe renderers.
#include "platform/content/fields.h"
#include "platform/render/render_asset_codecs.h"
#include "platform/render/renderer.h"

namespace engine {

template <class C>
void Renderer::DescribeRendererFields(Fields<C>& f) {
  f.Add("mesh", static_cast<PrimitiveMesh C::*>(&Renderer::mesh))
      .Add("materials", static_cast<std::vector<MaterialAsset> C::*>(&Renderer::materials_))
      .Add("lightmapIndex", static_cast<int C::*>(&Renderer::lightmapIndex))
      .Add("lightmapScaleOffset", static_cast<glm::vec4 C::*>(&Renderer::lightmapScaleOffset));
}

}  // namespace engine
