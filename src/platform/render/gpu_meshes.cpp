/*
 * Builds the unit meshes on the CPU at construction, uploads each into its own vertex array and
 * draws them by kind afterwards. A MeshKind's numeric value is its slot in meshes_, both when
 * filling and when drawing. The GL context must be current for construction, drawing and
 * destruction.
 */
#include "platform/render/gpu_meshes.h"

#include <cstddef>

#include "platform/render/mesh_builder.h"

namespace engine {

GpuMeshes::GpuMeshes() {
  for (MeshKind kind : kAllMeshKinds) {
    MeshData data = BuildMesh(kind);
    Mesh& m = meshes_[static_cast<size_t>(kind)];
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &m.indices);
    // Recorded in the bound vertex array, so Draw needs no index buffer binding of its own.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)), data.indices.data(),
                 GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    // The built data is gone after this pass, so the index count is kept for Draw; a box has 6
    // quads of 6 indices, 36.
    m.count = static_cast<GLsizei>(data.indices.size());
  }
  glBindVertexArray(0);
}

GpuMeshes::~GpuMeshes() {
  for (Mesh& m : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vertices);
    glDeleteBuffers(1, &m.indices);
  }
}

void GpuMeshes::Draw(MeshKind kind) const {
  auto index = static_cast<size_t>(kind);
  if (index >= meshes_.size()) return;  // not a MeshKind: nothing to draw
  const Mesh& m = meshes_[index];
  glBindVertexArray(m.vao);
  // A null pointer here means offset 0 in the array's index buffer.
  glDrawElements(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr);
}

}  // namespace engine
