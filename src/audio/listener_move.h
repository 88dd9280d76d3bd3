#pragma once
// Keeps the sound listener at the main camera, following its position, pitch and yaw but never its
// roll, so tilting the phone sideways does not swap the ears.
#include "platform/object/component.h"

namespace Ravo::utility {

class ListenerMove : public engine::Component {
 protected:
  void OnFirstFrame() override;

 private:
  void Follow();
};

}  // namespace Ravo::utility
