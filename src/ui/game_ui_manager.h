// STUB: owned by X2; replaced when merged.
#pragma once
#include <functional>

#include "core/singleton_behaviour.h"

namespace Ravo::popup {
class ErrorPopup;
}

namespace Ravo::manager {

class GameUIManager : public SingletonBehaviour<GameUIManager> {
 public:
  popup::ErrorPopup* CreateErrorPopup() { return nullptr; }
  void PauseButtonImageChange() {}
  void CheckLeaveMotionActive(int index) {}
  void LeaveSetup(bool playStory) {}
  void ShowWhite() {}
  void HideWhite() {}
  void ShowLeaveFinishAnim(std::function<void()> onFinishedAnim) {}
};

}  // namespace Ravo::manager
