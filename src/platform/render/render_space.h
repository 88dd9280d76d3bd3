#pragma once
// From the engine's world (left-handed, y up, z forward, cameras looking along +z) to the
// renderer's (right-handed, cameras looking down -z, as glm::lookAt builds them): mirror z.
//
// Models are conjugated (S * M * S) rather than only mirrored, so the renderer's meshes, built for a
// right-handed space, keep their winding and their textures read the right way round; a quad then
// faces -z in the engine's world, as the engine's own quads do.
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace engine {

inline glm::vec3 RenderSpacePoint(const glm::vec3& world) {
  return {world.x, world.y, -world.z};
}

// Left and right multiplication by diag(1, 1, -1, 1), written out.
inline glm::mat4 MirrorZ(glm::mat4 m) {
  for (int c = 0; c < 4; ++c) m[c][2] = -m[c][2];  // rows
  return m;
}
inline glm::mat4 MirrorZColumns(glm::mat4 m) {
  m[2] = -m[2];
  return m;
}

// The model matrix the renderer takes for a mesh placed by `localToWorld`.
inline glm::mat4 RenderSpaceModel(const glm::mat4& localToWorld) {
  return MirrorZ(MirrorZColumns(localToWorld));
}

// The view matrix from the camera's rigid world-to-camera transform: the camera's +z becomes -z.
inline glm::mat4 RenderSpaceView(const glm::mat4& worldToCamera) {
  return MirrorZ(MirrorZColumns(worldToCamera));
}

}  // namespace engine
