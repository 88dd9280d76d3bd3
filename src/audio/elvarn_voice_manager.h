// STUB: owned by Y; replaced when merged.
#pragma once
#include "core/singleton_behaviour.h"

class ElvarnVoiceManager : public Ravo::SingletonBehaviour<ElvarnVoiceManager> {
 public:
  void ResetVoice() {}
};
