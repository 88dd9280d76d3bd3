#pragma once
// What the system says about the hardware, as text for support mails and diagnostics.
#include <string>

namespace engine {

class SystemInfo {
 public:
  virtual ~SystemInfo() = default;

  virtual std::string DeviceModel() const = 0;      // "Pixel 6", "iPhone14,2"
  virtual std::string OperatingSystem() const = 0;  // name and version, as the system words it
  virtual std::string GraphicsApi() const = 0;      // "OpenGL ES 3.2"
};

}  // namespace engine
