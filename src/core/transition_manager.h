// STUB: owned by X1; replaced when merged.
#pragma once
#include <functional>

#include "core/scene_list.h"
#include "core/singleton_behaviour.h"

namespace Ravo::manager {

class TransitionManager : public SingletonBehaviour<TransitionManager> {
 public:
  void ChangeScene(SCENE_LIST nextScene, std::function<void()> onFinishedChangeScene) {}
};

}  // namespace Ravo::manager
