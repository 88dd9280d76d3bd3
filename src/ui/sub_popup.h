// STUB: owned by X2; replaced when merged.
#pragma once
#include "core/singleton_behaviour.h"

class SubPopup : public Ravo::SingletonBehaviour<SubPopup> {
 public:
  void HideSubPopup() {}
};
