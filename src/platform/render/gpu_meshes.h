#pragma once
// The unit meshes uploaded once: one vertex array per MeshKind.
#include <GLES3/gl3.h>

#include <array>

#include "platform/render/frame_description.h"

namespace engine {

class GpuMeshes {
 public:
  GpuMeshes();
  ~GpuMeshes();
  GpuMeshes(const GpuMeshes&) = delete;
  GpuMeshes& operator=(const GpuMeshes&) = delete;

  void Draw(MeshKind kind) const;

 private:
  struct Mesh {
    GLuint vao = 0, vertices = 0, indices = 0;
    GLsizei count = 0;
  };
  std::array<Mesh, 6> meshes_;
};

}  // namespace engine
