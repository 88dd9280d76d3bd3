#pragma once
// The app's sound played live through the desktop's audio (SDL): each frame's mix is queued to the
// device as it is made, a little ahead of the speaker so that an uneven frame does not click.
#include <memory>
#include <string>

#include "platform/audio/audio_mixdown.h"
#include "platform/audio/audio_sink.h"

namespace sim {

class SdlAudioSink : public engine::AudioSink {
 public:
  // Null with the reason when no audio device can be opened (then the preview runs silent).
  static std::unique_ptr<SdlAudioSink> Open(const engine::MixOptions& mix, std::string* error);
  ~SdlAudioSink() override;

  void Play(const float* samples, int frames) override;
  const std::string& Description() const { return description_; }
  // Samples dropped because the queue ran too far ahead of the speaker.
  long long Dropped() const { return dropped_; }

 private:
  SdlAudioSink() = default;
  unsigned device_ = 0;
  int channels_ = 2;
  int rate_ = 44100;
  long long dropped_ = 0;
  std::string description_;
};

}  // namespace sim
