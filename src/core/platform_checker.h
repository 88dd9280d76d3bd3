// STUB: owned by X1; replaced when merged.
#pragma once
#include "core/platform_kind.h"
#include "core/singleton_behaviour.h"

namespace Ravo::manager {

class PlatformChecker : public SingletonBehaviour<PlatformChecker> {
 public:
  PLATFORM platform = PLATFORM::NONE;
};

}  // namespace Ravo::manager
