#pragma once
// Every call the app made to the simulated phone's services, in order, for the trace and tests.
#include <string>
#include <vector>

namespace sim {

enum class DeviceCallKind {
  Platform,
  Version,
  PersistentDataPath,
  Quit,
  OpenUrl,
  DeviceModel,
  OperatingSystem,
  GraphicsApi,
  HasPermission,        // Android
  RequestPermission,    // Android
  CameraAuthorized,     // iOS
  CameraRequest,        // an AR session's start asks for the camera (both platforms)
  PhotoLibraryStatus,   // iOS
  RequestPhotoLibrary,  // iOS
  GalleryPermission,
  GallerySave,
  Share,
};
// "app.open_url", "android.request_permission", "gallery.save", ...
const char* DeviceCallName(DeviceCallKind kind);

struct DeviceCall {
  long long frame = 0;  // the engine's frame count at the call (0 without an engine)
  DeviceCallKind kind{};
  std::vector<std::string> arguments;
  std::string result;
};

class DeviceCallLog {
 public:
  void Record(DeviceCallKind kind, std::vector<std::string> arguments, std::string result);

  const std::vector<DeviceCall>& Calls() const { return calls_; }
  std::vector<DeviceCall> Of(DeviceCallKind kind) const;

 private:
  std::vector<DeviceCall> calls_;
};

}  // namespace sim
