// STUB: owned by Y; replaced when merged.
#pragma once
#include "core/singleton_behaviour.h"

namespace Ravo::manager {

class SorviaTimelineEffectManager : public SingletonBehaviour<SorviaTimelineEffectManager> {
 public:
  void PauseAllEffect(bool isStop) {}
};

}  // namespace Ravo::manager
