// STUB: owned by Z; replaced when merged.
#pragma once
#include <string>

namespace Ravo::manager {

struct CameraInfo {
  std::string colObjName;
  float distance = 0;
  int layer = 0;
};

}  // namespace Ravo::manager
