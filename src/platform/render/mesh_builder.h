#pragma once
// Procedural unit meshes (sizes in frame_description.h), built once per renderer. Triangles wind
// counter-clockwise seen from outside; normals are unit length and point outwards.
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "platform/render/frame_description.h"

namespace engine {

struct MeshVertex {
  glm::vec3 position;
  glm::vec3 normal;
  glm::vec2 uv;
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;  // triangle list
};

MeshData BuildMesh(MeshKind kind);

inline constexpr MeshKind kAllMeshKinds[] = {MeshKind::Box,      MeshKind::Sphere, MeshKind::Capsule,
                                             MeshKind::Cylinder, MeshKind::Plane,  MeshKind::Quad};

}  // namespace engine
