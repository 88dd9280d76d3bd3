// STUB: owned by X1; replaced when merged.
#pragma once
#include "audio/sound_ids.h"
#include "core/singleton_behaviour.h"

namespace Ravo::manager {

class AudioManager : public SingletonBehaviour<AudioManager> {
 public:
  void PlaySE(SE se) {}
};

}  // namespace Ravo::manager
