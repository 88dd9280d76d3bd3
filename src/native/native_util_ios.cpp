/*
 * Answers permission questions from the device's iOS authorization interface. Both go through
 * Ios(), which is null without a device or on another platform, and null reads as not authorized.
 */
#include "native/native_util_ios.h"

#include "platform/device/device.h"

namespace Ravo::native {
namespace {

engine::IosAuthorization* Ios() {
  engine::Device* device = engine::Device::Current();
  if (!device || device->application->Platform() != engine::RuntimePlatform::Ios) return nullptr;
  return device->iosAuthorization;
}

}  // namespace

bool NativeUtiliOS::IsCameraPermissionAuthorized() {
  engine::IosAuthorization* ios = Ios();
  return ios && ios->IsCameraAuthorized();
}

bool NativeUtiliOS::IsCameraRollPermissionAuthorized() {
  engine::IosAuthorization* ios = Ios();
  // Only an exact Authorized counts; every other status gives false.
  return ios && ios->PhotoLibraryStatus() == engine::PhotoAuthorization::Authorized;
}

}  // namespace Ravo::native
