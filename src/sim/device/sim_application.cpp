/*
 * Serves the app its identity from values copied out of the profile at construction, logging each
 * read. Quitting only raises a flag for the frame loop to read; nothing is stopped here.
 */
#include "sim/device/sim_application.h"

#include "sim/device/device_call_log.h"
#include "sim/device/device_profile.h"

namespace sim {

SimApplication::SimApplication(const DeviceProfile& profile, DeviceCallLog& log)
    : platform_(profile.platform), version_(profile.appVersion), log_(log) {
  // Trailing slashes are dropped, so "out/data/" becomes "out/data"; the size test keeps a lone
  // "/".
  dataPath_ = profile.dataFolder.string();
  while (dataPath_.size() > 1 && dataPath_.back() == '/') dataPath_.pop_back();
}

engine::RuntimePlatform SimApplication::Platform() const {
  log_.Record(DeviceCallKind::Platform, {}, std::string(engine::RuntimePlatformName(platform_)));
  return platform_;
}

std::string SimApplication::Version() const {
  log_.Record(DeviceCallKind::Version, {}, version_);
  return version_;
}

std::string SimApplication::PersistentDataPath() const {
  log_.Record(DeviceCallKind::PersistentDataPath, {}, dataPath_);
  return dataPath_;
}

void SimApplication::Quit() {
  // Logged before the flag is set, so that only the first call reads "requested".
  log_.Record(DeviceCallKind::Quit, {}, quitRequested_ ? "already requested" : "requested");
  quitRequested_ = true;
}

void SimApplication::OpenUrl(const std::string& url) {
  urls_.push_back(url);
  log_.Record(DeviceCallKind::OpenUrl, {url}, "opened");
}

}  // namespace sim
