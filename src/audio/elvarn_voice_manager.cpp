/*
 * Loads a voice clip by name, puts it on the character's source and keeps the lip sync in step
 * with it. The lip sync frees a clip that is neither playing nor marked as paused, so isPause has
 * to follow each play, pause and reset.
 */
#include "audio/elvarn_voice_manager.h"

#include "audio/ravo_lip_sync.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/resources/resources.h"

void ElvarnVoiceManager::DescribeFields(engine::Fields<ElvarnVoiceManager>& f) {
  f.Add("elvarnAudioSource", &ElvarnVoiceManager::elvarnAudioSource);
}

void ElvarnVoiceManager::OnFirstFrame() {
  if (engine::AudioSource* source = elvarnAudioSource.Get())
    lipSync = engine::Ref<Ravo::elvarn::RavoLipSync>(source->GetObject().GetComponent<Ravo::elvarn::RavoLipSync>());
}

void ElvarnVoiceManager::PlayVoice(const std::string& resourceName) {
  engine::Resources* resources = GetEngine().Services().Get<engine::Resources>();
  // Load logs which files it tried.
  clipPath_.assign("VOICE/").append(resourceName);
  std::shared_ptr<engine::AudioClip> clip = resources ? resources->LoadAudio(clipPath_) : nullptr;
  if (!clip) {
    engine::Log::Debug("clipがnull");
    return;
  }
  engine::AudioSource& source = Require(elvarnAudioSource, "elvarnAudioSource");
  // A voice cued while another still plays replaces it: the one it replaces is released at once,
  // so at most one voice clip stays resident.
  if (const auto& previous = source.Clip(); previous && previous != clip) resources->Release(previous);
  source.SetClip(std::move(clip));
  // SetUp copies the samples of the source's current clip, so it comes after SetClip; coming
  // before Play, it has the mouth data ready for the first sounding frame.
  if (auto* sync = lipSync.Get()) sync->SetUp();
  source.Play();
  engine::Log::Debug("play");
  isPause = false;
}

void ElvarnVoiceManager::PauseVoice(bool flg) {
  engine::AudioSource* source = elvarnAudioSource.Get();
  if (!source) {
    engine::Log::Debug("エルヴァンのオーディオソースが塗る");
    return;
  }
  if (!source->Clip()) {
    engine::Log::Debug("クリップない");
    return;
  }
  if (flg) {
    source->Pause();
    // Without this mark the lip sync would take the silent source for a finished one and release
    // the clip, leaving nothing to resume.
    isPause = true;
  } else {
    source->UnPause();
    isPause = false;
  }
}

void ElvarnVoiceManager::ResetVoice() {
  engine::AudioSource* source = elvarnAudioSource.Get();
  if (!source) return;
  source->Stop();
  if (auto clip = source->Clip())
    if (auto* resources = GetEngine().Services().Get<engine::Resources>()) resources->Release(clip);
  // With no clip on the source, a later PauseVoice returns early and the lip sync has nothing left
  // to free.
  source->SetClip(nullptr);
  isPause = false;
}
