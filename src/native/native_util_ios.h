#pragma once
// Two questions to iOS: is the camera, is the photo library, authorised? Elsewhere both are false.
namespace Ravo::native {

class NativeUtiliOS {
 public:
  static bool IsCameraPermissionAuthorized();
  // Full access only: "limited" lets the user pick photos to read, which is not what is asked.
  static bool IsCameraRollPermissionAuthorized();
};

}  // namespace Ravo::native
