#pragma once
// Decoded audio: float samples in [-1, 1], channels interleaved.
#include <string>
#include <vector>

namespace engine {

struct AudioClip {
  std::string name;
  std::vector<float> samples;  // lengthSamples * channels values
  int channels = 1;
  int frequency = 44100;
  int lengthSamples = 0;       // sample frames per channel

  double LengthSeconds() const { return frequency > 0 ? static_cast<double>(lengthSamples) / frequency : 0; }
};

}  // namespace engine
