#pragma once
// iOS camera and photo-library authorisation answered from the permission table. Off iOS the
// camera is not authorised, the photo library is denied and requests change nothing.
#include "platform/device/ios_authorization.h"
#include "platform/device/runtime_platform.h"

namespace sim {

class PermissionTable;
class DeviceCallLog;

class SimIosAuthorization final : public engine::IosAuthorization {
 public:
  SimIosAuthorization(engine::RuntimePlatform platform, PermissionTable& table, DeviceCallLog& log);

  bool IsCameraAuthorized() const override;
  engine::PhotoAuthorization PhotoLibraryStatus() const override;
  void RequestPhotoLibrary(std::function<void(engine::PhotoAuthorization)> answer) override;

 private:
  engine::PhotoAuthorization PhotoStatus() const;

  bool onIos_;
  PermissionTable& table_;
  DeviceCallLog& log_;
};

}  // namespace sim
