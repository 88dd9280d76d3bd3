#pragma once
// The 3D part of a frame from the scene: every active renderer whose layer the camera draws, with
// its materials, and the particle systems outside the UI as points.
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/object/layers.h"

namespace engine {

class Engine;
struct FrameDescription;

struct WorldView {
  glm::mat4 view{1.0f};      // the renderer's view matrix
  glm::vec3 position{0.0f};  // the camera in the engine's world
  glm::vec3 forward{0, 0, 1};
  LayerMask cullingMask = kAllLayers;
  float pixelsPerUnitAtOneMetre = 1;  // of something 1 m in front of the camera, for point sizes
};

// Appends the draws to `out.world` and its joints; `out.points` becomes the particle systems, its
// earlier entries refilled in place so that their lists keep their memory.
void DescribeWorld(Engine& engine, const WorldView& camera, FrameDescription& out);

}  // namespace engine
