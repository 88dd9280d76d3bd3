#pragma once
// The scene as the renderer draws it: fills a FrameDescription from the scene graph each time a
// frame is asked for. Nothing here draws; FrameRenderer does.
//
//   camera      the main camera (Camera::Main): view from its object's position and rotation,
//               projection from its field of view and clip planes at the screen's current size;
//               without one, only the UI is drawn over black
//   background  the device's CameraBackground when the camera clears to the camera image
//   world       renderers on layers of the culling mask (scene_world.h), materials resolved over the
//               shader globals (scene_material.h); particles outside the UI as points
//   look        the camera's BlurEffect, the first active PostProcessVolume's profile
//   ui          enabled root canvases in draw order (scene_ui.h)
#include "platform/render/camera_background.h"
#include "platform/render/scene_ui.h"

namespace engine {

class Engine;
struct FrameDescription;

class SceneRenderer {
 public:
  // Replaces everything in `out` (its vectors keep their capacity).
  void Describe(Engine& engine, FrameDescription& out);

 private:
  CameraImage image_;
  UiLists ui_;
};

}  // namespace engine
