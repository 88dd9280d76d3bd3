#include "platform/audio/audio_decoder.h"

#include "platform/audio/ogg_headers.h"
#include "platform/audio/ogg_vorbis_length.h"
#include "platform/audio/plain_wav.h"

#include <fmt/format.h>
#include <sndfile.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <memory>

namespace engine {
namespace {

// Reads from memory, so the loader owns the file access (and its path checks).
struct MemoryReader {
  std::span<const std::uint8_t> data;
  sf_count_t position = 0;
};

sf_count_t Length(void* user) {
  return static_cast<sf_count_t>(static_cast<MemoryReader*>(user)->data.size());
}

sf_count_t Seek(sf_count_t offset, int whence, void* user) {
  auto* r = static_cast<MemoryReader*>(user);
  const auto size = static_cast<sf_count_t>(r->data.size());
  sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? r->position : size;
  sf_count_t target = base + offset;
  if (target < 0 || target > size) return -1;
  r->position = target;
  return target;
}

sf_count_t Read(void* out, sf_count_t count, void* user) {
  auto* r = static_cast<MemoryReader*>(user);
  const auto size = static_cast<sf_count_t>(r->data.size());
  sf_count_t n = std::clamp<sf_count_t>(count, 0, size - r->position);
  if (n > 0) std::memcpy(out, r->data.data() + r->position, static_cast<size_t>(n));
  r->position += n;
  return n;
}

sf_count_t Write(const void*, sf_count_t, void*) {
  return 0;
}
sf_count_t Tell(void* user) {
  return static_cast<MemoryReader*>(user)->position;
}

struct FileCloser {
  void operator()(SNDFILE* f) const { sf_close(f); }
};

bool IsSupportedContainer(int format) {
  switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64:
    case SF_FORMAT_OGG:
    case SF_FORMAT_FLAC:
      return true;
    default:
      return false;
  }
}

std::optional<AudioClip> Fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return std::nullopt;
}

// Opens the data and checks what it is: the open file, or null with `error` set.
std::unique_ptr<SNDFILE, FileCloser> Open(MemoryReader& reader, SF_INFO& info, std::string* error) {
  const std::span<const std::uint8_t> data = reader.data;
  if (data.empty()) {
    Fail(error, "audio decoding failed: no data");
    return nullptr;
  }
  // libsndfile leaks when an Ogg stream's headers are cut short: such a stream stops here.
  if (std::string why; !OggHeadersWhole(data, &why)) {
    Fail(error, "audio decoding failed: " + why);
    return nullptr;
  }
  SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
  std::unique_ptr<SNDFILE, FileCloser> file(sf_open_virtual(&io, SFM_READ, &info, &reader));
  // Without a handle, sf_strerror reports the failed open.
  if (!file) {
    Fail(error, fmt::format("audio decoding failed: {}", sf_strerror(nullptr)));
    return nullptr;
  }
  if (!IsSupportedContainer(info.format)) {
    Fail(error, fmt::format("audio decoding failed: not WAV, Ogg or FLAC (format 0x{:08x})", info.format));
    return nullptr;
  }
  if (info.channels <= 0 || info.samplerate <= 0) {
    Fail(error, fmt::format("audio decoding failed: {} channels at {} Hz", info.channels, info.samplerate));
    return nullptr;
  }
  return file;
}

}  // namespace

bool DecodeAudioInto(std::span<const std::uint8_t> data, AudioClip& clip, std::string* error) {
  // The plain PCM WAV files voices are need not open libsndfile, which allocates as it opens.
  if (DecodePlainWav(data, clip)) {
    clip.encoded.reset();
    return true;
  }
  return DecodeAudioByLibrary(data, clip, error);
}

