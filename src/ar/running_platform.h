#pragma once
// The platform value the app branches on.
#include "core/platform_kind.h"

namespace Ravo::utility {

// The platform checker's value; where no checker is registered (a scene started without one), the
// phone's own platform.
manager::PLATFORM RunningPlatform();

}  // namespace Ravo::utility
