// STUB: owned by X1; replaced when merged.
#pragma once
#include "core/singleton_behaviour.h"

#define VELKIN_STUB_VOLUME_MANAGER 1

class VolumeManager : public Ravo::SingletonBehaviour<VolumeManager> {
 public:
  void SetSeVolume(float value) {}
  void SetVoiceVolume(float value) {}

  float SeVolume = 0.25f;
  float VoiceVolume = 1.0f;
};
