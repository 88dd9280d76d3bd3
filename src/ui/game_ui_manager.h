// STUB: owned by X2; replaced when merged.
#pragma once
#include "core/singleton_behaviour.h"
#include "platform/object/handle.h"

namespace Ravo::popup {
class ErrorPopup;
class PopupBase;
}  // namespace Ravo::popup

namespace Ravo::manager {

class GameUIManager : public SingletonBehaviour<GameUIManager> {
 public:
  popup::ErrorPopup* CreateErrorPopup() { return nullptr; }
  popup::PopupBase* CreateHowToPlayFirstPopup(engine::ObjectHandle parent) { return nullptr; }
  void LoadingMessageActive(bool flg) {}
  void PauseButtonImageChange() {}
};

}  // namespace Ravo::manager
