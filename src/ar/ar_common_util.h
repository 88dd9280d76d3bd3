// STUB: owned by Z; replaced when merged.
#pragma once
#include "core/singleton_behaviour.h"
#include "core/sorvia_state.h"

#define VELKIN_STUB_AR_COMMON_UTIL 1

namespace Ravo::utility {

class ARCommonUtil : public SingletonBehaviour<ARCommonUtil> {
 public:
  void LostTrackingFunc() {}

  manager::SORVIA_STATE lostTrackingBeforeState = manager::SORVIA_STATE::STORY;
};

}  // namespace Ravo::utility
