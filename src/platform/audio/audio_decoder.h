#pragma once
// Audio decoding through libsndfile: WAV, Ogg (Vorbis or Opus) and FLAC, recognised from the data
// rather than the file name. Samples come out as floats in [-1, 1], channels interleaved.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/audio/audio_clip.h"

namespace engine {

// Returns nothing for data that does not decode, or decodes to no sample frames; `error`, if given,
// gets the decoder's reason (the caller adds the file name). The clip's name is left empty.
std::optional<AudioClip> DecodeAudio(std::span<const std::uint8_t> data, std::string* error = nullptr);

}  // namespace engine
