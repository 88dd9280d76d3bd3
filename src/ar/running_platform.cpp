#include "ar/running_platform.h"

#include "core/platform_checker.h"
#include "platform/device/device.h"

namespace Ravo::utility {

manager::PLATFORM RunningPlatform() {
  using manager::PLATFORM;
  if (manager::PlatformChecker* checker = manager::PlatformChecker::Slot()) return checker->platform;
  engine::Device* device = engine::Device::Current();
  if (!device) return PLATFORM::NONE;
  switch (device->application->Platform()) {
    case engine::RuntimePlatform::Android:
      return PLATFORM::ANDROID;
    case engine::RuntimePlatform::Ios:
      return PLATFORM::IOS;
    case engine::RuntimePlatform::Editor:
      return PLATFORM::EDITOR;
  }
  return PLATFORM::NONE;
}

}  // namespace Ravo::utility
