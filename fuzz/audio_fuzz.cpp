// The audio decoder: WAV, Ogg Vorbis and Opus, FLAC; and a load that decodes on use, then decodes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/audio/audio_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)engine::DecodeAudio(std::span<const std::uint8_t>(data, size));
  if (auto clip = engine::DecodeAudioOnUse(std::make_shared<const std::vector<std::uint8_t>>(data, data + size)))
    (void)engine::DecodeSamples(*clip);
  return 0;
}
