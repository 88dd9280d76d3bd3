#pragma once
// GL copies of model meshes (mesh_geometry.h), keyed by the geometry object, uploaded once and
// dropped once the geometry itself is gone. Attribute locations: 0 position, 1 normal, 2 uv,
// 3 joints, 4 weights, then each blend shape's position and normal offsets from 5 on.
#include <GLES3/gl3.h>

#include <memory>
#include <unordered_map>

#include "platform/render/mesh_geometry.h"

namespace engine {

class GpuGeometryCache {
 public:
  GpuGeometryCache() = default;
  ~GpuGeometryCache();
  GpuGeometryCache(const GpuGeometryCache&) = delete;
  GpuGeometryCache& operator=(const GpuGeometryCache&) = delete;

  // Binds the geometry's vertex array and draws one submesh; an unknown submesh draws nothing.
  void Draw(const std::shared_ptr<const MeshGeometry>& geometry, int submesh);
  void Sweep();
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::weak_ptr<const MeshGeometry> source;
    GLuint vao = 0, vertices = 0, shapes = 0, indices = 0;
  };
  void Upload(Entry& entry, const MeshGeometry& g);
  static void Release(Entry& entry);

  std::unordered_map<const MeshGeometry*, Entry> entries_;
};

}  // namespace engine
