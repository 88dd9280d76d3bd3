/*
 * Returns strings fixed at construction, writing each into the call log before handing it back, so
 * the log shows what the caller received.
 */
#include "sim/device/sim_system_info.h"

#include "sim/device/device_call_log.h"
#include "sim/device/device_profile.h"

namespace sim {

SimSystemInfo::SimSystemInfo(const DeviceProfile& profile, DeviceCallLog& log)
    : model_(profile.deviceModel),
      system_(profile.operatingSystem),
      graphics_(profile.graphicsApi),
      log_(log) {}

std::string SimSystemInfo::DeviceModel() const {
  // Logging works from a const method because log_ is a reference, which constness does not reach
  // through.
  log_.Record(DeviceCallKind::DeviceModel, {}, model_);
  return model_;
}

std::string SimSystemInfo::OperatingSystem() const {
  log_.Record(DeviceCallKind::OperatingSystem, {}, system_);
  return system_;
}

std::string SimSystemInfo::GraphicsApi() const {
  log_.Record(DeviceCallKind::GraphicsApi, {}, graphics_);
  return graphics_;
}

}  // namespace sim
