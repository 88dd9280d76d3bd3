#pragma once
// What a whole Ogg Vorbis file holds (channels, rate and length), read from its header packets
// and its first and last pages, without the decoder's set-up of its codebooks: a clip that is
// decoded only when first mixed needs no more when it loads.
#include <cstdint>
#include <optional>
#include <span>

namespace engine {

struct OggVorbisLength {
  int channels = 0;
  int rate = 0;
  std::int64_t frames = 0;  // sample frames per channel
};

// For one whole Vorbis stream (OggStreamWhole) that starts at sample 0 and whose headers decode:
// what libsndfile's open reports for it. Nothing for anything else (Opus, a stream that starts
// later or whose pages are laid out otherwise, damage): the caller opens that with the decoder.
std::optional<OggVorbisLength> ReadOggVorbisLength(std::span<const std::uint8_t> data);

}  // namespace engine
