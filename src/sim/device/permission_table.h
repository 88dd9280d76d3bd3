#pragma once
// Where the simulated user stands on each permission, shared by the services that ask: Android's
// camera and storage permissions are the same entries as iOS's camera and photo library, and the
// gallery asks for the photo entry. Starts from the profile; requests move it on.
#include <map>
#include <string>

#include "sim/device/consent.h"

namespace sim {

struct DeviceProfile;

class PermissionTable {
 public:
  explicit PermissionTable(const DeviceProfile& profile);

  Consent& Camera() { return camera_; }
  Consent& Photos() { return photos_; }
  // By Android permission name; the camera and storage names reach the entries above.
  Consent& Android(const std::string& permission);
  Consent AndroidState(const std::string& permission) const;

 private:
  Consent camera_;
  Consent photos_;
  std::map<std::string, Consent> other_;
};

}  // namespace sim
