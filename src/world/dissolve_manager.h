// STUB: owned by Y; replaced when merged.
#pragma once
#include "core/singleton_behaviour.h"

namespace Ravo::manager {

class DissolveManager : public SingletonBehaviour<DissolveManager> {
 public:
  void SetAllDissolveMaxHeight() {}
};

}  // namespace Ravo::manager
