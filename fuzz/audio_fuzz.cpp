// The audio decoder: WAV, Ogg Vorbis and Opus, FLAC.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/audio/audio_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)engine::DecodeAudio(std::span<const std::uint8_t>(data, size));
  return 0;
}
