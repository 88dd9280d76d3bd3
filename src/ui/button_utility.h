// STUB: owned by X1; replaced when merged.
#pragma once
#include "core/singleton_behaviour.h"
#include "platform/ui/button.h"

namespace Ravo::utility {

class ButtonUtility : public SingletonBehaviour<ButtonUtility> {
 public:
  void SetButtonAnimation(engine::Button* button, float duration, float addScale) {}
};

}  // namespace Ravo::utility
