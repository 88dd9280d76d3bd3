#pragma once
// What the camera's line of sight hit in one frame.
#include <string>

namespace Ravo::manager {

struct CameraInfo {
  std::string colObjName;  // the hit collider's object
  float distance = 0;      // camera position to that object's origin, not to the hit point
  int layer = 0;           // that object's render layer
};

}  // namespace Ravo::manager
