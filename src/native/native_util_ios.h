// STUB: owned by V; replaced when merged.
#pragma once

// Lets tests that need the real answer skip until it is merged.
#define VELKIN_STUB_NATIVE_UTIL_IOS 1

namespace Ravo::native {

class NativeUtiliOS {
 public:
  static bool IsCameraPermissionAuthorized() { return true; }
};

}  // namespace Ravo::native
