#pragma once
// Mixes what an output recorded, block by block, as the run goes: every stretch at its time on
// the engine clock, at its volume, resampled linearly to the mix's rate; the sum clipped to
// [-1, 1]. A stretch still sounding is mixed as far as asked, so a caller that mixes up to the
// clock's present after each frame hears exactly what a mix of the whole run would give.
// Spatial settings are ignored. Memory does not grow with the length of the mix.
#include <cstddef>
#include <vector>

namespace engine {

class AudioOutput;

struct MixOptions {
  int sampleRate = 44100;
  int channels = 2;  // 1 (each clip's channels averaged) or 2 (a mono clip on both)
};

class AudioMixer {
 public:
  // Output sample frame k sounds at `origin` + k / rate on the engine clock. Needs an output that
  // keeps samples (it mixes silence otherwise).
  AudioMixer(const AudioOutput& output, MixOptions options, double origin = 0);

  // Mixes the sample frames up to (not including) the clock time `until` into `out` (replaced:
  // channels interleaved); returns how many sample frames that is.
  int MixUntil(double until, std::vector<float>& out);
  // Sample frames mixed so far.
  long long Position() const { return next_; }
  // The sample frame that sounds at a clock time (the first at or after it).
  long long FrameAt(double seconds) const;
  const MixOptions& Options() const { return options_; }

 private:
  void MixBlock(long long first, int count, float* out);

  const AudioOutput& output_;
  MixOptions options_;
  double origin_;
  long long next_ = 0;
  size_t recordsSeen_ = 0;
  std::vector<size_t> live_;  // records that may still sound at or after next_
};

}  // namespace engine
