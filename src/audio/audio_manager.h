#pragma once
// Interface sounds and the title music, from small pools of audio sources (persistent). When every
// pooled source is busy, a temporary source is added and destroyed again once it falls silent,
// so the pool grows only while sounds overlap. Effects and music start at SeVolume x 0.5.
#include <map>
#include <string>
#include <vector>

#include "audio/sound_ids.h"
#include "core/singleton_behaviour.h"
#include "platform/content/fields.h"

namespace engine {
class AudioSource;
}

namespace Ravo::manager {

class AudioManager : public SingletonBehaviour<AudioManager> {
 public:
  AudioManager();

  static void DescribeFields(engine::Fields<AudioManager>& f) {
    f.Add("SEObj", &AudioManager::SEObj)
        .Add("SoundObj", &AudioManager::SoundObj)
        .Add("SESourceCount", &AudioManager::SESourceCount)
        .Add("SoundSourceCount", &AudioManager::SoundSourceCount);
  }

  void PlaySE(SE se);
  void PlaySound(SOUND sound, bool loop);
  // Fades every source playing now to 0 over fadeTime, then stops it and releases its clip.
  void StopAllSound(float fadeTime);
  void StopAllSE(float fadeTime);

  // Both must survive scene loads with the manager (children of its object).
  engine::ObjectHandle SEObj;
  engine::ObjectHandle SoundObj;
  unsigned SESourceCount = 0;
  unsigned SoundSourceCount = 0;
  std::map<SOUND, std::string> SoundFileNameDic;
  std::map<SE, std::string> SeFileNameDic;
  std::vector<engine::Ref<engine::AudioSource>> SoundAudioSourceList;
  std::vector<engine::Ref<engine::AudioSource>> SeAudioSourceList;

 protected:
  void OnCreate() override;

 private:
  using SourceList = std::vector<engine::Ref<engine::AudioSource>> AudioManager::*;
  void Play(SourceList list, engine::ObjectHandle holder, const std::string& path, const bool* loop,
            bool isMusic);
  void StopAll(SourceList list, float fadeTime);
  // A temporary source leaves the pool in the frame it is first seen silent.
  void WatchTemporary(SourceList list, engine::AudioSource& source);
  static float StartVolume();
};

}  // namespace Ravo::manager
