#pragma once
// The plain WAV files the voices are, read without libsndfile (whose opening allocates): RIFF,
// a canonical "fmt " chunk of 16-bit integer PCM, and one whole "data" chunk. Samples come out as
// libsndfile gives them (the integer over 32768), into the clip's storage.
#include <cstdint>
#include <span>

namespace engine {

struct AudioClip;

// True with the clip's sound set (its name left as it is) when the data is such a file; false,
// the clip untouched, for anything else (other formats, other sample kinds, a cut or odd file),
// which is then libsndfile's to decode or to refuse.
bool ReadPlainWav(std::span<const std::uint8_t> data, AudioClip& clip);

}  // namespace engine
