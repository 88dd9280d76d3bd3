// STUB: owned by W; replaced when merged.
#pragma once
#include "core/singleton_behaviour.h"

class BgManager : public Ravo::SingletonBehaviour<BgManager> {
 public:
  void SetPlayerInsideFlg(bool flag) {}
  void SetAnotherWorldStencil() {}
};
