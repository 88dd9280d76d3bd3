#pragma once
// The phone camera's picture behind the world, as the device supplies it. A phone build would hand
// over the camera frame; the simulated phone draws its room. The scene renderer asks for it when the
// main camera clears to the camera image:
//
//   engine.Services().Set<CameraBackground>(&roomImage);   // whoever runs the app
//
// The meshes are given in the phone camera's own eye space (right-handed, the camera at the origin
// looking down -z, y up), so the picture stays glued to the screen whatever the scene's camera
// does, as a real camera feed does.
#include <vector>

#include "platform/render/frame_description.h"

namespace engine {

struct CameraImage {
  std::vector<MeshDraw> meshes;   // models map mesh space to the camera's eye space
  float verticalFovDegrees = 60;  // the lens the meshes were framed for
};

class CameraBackground {
 public:
  virtual ~CameraBackground() = default;
  // The picture for the camera's current pose, into `out` (cleared first by the caller).
  virtual void CurrentImage(CameraImage& out) = 0;
};

}  // namespace engine
