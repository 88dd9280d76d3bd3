/*
 * Draws submeshes of shared geometry from GL buffers that are filled the first time each geometry
 * is drawn. Draw looks up the entry by address, uses its weak reference to tell whether that
 * address still belongs to the same object, uploads if there is no vertex array, then draws the
 * index range. Entries do not keep their geometry alive; Sweep finds those whose geometry has gone
 * and frees their buffers. Draw, Sweep and the destructor make GL calls, so the context must be
 * current.
 */
#include "platform/render/gpu_geometry_cache.h"

#include <algorithm>
#include <cstddef>

namespace engine {

GpuGeometryCache::~GpuGeometryCache() {
  for (auto& [key, entry] : entries_) Release(entry);
}

void GpuGeometryCache::Release(Entry& e) {
  if (e.vao) glDeleteVertexArrays(1, &e.vao);
  for (GLuint* b : {&e.vertices, &e.shapes, &e.indices})
    if (*b) glDeleteBuffers(1, b);
  // Zeroed names mark the entry as not uploaded, which is what makes Draw fill it again.
  e = {};
}

void GpuGeometryCache::Upload(Entry& e, const MeshGeometry& g) {
  glGenVertexArrays(1, &e.vao);
  glBindVertexArray(e.vao);
  glGenBuffers(1, &e.vertices);
  glBindBuffer(GL_ARRAY_BUFFER, e.vertices);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.vertices.size() * sizeof(SkinVertex)), g.vertices.data(),
               GL_STATIC_DRAW);
  const auto stride = static_cast<GLsizei>(sizeof(SkinVertex));
  auto at = [](size_t offset) { return reinterpret_cast<void*>(offset); };
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(SkinVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(SkinVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(SkinVertex, uv)));
  glEnableVertexAttribArray(3);
  // Not normalised, so joint 7 reaches the shader as 7.0 rather than 7/255.
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_FALSE, stride, at(offsetof(SkinVertex, joints)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(SkinVertex, weights)));
  const int shapes = std::min(g.BlendShapeCount(), kMaxBlendShapes);
  if (shapes > 0 && g.blendShapeDeltas.size() == g.vertices.size() * static_cast<size_t>(g.BlendShapeCount())) {
    glGenBuffers(1, &e.shapes);
    glBindBuffer(GL_ARRAY_BUFFER, e.shapes);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.blendShapeDeltas.size() * sizeof(BlendShapeDelta)),
                 g.blendShapeDeltas.data(), GL_STATIC_DRAW);
    // The stride spans all shapes of a vertex, including those past kMaxBlendShapes: with 6 shapes
    // of 24 bytes it is 144, and shape 1 starts at byte 24.
    const auto shapeStride = static_cast<GLsizei>(sizeof(BlendShapeDelta) * static_cast<size_t>(g.BlendShapeCount()));
    for (int k = 0; k < shapes; ++k) {
      const size_t base = sizeof(BlendShapeDelta) * static_cast<size_t>(k);
      const auto pos = static_cast<GLuint>(5 + 2 * k);
      glEnableVertexAttribArray(pos);
      glVertexAttribPointer(pos, 3, GL_FLOAT, GL_FALSE, shapeStride, at(base + offsetof(BlendShapeDelta, position)));
      glEnableVertexAttribArray(pos + 1);
      glVertexAttribPointer(pos + 1, 3, GL_FLOAT, GL_FALSE, shapeStride, at(base + offsetof(BlendShapeDelta, normal)));
    }
  }
  // Shapes the geometry lacks read the attributes' constant value, 0.
  for (int k = shapes; k < kMaxBlendShapes; ++k) {
    glVertexAttrib3f(static_cast<GLuint>(5 + 2 * k), 0, 0, 0);
    glVertexAttrib3f(static_cast<GLuint>(6 + 2 * k), 0, 0, 0);
  }
  glGenBuffers(1, &e.indices);
  // The vertex array records this binding, so it must be made while the array is bound; Draw then
  // binds only the array.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.indices);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.indices.size() * sizeof(std::uint32_t)),
               g.indices.data(), GL_STATIC_DRAW);
  glBindVertexArray(0);
}

void GpuGeometryCache::Draw(const std::shared_ptr<const MeshGeometry>& geometry, int submesh) {
  if (!geometry || submesh < 0 || submesh >= static_cast<int>(geometry->submeshes.size())) return;
  auto [it, added] = entries_.try_emplace(geometry.get());
  Entry& e = it->second;
  // lock() gives null once the old geometry is gone, which cannot equal the non-null argument.
  if (!added && e.source.lock() != geometry) Release(e);  // the address holds a new geometry
  if (!e.vao) {
    e.source = geometry;
    Upload(e, *geometry);
  }
  const Submesh& s = geometry->submeshes[static_cast<size_t>(submesh)];
  glBindVertexArray(e.vao);
  // The last argument is a byte offset into the index buffer: firstIndex 300 becomes 1200.
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(s.indexCount), GL_UNSIGNED_INT,
                 reinterpret_cast<void*>(static_cast<size_t>(s.firstIndex) * sizeof(std::uint32_t)));
}

void GpuGeometryCache::Sweep() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.source.expired()) {
      // Entry has no destructor that frees GL names, so they are released before the erase.
      Release(it->second);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine
