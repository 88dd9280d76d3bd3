// STUB: owned by X1; replaced when merged.
#pragma once
#include <functional>

#include "core/singleton_behaviour.h"

namespace Ravo::manager {

class TransitionManager : public SingletonBehaviour<TransitionManager> {
 public:
  void PlayFlashAnimation(std::function<void()> callback) { (void)callback; }
};

}  // namespace Ravo::manager
