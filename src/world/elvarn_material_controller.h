// STUB: owned by Y; replaced when merged.
#pragma once
#include <functional>

#include "core/singleton_behaviour.h"

namespace Ravo::elvarn {

class ElvarnMaterialController : public SingletonBehaviour<ElvarnMaterialController> {
 public:
  void ShowElvarn(float duration, std::function<void()> onFinishedDissolve, bool anim) {}
  void HideElvarn(float duration, std::function<void()> onFinishedDissolve, bool anim) {}
  void SetRealWorldStencil() {}
};

}  // namespace Ravo::elvarn
