/*
 * Answers camera and photo questions from the permission table and logs each public call with its
 * result. The status query and the request both take their result from one helper that does not
 * log, so they read the same table entry in the same way.
 */
#include "sim/device/sim_ios_authorization.h"

#include "sim/device/device_call_log.h"
#include "sim/device/permission_table.h"

namespace sim {

using engine::PhotoAuthorization;

SimIosAuthorization::SimIosAuthorization(engine::RuntimePlatform platform, PermissionTable& table,
                                         DeviceCallLog& log)
    : onIos_(platform == engine::RuntimePlatform::Ios), table_(table), log_(log) {}

bool SimIosAuthorization::IsCameraAuthorized() const {
  const bool authorized = onIos_ && table_.Camera() == Consent::Granted;
  log_.Record(DeviceCallKind::CameraAuthorized, {}, authorized ? "true" : "false");
  return authorized;
}

PhotoAuthorization SimIosAuthorization::PhotoStatus() const {
  if (!onIos_) return PhotoAuthorization::Denied;
  switch (table_.Photos()) {
    case Consent::Granted:
      return PhotoAuthorization::Authorized;
    case Consent::Denied:
      return PhotoAuthorization::Denied;
    // Any consent other than granted or denied is reported as undetermined.
    default:
      return PhotoAuthorization::NotDetermined;
  }
}

PhotoAuthorization SimIosAuthorization::PhotoLibraryStatus() const {
  const PhotoAuthorization status = PhotoStatus();
  log_.Record(DeviceCallKind::PhotoLibraryStatus, {}, engine::PhotoAuthorizationName(status));
  return status;
}

void SimIosAuthorization::RequestPhotoLibrary(std::function<void(PhotoAuthorization)> answer) {
  std::string how = "not on this platform";
  // The entry is asked first and the status read afterwards, so the answer reflects the entry as
  // the request left it.
  if (onIos_) how = Ask(table_.Photos()).Describe();
  const PhotoAuthorization status = PhotoStatus();
  log_.Record(DeviceCallKind::RequestPhotoLibrary, {}, how + " -> " + engine::PhotoAuthorizationName(status));
  // The callback runs before this method returns, after the call is logged; an empty one is
  // skipped.
  if (answer) answer(status);
}

}  // namespace sim
