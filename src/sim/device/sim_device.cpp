/*
 * Assembles the simulated phone: one profile, one call log and one permission table, with the
 * services built on top and published through a struct of pointers.
 */
#include "sim/device/sim_device.h"

#include <fmt/format.h>

#include <filesystem>
#include <stdexcept>

namespace sim {
namespace {
// Runs while the first member is initialised, so a bad folder throws before any service exists.
const DeviceProfile& Checked(const DeviceProfile& profile) {
  if (profile.dataFolder.empty()) throw std::runtime_error("the device profile names no data folder");
  std::error_code ec;
  std::filesystem::create_directories(profile.dataFolder, ec);
  if (ec || !std::filesystem::is_directory(profile.dataFolder))
    throw std::runtime_error(fmt::format("cannot create the data folder '{}': {}",
                                         profile.dataFolder.string(), ec ? ec.message() : "not a folder"));
  return profile;
}
}  // namespace

// Members are built in the order the class declares them; the log and the permission table must
// stay ahead of the services that take references to them.
SimDevice::SimDevice(DeviceProfile profile)
    : profile_(Checked(profile)),
      permissions_(profile_),
      application_(profile_, log_),
      systemInfo_(profile_, log_),
      androidPermissions_(profile_.platform, permissions_, log_),
      iosAuthorization_(profile_.platform, permissions_, log_),
      gallery_(profile_.dataFolder, profile_.galleryWritable, permissions_, log_),
      shareSheet_(log_) {
  services_.application = &application_;
  services_.systemInfo = &systemInfo_;
  services_.androidPermissions = &androidPermissions_;
  services_.iosAuthorization = &iosAuthorization_;
  services_.gallery = &gallery_;
  services_.shareSheet = &shareSheet_;
}

AskResult SimDevice::AskCamera() {
  // Uses the same entry as the Android camera permission, so an answer given here also settles
  // that one.
  const AskResult result = Ask(permissions_.Camera());
  log_.Record(DeviceCallKind::CameraRequest, {}, result.Describe());
  return result;
}

}  // namespace sim
