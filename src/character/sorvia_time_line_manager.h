// STUB: owned by Y; replaced when merged.
#pragma once
#include "core/singleton_behaviour.h"

namespace Ravo::manager {

class SorviaTimeLineManager : public SingletonBehaviour<SorviaTimeLineManager> {
 public:
  void TimelinePause(bool pause) {}
  void SetElvarnWakeFlag(bool flag) {}
};

}  // namespace Ravo::manager
