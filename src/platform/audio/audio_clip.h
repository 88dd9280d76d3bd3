#pragma once
// Decoded audio: float samples in [-1, 1], channels interleaved (or the file, to be decoded on use).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct AudioClip {
  std::string name;
  std::vector<float> samples;  // lengthSamples * channels values
  int channels = 1;
  int frequency = 44100;
  int lengthSamples = 0;       // sample frames per channel
  // A clip loaded to be decoded on use (DecodeAudioOnUse): the file's bytes, and `samples` empty
  // until DecodeSamples fills them. Null for a clip decoded when loaded.
  std::shared_ptr<const std::vector<std::uint8_t>> encoded;

  double LengthSeconds() const { return frequency > 0 ? static_cast<double>(lengthSamples) / frequency : 0; }
};

}  // namespace engine
