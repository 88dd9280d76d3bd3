/*
 * Prefers the registered checker's stored value and detects the platform on each call without one.
 */
#include "ar/running_platform.h"

#include "core/platform_checker.h"

namespace Ravo::utility {

manager::PLATFORM RunningPlatform() {
  if (manager::PlatformChecker* checker = manager::PlatformChecker::Slot()) return checker->platform;
  return manager::PlatformChecker::DetectPlatform();
}

}  // namespace Ravo::utility
