// STUB: owned by W; replaced when merged.
#pragma once
#include "core/singleton_behaviour.h"

namespace Ravo::manager {

class TapEffectManager : public SingletonBehaviour<TapEffectManager> {
 public:
  void StopAllParticle() {}
  void ShowAllParticles() {}
};

}  // namespace Ravo::manager
