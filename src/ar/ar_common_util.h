// STUB: owned by Z; replaced when merged.
#pragma once
#include "core/singleton_behaviour.h"
#include "core/sorvia_state.h"

#define VELKIN_STUB_AR_COMMON_UTIL 1

namespace Ravo::manager {
class ARCommonUtil : public SingletonBehaviour<ARCommonUtil> {
 public:
  bool GetTouchOkFlg() const { return isTouchOK; }
  void LostTrackingFunc() {}
  bool isTouchOK = false;
  SORVIA_STATE lostTrackingBeforeState = SORVIA_STATE::STORY;
};
}  // namespace Ravo::manager
