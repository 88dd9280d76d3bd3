#pragma once
// The base of the components that draw a mesh with materials, and the renderer's light-map entry.
//
// Materials: each slot starts as a material asset shared with other renderers. Materials() (and
// GetMaterial()) are how code asks for materials in order to change them: the first call replaces
// every slot by a copy of its asset, so the change stays on this renderer. SharedMaterials() reads
// the slots as they are, copying nothing; changing what it returns changes every renderer that
// still shares that asset.
#include <glm/vec4.hpp>
#include <memory>
#include <vector>

#include "platform/object/component.h"
#include "platform/render/material.h"
#include "platform/render/primitive_mesh.h"

namespace engine {

struct MeshGeometry;

template <class C>
class Fields;

class Renderer : public Component {
 public:
  PrimitiveMesh mesh = PrimitiveMesh::Box;
  // A model's mesh (set when a model is built), drawn instead of `mesh`: submesh i with material i.
  std::shared_ptr<const MeshGeometry> geometry;
  // The entry of the scene's light-map table this renderer reads (-1: none), and where its
  // light-map UVs fall in it: scale x, scale y, offset x, offset y.
  int lightmapIndex = -1;
  glm::vec4 lightmapScaleOffset{1, 1, 0, 0};

  const std::vector<MaterialAsset>& SharedMaterials() const { return materials_; }
  MaterialAsset SharedMaterial() const { return materials_.empty() ? nullptr : materials_.front(); }
  // Shares these assets again, dropping any instances.
  void SetSharedMaterials(std::vector<MaterialAsset> materials);
  void SetSharedMaterial(MaterialAsset material) { SetSharedMaterials({std::move(material)}); }

  // The renderer's own instances, made on the first call.
  const std::vector<MaterialAsset>& Materials();
  // The first own instance; null when the renderer has no material.
  Material* GetMaterial();
  bool HasOwnInstances() const { return instanced_; }

 protected:
  template <class C>
  static void DescribeRendererFields(Fields<C>& f);

 private:
  std::vector<MaterialAsset> materials_;
  bool instanced_ = false;
};

}  // namespace engine