bool DecodeAudioByLibrary(std::span<const std::uint8_t> data, AudioClip& clip, std::string* error) {
  MemoryReader reader{data};
  SF_INFO info{};
  std::unique_ptr<SNDFILE, FileCloser> file = Open(reader, info, error);
  if (!file) return false;

  clip.channels = info.channels;
  clip.frequency = info.samplerate;
  clip.lengthSamples = 0;
  clip.encoded.reset();
  // Read until the data ends rather than trusting the header's frame count, straight into the
  // clip's samples; the header's count only sizes them (with room for the last chunk).
  constexpr sf_count_t kChunkFrames = 4096;
  const auto channels = static_cast<size_t>(info.channels);
  std::vector<float>& samples = clip.samples;
  samples.clear();
  // Room for the header's count, believed only as far as the data could hold it (a byte a
  // frame), as a power of two: a clip recycled for the next sound seldom has to grow.
  const auto told = static_cast<size_t>(std::clamp<sf_count_t>(info.frames, 0, static_cast<sf_count_t>(data.size())));
  if (samples.capacity() < told * channels) samples.reserve(std::bit_ceil(told * channels));
  constexpr size_t kProbeFloats = 64;
  sf_count_t frames = 0;
  for (;;) {
    const size_t at = samples.size();
    sf_count_t chunk = std::min<sf_count_t>(kChunkFrames, static_cast<sf_count_t>((samples.capacity() - at) / channels));
    sf_count_t n = 0;
    if (chunk == 0 && channels <= kProbeFloats) {
      // The room is full: whether the data goes on is learnt from one frame read aside.
      float probe[kProbeFloats];
      n = sf_readf_float(file.get(), probe, 1);
      if (n > 0) samples.insert(samples.end(), probe, probe + channels);
    } else {
      chunk = chunk > 0 ? chunk : kChunkFrames;
      samples.resize(at + static_cast<size_t>(chunk) * channels);
      n = sf_readf_float(file.get(), samples.data() + at, chunk);
      samples.resize(at + static_cast<size_t>(std::max<sf_count_t>(n, 0)) * channels);
    }
    if (n <= 0) break;
    if (frames + n > INT_MAX) {
      Fail(error, "audio decoding failed: too many sample frames");
      return false;
    }
    frames += n;
  }
  if (sf_error(file.get()) != SF_ERR_NO_ERROR) {
    Fail(error, fmt::format("audio decoding failed: {}", sf_strerror(file.get())));
    return false;
  }
  if (frames == 0) {
    Fail(error, "audio decoding failed: no sample frames");
    return false;
  }
  clip.lengthSamples = static_cast<int>(frames);
  return true;
}

std::optional<AudioClip> DecodeAudio(std::span<const std::uint8_t> data, std::string* error) {
  AudioClip clip;
  if (!DecodeAudioInto(data, clip, error)) return std::nullopt;
  return clip;
}

std::optional<AudioClip> DecodeAudioOnUse(std::shared_ptr<const std::vector<std::uint8_t>> data, std::string* error) {
  if (!data) return Fail(error, "audio decoding failed: no data");
  if (OggStreamWhole(*data)) {
    // Most whole Vorbis files tell their length from their pages, without the decoder's set-up.
    if (std::optional<OggVorbisLength> length = ReadOggVorbisLength(*data); length && length->frames <= INT_MAX) {
      AudioClip clip;
      clip.channels = length->channels;
      clip.frequency = length->rate;
      clip.lengthSamples = static_cast<int>(length->frames);
      clip.encoded = std::move(data);
      return clip;
    }
    MemoryReader reader{*data};
    SF_INFO info{};
    std::unique_ptr<SNDFILE, FileCloser> file = Open(reader, info, error);
    if (!file) return std::nullopt;
    if (info.frames > 0 && info.frames <= INT_MAX) {
      AudioClip clip;
      clip.channels = info.channels;
      clip.frequency = info.samplerate;
      clip.lengthSamples = static_cast<int>(info.frames);
      clip.encoded = std::move(data);
      return clip;
    }
  }
  return DecodeAudio(*data, error);
}

bool DecodeSamples(AudioClip& clip, std::string* error) {
  if (!clip.encoded || !clip.samples.empty()) return true;
  const size_t size = static_cast<size_t>(std::max(0, clip.lengthSamples)) * static_cast<size_t>(std::max(0, clip.channels));
  std::optional<AudioClip> decoded = DecodeAudio(*clip.encoded, error);
  const bool ok = decoded && decoded->channels == clip.channels;
  if (ok) clip.samples = std::move(decoded->samples);
  else if (decoded && error) *error = "audio decoding failed: the channels changed";
  clip.samples.resize(size, 0.0f);
  return ok;
}

std::vector<float> SamplesOf(const AudioClip& clip) {
  if (!clip.encoded || !clip.samples.empty()) return clip.samples;
  AudioClip copy = clip;
  DecodeSamples(copy);
  return std::move(copy.samples);
}

}  // namespace engine
