#pragma once
// Android permissions answered from the permission table. Off Android nothing is held and
// requests do nothing (both recorded all the same).
#include "platform/device/android_permissions.h"
#include "platform/device/runtime_platform.h"

namespace sim {

class PermissionTable;
class DeviceCallLog;

class SimAndroidPermissions final : public engine::AndroidPermissions {
 public:
  SimAndroidPermissions(engine::RuntimePlatform platform, PermissionTable& table, DeviceCallLog& log);

  bool HasPermission(const std::string& permission) const override;
  void RequestPermission(const std::string& permission) override;

 private:
  bool onAndroid_;
  PermissionTable& table_;
  DeviceCallLog& log_;
};

}  // namespace sim
