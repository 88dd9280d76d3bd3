/*
 * Resolves Android permission names to two fixed entries or to a map for the rest. Both lookups
 * treat an unlisted name as granted when asked, but only the non-const one stores it.
 */
#include "sim/device/permission_table.h"

#include "sim/device/device_profile.h"

namespace sim {

PermissionTable::PermissionTable(const DeviceProfile& profile)
    : camera_(profile.camera), photos_(profile.photos), other_(profile.otherAndroidPermissions) {}

Consent& PermissionTable::Android(const std::string& permission) {
  if (permission == kAndroidCamera) return camera_;
  if (permission == kAndroidWriteStorage) return photos_;
  // The reference stays valid as other names are added, since std::map does not move its elements.
  return other_.try_emplace(permission, Consent::GrantsWhenAsked).first->second;
}

Consent PermissionTable::AndroidState(const std::string& permission) const {
  if (permission == kAndroidCamera) return camera_;
  if (permission == kAndroidWriteStorage) return photos_;
  auto it = other_.find(permission);
  return it == other_.end() ? Consent::GrantsWhenAsked : it->second;
}

}  // namespace sim
