#pragma once
// The two user volume levels for the whole run (persistent): the effect level, which also governs
// the music, and the voice level. Loaded once from the save store on its first frame.
#include "core/singleton_behaviour.h"

class VolumeManager : public Ravo::SingletonBehaviour<VolumeManager> {
 public:
  static constexpr float kDefaultSeVolume = 0.25f;
  static constexpr float kDefaultVoiceVolume = 1.0f;

  // Only stores the level: sounds take it when they start; the settings popup's close saves it.
  void SetSeVolume(float value) { SeVolume = value; }
  void SetVoiceVolume(float value) { VoiceVolume = value; }

  // Read by everyone; changed through the setters.
  float SeVolume = kDefaultSeVolume;
  float VoiceVolume = kDefaultVoiceVolume;

 protected:
  void OnCreate() override;
  void OnFirstFrame() override;
};
