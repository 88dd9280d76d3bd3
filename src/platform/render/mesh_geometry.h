#pragma once
// A mesh read from a model file, in the renderer's mesh space: vertices with up to four joint
// influences, triangles grouped in submeshes (one per material slot) and blend shapes as position
// and normal offsets. Immutable once built, so every renderer that draws it shares one, and the
// renderer uploads it once.
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace engine {

inline constexpr int kMaxSkinJoints = 48;      // joint matrices a skinned draw may use
inline constexpr int kMaxBlendShapes = 4;      // blend shapes the vertex shader mixes

struct SkinVertex {
  glm::vec3 position{0.0f};
  glm::vec3 normal{0, 1, 0};
  glm::vec2 uv{0.0f};            // v = 0 at the bottom, as the engine's meshes
  std::uint8_t joints[4] = {0, 0, 0, 0};  // indices into the skin's joints
  glm::vec4 weights{0.0f};       // sum 1 on a skinned mesh, all 0 on a rigid one
};

struct BlendShapeDelta {
  glm::vec3 position{0.0f};
  glm::vec3 normal{0.0f};
};

struct Submesh {
  std::uint32_t firstIndex = 0;
  std::uint32_t indexCount = 0;
};

struct MeshGeometry {
  std::string name;
  std::vector<SkinVertex> vertices;
  std::vector<std::uint32_t> indices;  // triangle list, counter-clockwise seen from the front
  std::vector<Submesh> submeshes;
  std::vector<std::string> blendShapeNames;
  // vertices.size() * blendShapeNames.size() entries: all shapes of vertex 0, then of vertex 1...
  std::vector<BlendShapeDelta> blendShapeDeltas;
  bool skinned = false;
  glm::vec3 boundsMin{0.0f}, boundsMax{0.0f};

  int BlendShapeCount() const { return static_cast<int>(blendShapeNames.size()); }
};

}  // namespace engine
