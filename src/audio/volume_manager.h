// STUB: owned by X1; replaced when merged.
#pragma once
#include "core/singleton_behaviour.h"

class VolumeManager : public Ravo::SingletonBehaviour<VolumeManager> {
 public:
  float VoiceVolume = 1.0f;
};
