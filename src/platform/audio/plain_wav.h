#pragma once
// Reading the plainest WAV files, 16-bit PCM, without the general decoder: the shipped voices and
// sound effects are all of that kind, and a run that loads nothing else then never needs
// libsndfile and its six codec libraries at all.
#include <cstdint>
#include <span>

#include "platform/audio/audio_clip.h"

namespace engine {

// Fills the clip's channels, frequency, length and samples (their storage reused), as libsndfile
// decodes the file, and returns true; for anything else (another sample format, an odd layout, a
// file that holds no whole frame) returns false with the clip untouched, for the decoder to judge.
bool DecodePlainWav(std::span<const std::uint8_t> data, AudioClip& clip);

}  // namespace engine
