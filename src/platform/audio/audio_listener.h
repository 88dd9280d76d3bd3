#pragma once
// Where the sound is heard: the camera's ears. A scene has one; the engine warns when more than
// one is active at a time. The simulated output mixes every source in 2D, so the listener's place
// does not change what is recorded, but scenes still say where it is (the app moves it with the
// camera).
#include "platform/object/component.h"

namespace engine {

class AudioListener : public Component {
 public:
  // Active listeners in the current engine.
  static int ActiveCount();

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
