#pragma once
// Mixes what an output recorded into a 16-bit PCM WAV file: every stretch at its time on the engine
// clock (the file starts at clock 0), at its volume, resampled linearly to the file's rate; the sum
// is clipped to [-1, 1]. Sounds still playing are mixed up to now. Spatial settings are ignored.
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

class AudioOutput;

struct MixOptions {
  int sampleRate = 44100;
  int channels = 2;  // 1 (each clip's channels averaged) or 2 (a mono clip on both)
};

// Writes through a temporary file beside `file` and a rename, so a failed mix leaves any earlier
// file as it was. Needs an output that keeps samples. On failure returns false and, if given, sets
// `error` naming the file.
bool MixDown(const AudioOutput& output, const std::filesystem::path& file, const MixOptions& options = {},
             std::string* error = nullptr);

}  // namespace engine

namespace engine {

// Adds the output's stretches that sound in output frames [first, first + count) into `out`
// (count * channels samples, not cleared, not clipped): the mix MixDown writes, a block at a time.
void MixBlock(const AudioOutput& output, const MixOptions& options, long long first, int count, float* out);

// The same mix as the engine clock runs, for sinks that play or stream it (audio_sink.h): each
// call gives the samples from where the last one ended up to the clock now, clipped. It starts at
// the clock's time when made. Silence while the output keeps no samples.
class LiveMix {
 public:
  LiveMix(const AudioOutput& output, MixOptions options = {});
  // Frames written into `out` (replaced, interleaved).
  int MixUntilNow(std::vector<float>& out);
  const MixOptions& Options() const { return options_; }

 private:
  const AudioOutput& output_;
  MixOptions options_;
  long long mixed_ = 0;  // output frames given so far
};

}  // namespace engine
