/*
 * Plays effects and music through two lists of audio sources that share one code path, the list
 * being passed as a pointer to member. Play takes the first idle source of the list; if there is
 * none, it adds one to the holder object and WatchTemporary removes that one when it falls silent.
 * StopAll fades the playing sources with tweens that outlive the call. Callbacks that run later
 * hold Refs to sources and manager and test them before use.
 */
#include "audio/audio_manager.h"

#include <algorithm>

#include "audio/volume_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/loop/streams.h"
#include "platform/resources/resources.h"
#include "platform/tween/tween.h"

namespace Ravo::manager {

AudioManager::AudioManager() {
  SoundFileNameDic = {{SOUND::SOUND_TITLE, "Title"}};
  SeFileNameDic = {{SE::SE_OK, "ok"}, {SE::SE_CANCEL, "cancel"}, {SE::CAMERA, "camera"}};
}

void AudioManager::OnCreate() {
  // A manager that fails the instance check stops here, so it adds no sources to the holders.
  if (!CheckInstance()) return;
  GetEngine().DontDestroyOnLoad(GetObjectHandle());
  auto fill = [](engine::ObjectHandle holder, unsigned count,
                 std::vector<engine::Ref<engine::AudioSource>>& list) {
    engine::Object* o = holder.Get();
    if (!o) return;
    for (unsigned i = 0; i < count; ++i) list.emplace_back(o->AddComponent<engine::AudioSource>());
  };
  fill(SEObj, SESourceCount, SeAudioSourceList);
  fill(SoundObj, SoundSourceCount, SoundAudioSourceList);
}

float AudioManager::StartVolume() {
  // The level a fresh volume holder starts with, when there is none.
  const float level =
      VolumeManager::Slot() ? VolumeManager::Slot()->SeVolume : VolumeManager::kDefaultSeVolume;
  // Half the effect level: the default of 0.25 gives 0.125. It is read once as a sound starts, so
  // a later change of level does not reach a sound already playing.
  return level * 0.5f;
}

void AudioManager::PlaySE(SE se) {
  auto it = SeFileNameDic.find(se);
  // An id without a file name is ignored without a log line.
  if (it == SeFileNameDic.end()) return;
  // The null loop pointer means that Play leaves the source's loop flag as it is; only PlaySound
  // sets it.
  Play(&AudioManager::SeAudioSourceList, SEObj, "SE/" + it->second, nullptr, false);
}

void AudioManager::PlaySound(SOUND sound, bool loop) {
  auto it = SoundFileNameDic.find(sound);
  if (it == SoundFileNameDic.end()) return;
  Play(&AudioManager::SoundAudioSourceList, SoundObj, "SOUND/" + it->second, &loop, true);
}

void AudioManager::Play(SourceList list, engine::ObjectHandle holder, const std::string& path,
                        const bool* loop, bool isMusic) {
  auto* resources = GetEngine().Services().Get<engine::Resources>();
  // A clip that cannot be loaded leaves the source silent; Load logs which file is missing.
  std::shared_ptr<engine::AudioClip> clip = resources ? resources->LoadAudio(path) : nullptr;
  auto start = [&](engine::AudioSource& source) {
    source.SetClip(clip);
    source.SetVolume(StartVolume());
    if (loop) source.SetLoop(*loop);
    source.Play();
  };

  for (auto& ref : this->*list) {
    engine::AudioSource* source = ref.Get();
    // Skips sources that have been destroyed as well as busy ones.
    if (!source || source->IsPlaying()) continue;
    if (isMusic) engine::Log::Debug("BGMPlay");
    start(*source);
    return;
  }
  engine::Object* o = holder.Get();
  if (!o) return;
  auto& extra = o->AddComponent<engine::AudioSource>();
  start(extra);
  (this->*list).emplace_back(extra);
  // Must come after start: the watch takes a source that is not playing as finished and would
  // remove it at once.
  WatchTemporary(list, extra);
}

void AudioManager::WatchTemporary(SourceList list, engine::AudioSource& source) {
  engine::Ref<engine::AudioSource> ref(source);
  // The subscription belongs to the source, not to the manager, so the manager is reached through
  // a Ref that is tested when the sound ends.
  engine::Ref<AudioManager> self(this);
  auto playing = [ref] {
    engine::AudioSource* s = ref.Get();
    return s && s->IsPlaying();
  };
  // Ends with the source; a source that never sounded is removed at once.
  source.Own(engine::ObserveEveryValueChanged<bool>(playing)
                 .Where([](bool p) { return !p; })
                 .First()
                 .Subscribe([self, ref, list](bool) {
                   // The entry leaves the list before the source is destroyed, so the list keeps
                   // no dead Ref to it.
                   if (self) std::erase(self.Get()->*list, ref);
                   if (engine::AudioSource* s = ref.Get()) s->GetEngine().Destroy(*s);
                 }));
}

void AudioManager::StopAllSound(float fadeTime) {
  StopAll(&AudioManager::SoundAudioSourceList, fadeTime);
}
void AudioManager::StopAllSE(float fadeTime) {
  StopAll(&AudioManager::SeAudioSourceList, fadeTime);
}

void AudioManager::StopAll(SourceList list, float fadeTime) {
  engine::Resources* resources = GetEngine().Services().Get<engine::Resources>();
  for (auto& ref : this->*list) {
    engine::AudioSource* source = ref.Get();
    if (!source || !source->IsPlaying()) continue;
    // A copy, because ref points into the list, and the list can grow or shrink before the fade
    // ends.
    engine::Ref<engine::AudioSource> r = ref;
    engine::Tweens::Float([r] { return r ? r->Volume() : 0.0f; },
                          [r](float v) {
                            if (r) r->SetVolume(v);
                          },
                          0.0f, fadeTime)
        .SetLink(source->GetObjectHandle())
        .OnComplete([r, resources] {
          engine::AudioSource* s = r.Get();
          if (!s) return;
          // Keeps hold of the clip, which is still needed for the release after the source has let
          // go of it.
          std::shared_ptr<engine::AudioClip> clip = s->Clip();
          // For a temporary source this is also the silence that WatchTemporary waits for, so a
          // faded one leaves the list too.
          s->Stop();
          // Music leaves memory as soon as its fade-out ends; playing again loads it anew.
          s->SetClip(nullptr);
          if (clip && resources) resources->Release(clip);
        });
  }
}

}  // namespace Ravo::manager
