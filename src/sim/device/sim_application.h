#pragma once
// The simulated application: identity from the profile; quitting and opened URLs are recorded.
// Reads of the quit flag are the frame loop's, not the app's, and go unrecorded.
#include <string>
#include <vector>

#include "platform/device/application.h"

namespace sim {

struct DeviceProfile;
class DeviceCallLog;

class SimApplication final : public engine::Application {
 public:
  SimApplication(const DeviceProfile& profile, DeviceCallLog& log);

  engine::RuntimePlatform Platform() const override;
  std::string Version() const override;
  std::string PersistentDataPath() const override;
  void Quit() override;
  bool QuitRequested() const override { return quitRequested_; }
  void OpenUrl(const std::string& url) override;

  // Every URL opened, exactly as given.
  const std::vector<std::string>& OpenedUrls() const { return urls_; }

 private:
  engine::RuntimePlatform platform_;
  std::string version_;
  std::string dataPath_;
  bool quitRequested_ = false;
  std::vector<std::string> urls_;
  DeviceCallLog& log_;
};

}  // namespace sim
