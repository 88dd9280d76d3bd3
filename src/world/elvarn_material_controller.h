// STUB: owned by Y; replaced when merged.
#pragma once
#include "core/singleton_behaviour.h"

namespace Ravo::elvarn {

class ElvarnMaterialController : public SingletonBehaviour<ElvarnMaterialController> {
 public:
  void SetRealWorldStencil() {}
};

}  // namespace Ravo::elvarn
