/*
 * Keeps an append-only record of device calls, each stamped with the frame of the engine that is
 * current when it is recorded, and gives each kind of call its fixed text name. Entries stay in
 * call order, also when filtered by kind.
 */
#include "sim/device/device_call_log.h"

#include "platform/loop/engine.h"

namespace sim {

const char* DeviceCallName(DeviceCallKind kind) {
  switch (kind) {
    case DeviceCallKind::Platform:
      return "app.platform";
    case DeviceCallKind::Version:
      return "app.version";
    case DeviceCallKind::PersistentDataPath:
      return "app.data_path";
    case DeviceCallKind::Quit:
      return "app.quit";
    case DeviceCallKind::OpenUrl:
      return "app.open_url";
    case DeviceCallKind::DeviceModel:
      return "system.model";
    case DeviceCallKind::OperatingSystem:
      return "system.os";
    case DeviceCallKind::GraphicsApi:
      return "system.graphics";
    case DeviceCallKind::HasPermission:
      return "android.has_permission";
    case DeviceCallKind::RequestPermission:
      return "android.request_permission";
    case DeviceCallKind::CameraAuthorized:
      return "ios.camera_authorized";
    case DeviceCallKind::CameraRequest:
      return "camera.request";
    case DeviceCallKind::PhotoLibraryStatus:
      return "ios.photo_status";
    case DeviceCallKind::RequestPhotoLibrary:
      return "ios.request_photos";
    case DeviceCallKind::GalleryPermission:
      return "gallery.permission";
    case DeviceCallKind::GallerySave:
      return "gallery.save";
    case DeviceCallKind::Share:
      return "share";
  }
  return "?";
}

// The frame is read here and not passed in, so callers must record at the time of the call, not
// later.
void DeviceCallLog::Record(DeviceCallKind kind, std::vector<std::string> arguments, std::string result) {
  const engine::Engine* e = engine::Engine::Current();
  calls_.push_back({e ? e->GetTime().FrameCount() : 0, kind, std::move(arguments), std::move(result)});
}

// Returns copies, which stay valid while more calls are recorded; a reference to an element of
// Calls() may not, since the vector can reallocate.
std::vector<DeviceCall> DeviceCallLog::Of(DeviceCallKind kind) const {
  std::vector<DeviceCall> out;
  for (const auto& c : calls_)
    if (c.kind == kind) out.push_back(c);
  return out;
}

}  // namespace sim
