// STUB: owned by Y; replaced when merged.
#pragma once
#include <functional>

#include "core/singleton_behaviour.h"

namespace Ravo::manager {
class ElvarnMaterialController : public SingletonBehaviour<ElvarnMaterialController> {
 public:
  void SetRealWorldStencil() {}
  void SetAnotherWorldStencil() {}
  void ShowElvarn(float duration, std::function<void()> onFinishedDissolve, bool anim) {}
  void HideElvarn(float duration, std::function<void()> onFinishedDissolve, bool anim) {}
};
}  // namespace Ravo::manager
