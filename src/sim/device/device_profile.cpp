/*
 * Builds a phone for a platform by starting from the struct's defaults and overwriting only what
 * differs.
 */
#include "sim/device/device_profile.h"

namespace sim {

DeviceProfile DeviceProfile::For(engine::RuntimePlatform platform, std::filesystem::path dataFolder) {
  DeviceProfile p;
  p.platform = platform;
  p.dataFolder = std::move(dataFolder);
  switch (platform) {
    case engine::RuntimePlatform::Android:
      // The defaults already describe an Android phone.
      break;
    case engine::RuntimePlatform::Ios:
      p.deviceModel = "iPhone14,2";
      p.operatingSystem = "iOS 16.4";
      p.graphicsApi = "Metal";
      break;
    // The graphics API keeps its default here, "OpenGL ES 3.2".
    case engine::RuntimePlatform::Editor:
      p.deviceModel = "Workstation (Velkin Sim)";
      p.operatingSystem = "Linux";
      break;
  }
  return p;
}

}  // namespace sim
