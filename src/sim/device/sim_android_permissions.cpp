/*
 * Answers Android permission queries and requests from the shared table and logs each with its
 * outcome. A request is settled within the call, so the next query already sees the new standing.
 */
#include "sim/device/sim_android_permissions.h"

#include "sim/device/device_call_log.h"
#include "sim/device/permission_table.h"

namespace sim {

SimAndroidPermissions::SimAndroidPermissions(engine::RuntimePlatform platform, PermissionTable& table,
                                             DeviceCallLog& log)
    : onAndroid_(platform == engine::RuntimePlatform::Android), table_(table), log_(log) {}

bool SimAndroidPermissions::HasPermission(const std::string& permission) const {
  // Only Granted counts as held; a user who would grant when asked still reads as false until a
  // request is made.
  const bool held = onAndroid_ && table_.AndroidState(permission) == Consent::Granted;
  log_.Record(DeviceCallKind::HasPermission, {permission}, held ? "true" : "false");
  return held;
}

void SimAndroidPermissions::RequestPermission(const std::string& permission) {
  if (!onAndroid_) {
    log_.Record(DeviceCallKind::RequestPermission, {permission}, "not on this platform");
    return;
  }
  log_.Record(DeviceCallKind::RequestPermission, {permission}, Ask(table_.Android(permission)).Describe());
}

}  // namespace sim
