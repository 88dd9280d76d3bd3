/*
 * Keeps the description strings and answers each query with one of them, logging the call.
 */
#pragma once
// The simulated phone's hardware description, from the profile.
#include <string>

#include "platform/device/system_info.h"

namespace sim {

struct DeviceProfile;
class DeviceCallLog;

class SimSystemInfo final : public engine::SystemInfo {
 public:
  SimSystemInfo(const DeviceProfile& profile, DeviceCallLog& log);

  std::string DeviceModel() const override;
  std::string OperatingSystem() const override;
  std::string GraphicsApi() const override;

 private:
  // Copied at construction, so the profile need not outlive this object; the log is held by
  // reference and must.
  std::string model_;
  std::string system_;
  std::string graphics_;
  DeviceCallLog& log_;
};

}  // namespace sim
