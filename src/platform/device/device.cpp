/*
 * Keeps one process-wide pointer to the installed device. An installation saves the pointer it
 * finds and restores it when destroyed, so nested installations must end in reverse order.
 */
#include "platform/device/device.h"

#include <stdexcept>

namespace engine {
namespace {
Device* g_current = nullptr;
}  // namespace

Device* Device::Current() {
  return g_current;
}

Device& Device::Require() {
  if (!g_current) throw std::logic_error("no phone services are installed (engine::DeviceInstallation)");
  return *g_current;
}

DeviceInstallation::DeviceInstallation(Device& device) : previous_(g_current) {
  // The check comes before the assignment: a refused device leaves the earlier one installed.
  if (!device.application || !device.systemInfo || !device.androidPermissions || !device.iosAuthorization ||
      !device.gallery || !device.shareSheet)
    throw std::invalid_argument("a device to install must have every service set");
  g_current = &device;
}

DeviceInstallation::~DeviceInstallation() {
  g_current = previous_;
}

}  // namespace engine
