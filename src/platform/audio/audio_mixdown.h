#pragma once
// Mixes what an output recorded into a 16-bit PCM WAV file: every stretch at its time on the engine
// clock (the file starts at clock 0), at its volume, resampled linearly to the file's rate; the sum
// is clipped to [-1, 1]. Sounds still playing are mixed up to now. Spatial settings are ignored.
#include <filesystem>
#include <string>

#include "platform/audio/audio_mixer.h"

namespace engine {

// Writes through a temporary file beside `file` and a rename, so a failed mix leaves any earlier
// file as it was. Needs an output that keeps samples. On failure returns false and, if given, sets
// `error` naming the file.
bool MixDown(const AudioOutput& output, const std::filesystem::path& file, const MixOptions& options = {},
             std::string* error = nullptr);

}  // namespace engine
