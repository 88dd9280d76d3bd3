// STUB: owned by X1; replaced when merged.
#pragma once
#include <functional>

#include "platform/object/component.h"

namespace Ravo::popup {

class PopupBase : public engine::Component {
 public:
  virtual void Show(bool outAreaVisible) {}
  void SetCloseCallback(std::function<void()> onCloseComp) {}
};

}  // namespace Ravo::popup
