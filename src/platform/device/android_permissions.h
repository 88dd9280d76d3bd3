#pragma once
// Android's runtime permissions, by their full names ("android.permission.CAMERA").
#include <string>

namespace engine {

class AndroidPermissions {
 public:
  virtual ~AndroidPermissions() = default;

  virtual bool HasPermission(const std::string& permission) const = 0;
  // Shows the system's dialog unless the answer is already settled. The answer is not passed back:
  // HasPermission tells it once the user has answered. Does nothing off Android.
  virtual void RequestPermission(const std::string& permission) = 0;
};

}  // namespace engine
