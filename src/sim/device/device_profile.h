#pragma once
// The simulated phone's identity and its user's answers to permission requests.
#include <filesystem>
#include <map>
#include <string>

#include "platform/device/runtime_platform.h"
#include "sim/device/consent.h"

namespace sim {

inline constexpr const char* kAndroidCamera = "android.permission.CAMERA";
inline constexpr const char* kAndroidWriteStorage = "android.permission.WRITE_EXTERNAL_STORAGE";

struct DeviceProfile {
  engine::RuntimePlatform platform = engine::RuntimePlatform::Android;
  std::string deviceModel = "Velkin Sim Phone";
  std::string operatingSystem = "Android OS 13 / API-33";
  std::string graphicsApi = "OpenGL ES 3.2";
  std::string appVersion = "1.0.0";
  std::filesystem::path dataFolder;  // the persistent data folder; required, created when missing

  // The camera: iOS camera authorisation, and Android's kAndroidCamera.
  Consent camera = Consent::Granted;
  // Adding photos to the gallery: iOS photo-library authorisation, and Android's
  // kAndroidWriteStorage, which the Android gallery needs.
  Consent photos = Consent::Granted;
  // Any other Android permission, by name; one not listed is granted when asked.
  std::map<std::string, Consent> otherAndroidPermissions;

  bool galleryWritable = true;  // false: every save fails, as on a full storage

  // A plausible phone of that platform, with the given data folder.
  static DeviceProfile For(engine::RuntimePlatform platform, std::filesystem::path dataFolder);
};

}  // namespace sim
