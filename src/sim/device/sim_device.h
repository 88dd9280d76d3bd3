#pragma once
// The simulated phone's services, built from a profile, each recording the app's calls in one
// log. Install Services() for the app (engine::DeviceInstallation, platform/device/device.h).
#include <memory>

#include "platform/device/device.h"
#include "sim/device/device_call_log.h"
#include "sim/device/device_profile.h"
#include "sim/device/permission_table.h"
#include "sim/device/sim_android_permissions.h"
#include "sim/device/sim_application.h"
#include "sim/device/sim_gallery.h"
#include "sim/device/sim_ios_authorization.h"
#include "sim/device/sim_share_sheet.h"
#include "sim/device/sim_system_info.h"

namespace sim {

class SimDevice {
 public:
  // Creates the data folder when missing; throws std::runtime_error naming it when the profile
  // has none or it cannot be created.
  explicit SimDevice(DeviceProfile profile);
  SimDevice(const SimDevice&) = delete;
  SimDevice& operator=(const SimDevice&) = delete;

  engine::Device& Services() { return services_; }
  const DeviceProfile& Profile() const { return profile_; }
  const DeviceCallLog& Calls() const { return log_; }
  // The user's standing on each permission, for changing it during a run (the settings app).
  PermissionTable& Permissions() { return permissions_; }
  // An AR session asks for the camera as it starts (a dialog when the user has not answered
  // yet): whether it may be used, and how the user answered. Recorded as "camera.request".
  AskResult AskCamera();

  SimApplication& Application() { return application_; }
  SimGallery& Gallery() { return gallery_; }
  SimShareSheet& ShareSheet() { return shareSheet_; }

 private:
  DeviceProfile profile_;
  DeviceCallLog log_;
  PermissionTable permissions_;
  SimApplication application_;
  SimSystemInfo systemInfo_;
  SimAndroidPermissions androidPermissions_;
  SimIosAuthorization iosAuthorization_;
  SimGallery gallery_;
  SimShareSheet shareSheet_;
  engine::Device services_;
};

}  // namespace sim
