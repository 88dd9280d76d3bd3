#include "audio/ravo_lip_sync.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "audio/elvarn_voice_manager.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_decoder.h"
#include "platform/audio/audio_source.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/resources/resources.h"

namespace Ravo::elvarn {

void RavoLipSync::DescribeFields(engine::Fields<RavoLipSync>& f) {
  f.Add("skinMeshRenderer", &RavoLipSync::skinMeshRenderer)
      .Add("mainMathMorphindex", &RavoLipSync::mainMathMorphindex)
      .Add("MorphMoveThreshold", &RavoLipSync::MorphMoveThreshold)
      .Add("OpenLipWeightLowerLimit", &RavoLipSync::OpenLipWeightLowerLimit)
      .Add("OpenLipUpdateFrameInterval", &RavoLipSync::OpenLipUpdateFrameInterval)
      .Add("CloseLipUpdateFrameInterval", &RavoLipSync::CloseLipUpdateFrameInterval)
      .Add("addCloseRatio", &RavoLipSync::addCloseRatio)
      .Add("DownCount", &RavoLipSync::DownCount);
}

void RavoLipSync::OnCreate() {
  // The lip sync reads the source beside it; an object without one gets one.
  if (!GetObject().GetComponent<engine::AudioSource>()) GetObject().AddComponent<engine::AudioSource>();
}

void RavoLipSync::OnFirstFrame() {
  audioSource = engine::Ref<engine::AudioSource>(GetObject().GetComponent<engine::AudioSource>());
  // A zero interval would divide by zero every frame; the content is wrong, the mouth still moves.
  for (auto [name, value] : {std::pair{"OpenLipUpdateFrameInterval", &OpenLipUpdateFrameInterval},
                             std::pair{"CloseLipUpdateFrameInterval", &CloseLipUpdateFrameInterval}}) {
    if (*value > 0) continue;
    engine::Log::Warning("{}: RavoLipSync.{} is {}, taken as 1", GetObject().Path(), name, *value);
    *value = 1;
  }
}

void RavoLipSync::SetUp() {
  engine::AudioSource* source = audioSource.Get();
  if (!source) source = GetObject().GetComponent<engine::AudioSource>();
  const engine::AudioClip* clip = source ? source->Clip().get() : nullptr;
  if (!clip) {
    sampleDatas.clear();
    return;
  }
  const size_t n = static_cast<size_t>(std::max(0, clip->lengthSamples)) * static_cast<size_t>(std::max(0, clip->channels));
  sampleDatas.assign(n, 0.0f);  // within the storage of the longest voice before
  if (!clip->encoded || !clip->samples.empty()) {
    std::copy_n(clip->samples.begin(), std::min(n, clip->samples.size()), sampleDatas.begin());
    return;
  }
  // A clip loaded to be decoded on use is decoded here, into the copy the mouth reads.
  const std::vector<float> samples = engine::SamplesOf(*clip);
  std::copy_n(samples.begin(), std::min(n, samples.size()), sampleDatas.begin());
}

float RavoLipSync::Weight() const {
  const engine::SkinnedMeshRenderer* mesh = skinMeshRenderer.Get();
  return mesh ? mesh->GetBlendShapeWeight(mainMathMorphindex) : 0.0f;
}

void RavoLipSync::SetWeight(float weight) {
  if (engine::SkinnedMeshRenderer* mesh = skinMeshRenderer.Get()) mesh->SetBlendShapeWeight(mainMathMorphindex, weight);
}

void RavoLipSync::OnLateUpdate() {
  engine::AudioSource* source = audioSource.Get();
  if (!source || !source->Clip()) return;
  const ElvarnVoiceManager* voice = ElvarnVoiceManager::Slot();
  const bool paused = voice && voice->isPause;
  if (!source->IsPlaying() && !paused) {
    // Ended or stopped: at most one voice clip stays resident.
    if (auto* resources = GetEngine().Services().Get<engine::Resources>()) resources->Release(source->Clip());
    source->SetClip(nullptr);
    return;
  }
  const size_t p = static_cast<size_t>(source->TimeSamples()) * static_cast<size_t>(source->Clip()->channels);
  if (p >= sampleDatas.size()) return;  // the clip changed without SetUp
  const float s = sampleDatas[p];

  if (std::fabs(s) > MorphMoveThreshold) {
    if (UpCount == 0) {
      SetWeight(kFirstOpenWeight);
    } else if (UpCount % OpenLipUpdateFrameInterval == 0) {
      const int lower = std::clamp(OpenLipWeightLowerLimit, 0, static_cast<int>(kFirstOpenWeight) - 1);
      std::uniform_int_distribution<int> width(lower, static_cast<int>(kFirstOpenWeight) - 1);
      SetWeight(static_cast<float>(width(GetEngine().Random())));
    }
    ++UpCount;
    return;
  }
  if (UpCount != 0) {
    // The first quiet frame after an open run starts the closing over; the weight stays this frame.
    frameCount = 0;
    UpCount = 0;
    DownCount = 1;
  } else if (frameCount % CloseLipUpdateFrameInterval == 0) {
    SetWeight(Weight() / DownCount);
    DownCount += addCloseRatio;
  }
  ++frameCount;
}

}  // namespace Ravo::elvarn
