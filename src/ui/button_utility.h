#pragma once
// Press feedback for buttons: the button grows by addScale while pressed and settles back to its
// resting scale (taken at the call) after a delay of `duration` once released or left. Purely
// visual: it neither blocks nor delays the click and ignores whether the button is interactable.
// Presses are throttled by 20 frames. Each call adds its own pointer-event source, so calling it
// twice for one button doubles the effect.
#include "core/singleton_behaviour.h"

namespace engine {
class Button;
}

namespace Ravo::utility {

class ButtonUtility : public SingletonBehaviour<ButtonUtility> {
 public:
  // Does nothing for no button. The feedback ends when the button's object is destroyed.
  static void SetButtonAnimation(engine::Button* button, float duration, float addScale);
};

}  // namespace Ravo::utility
