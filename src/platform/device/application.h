#pragma once
// The running application as the phone sees it.
#include <string>

#include "platform/device/runtime_platform.h"

namespace engine {

class Application {
 public:
  virtual ~Application() = default;

  virtual RuntimePlatform Platform() const = 0;
  // The version string of the installed build ("1.0.3").
  virtual std::string Version() const = 0;
  // The app's private folder that survives restarts, without a trailing slash.
  virtual std::string PersistentDataPath() const = 0;

  // Asks the system to end the app. The current frame finishes; whoever runs the frame loop ends
  // it once QuitRequested() reads true.
  virtual void Quit() = 0;
  virtual bool QuitRequested() const = 0;

  // Hands the URL to the system (a mailto URL opens the mail composer). Nothing comes back: a URL
  // that no app handles is the system's business.
  virtual void OpenUrl(const std::string& url) = 0;
};

}  // namespace engine
