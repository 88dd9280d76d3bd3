// STUB: owned by Z; replaced when merged.
#pragma once
#include "core/singleton_behaviour.h"
#include "core/sorvia_state.h"

namespace Ravo::utility {

class ARCommonUtil : public SingletonBehaviour<ARCommonUtil> {
 public:
  manager::SORVIA_STATE lostTrackingBeforeState = manager::SORVIA_STATE::STORY;
};

}  // namespace Ravo::utility
