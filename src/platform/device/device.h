#pragma once
// The phone's services as the app reaches them. Whoever runs the app (the simulator, a test, a
// phone build) owns the services and installs a Device that points at them before the first scene
// loads; the app reads Device::Current() and never owns or stores what it points at.
//
//   sim::SimDevice phone(profile);                  // owns the services
//   engine::DeviceInstallation installed(phone.Services());
//   ... run the app ...                             // installed goes first, then phone
//
// Every member of an installed device is set. A service the platform lacks still answers, as that
// platform would: nothing is authorised, requests do nothing.
#include "platform/device/android_permissions.h"
#include "platform/device/application.h"
#include "platform/device/gallery.h"
#include "platform/device/ios_authorization.h"
#include "platform/device/share_sheet.h"
#include "platform/device/system_info.h"

namespace engine {

struct Device {
  Application* application = nullptr;
  SystemInfo* systemInfo = nullptr;
  AndroidPermissions* androidPermissions = nullptr;
  IosAuthorization* iosAuthorization = nullptr;
  Gallery* gallery = nullptr;
  ShareSheet* shareSheet = nullptr;

  // The installed device, or null when none is.
  static Device* Current();
  // Current() or, when none is installed, a std::logic_error saying so: for code that cannot go
  // on without the phone (the engine's call boundary logs it).
  static Device& Require();
};

// Installs a device for its lifetime and puts back the one installed before. Refuses (throws
// std::invalid_argument) a device with an unset member.
class DeviceInstallation {
 public:
  explicit DeviceInstallation(Device& device);
  ~DeviceInstallation();
  DeviceInstallation(const DeviceInstallation&) = delete;
  DeviceInstallation& operator=(const DeviceInstallation&) = delete;

 private:
  Device* previous_;
};

}  // namespace engine
