#pragma once
// Where the app's sound goes while it plays: the desktop's speaker, an audio file, a stream. The
// front end mixes what the audio output recorded, frame by frame (LiveMix, audio_mixdown.h), and
// hands each frame's samples to its sinks in order, without gaps.
namespace engine {

class AudioSink {
 public:
  virtual ~AudioSink() = default;
  // `frames` frames of interleaved samples in [-1, 1], at the mix's rate and channel count.
  virtual void Play(const float* samples, int frames) = 0;
};

}  // namespace engine
