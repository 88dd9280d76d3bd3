// STUB: owned by X2; replaced when merged.
#pragma once
#include "core/singleton_behaviour.h"

namespace Ravo::manager {

class GameUIManager : public SingletonBehaviour<GameUIManager> {
 public:
  void PauseButtonImageChange() {}
  void CheckLeaveMotionActive(int index) {}
  void ShowWhite() {}
  void HideWhite() {}
};

}  // namespace Ravo::manager
