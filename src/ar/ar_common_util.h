// STUB: owned by Z; replaced when merged.
#pragma once
#include "core/singleton_behaviour.h"
#include "core/sorvia_state.h"

namespace Ravo::manager {

class ARCommonUtil : public SingletonBehaviour<ARCommonUtil> {
 public:
  bool GetTouchOkFlg() const { return isTouchOK; }

  bool isTouchOK = false;
  SORVIA_STATE lostTrackingBeforeState = SORVIA_STATE::STORY;
};

}  // namespace Ravo::manager
