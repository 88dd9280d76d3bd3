#pragma once
// Audio decoding through libsndfile: WAV, Ogg (Vorbis or Opus) and FLAC, recognised from the data
// rather than the file name (plain 16-bit PCM WAV files by a reader of our own in front of it,
// plain_wav.h). Samples come out as floats in [-1, 1], channels interleaved.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace engine {

// Returns nothing for data that does not decode, or decodes to no sample frames; `error`, if given,
// gets the decoder's reason (the caller adds the file name). The clip's name is left empty.
std::optional<AudioClip> DecodeAudio(std::span<const std::uint8_t> data, std::string* error = nullptr);
// The same, decoded over `clip` (its name left as it is, its samples' storage reused); after a
// failure (false) its sound is not to be used.
bool DecodeAudioInto(std::span<const std::uint8_t> data, AudioClip& clip, std::string* error = nullptr);
// The same through libsndfile alone, without the reader of plain WAV files (plain_wav.h)
// that DecodeAudioInto tries first: what that reader must agree with.
bool DecodeAudioByLibrary(std::span<const std::uint8_t> data, AudioClip& clip, std::string* error = nullptr);

// For an Ogg file that is whole (every page there, checksums good) and whose header gives its
// length: a clip of that length without its samples, which DecodeSamples fills when they are
// needed (a run that mixes no sound never decodes its music). Anything else is decoded now, as
// DecodeAudio does, with its errors.
std::optional<AudioClip> DecodeAudioOnUse(std::shared_ptr<const std::vector<std::uint8_t>> data,
                                          std::string* error = nullptr);

// Fills the samples of a clip loaded by DecodeAudioOnUse (nothing to do for one that has them):
// exactly lengthSamples frames, the length it was loaded with (cut, or padded with silence).
// False with `error` when the data does not decode after all; the samples are then silence.
bool DecodeSamples(AudioClip& clip, std::string* error = nullptr);

// The clip's samples, decoded into the copy when the clip has not decoded them.
std::vector<float> SamplesOf(const AudioClip& clip);

}  // namespace engine
