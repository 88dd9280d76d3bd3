// STUB: owned by Z; replaced when merged.
#pragma once
#include "core/singleton_behaviour.h"

namespace Ravo::manager {

class ARCommonUtil : public SingletonBehaviour<ARCommonUtil> {
 public:
  bool GetTouchOkFlg() const { return isTouchOK; }

  bool isTouchOK = false;
};

}  // namespace Ravo::manager
