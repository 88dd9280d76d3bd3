/*
 * Creation maps the device's runtime platform to a PLATFORM value, publishes it in the platform
 * field and uses it to pick the AR manager template to instantiate. An unset template costs only a
 * warning, and no AR manager is created.
 */
#include "core/platform_checker.h"

#include "platform/device/device.h"

namespace Ravo::manager {

PLATFORM PlatformChecker::DetectPlatform() {
  engine::Device* device = engine::Device::Current();
  if (!device) return PLATFORM::EDITOR;
  switch (device->application->Platform()) {
    case engine::RuntimePlatform::Android:
      return PLATFORM::ANDROID;
    case engine::RuntimePlatform::Ios:
      return PLATFORM::IOS;
    case engine::RuntimePlatform::Editor:
      return PLATFORM::EDITOR;
  }
  return PLATFORM::EDITOR;
}

void PlatformChecker::OnCreate() {
  if (!CheckInstance()) return;
  // Assigned before the AR manager is instantiated, so code that starts with the manager can
  // already read it.
  platform = DetectPlatform();
  // The editor has no AR service of its own; it runs the Android back-end.
  const engine::TemplateRef& arManager = platform == PLATFORM::IOS ? ARKitManager : ARCoreManager;
  if (!arManager) {
    engine::Log::Warning("PlatformChecker: no AR manager template for {}",
                         engine::EnumNames<PLATFORM>::names[static_cast<size_t>(platform)]);
    return;
  }
  GetEngine().Instantiate(arManager.name);
}

}  // namespace Ravo::manager
