// STUB: owned by V; replaced when merged.
#pragma once

namespace Ravo::native {

class NativeUtiliOS {
 public:
  static bool IsCameraPermissionAuthorized() { return false; }
};

}  // namespace Ravo::native
