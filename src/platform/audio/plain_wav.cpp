#include "platform/audio/plain_wav.h"

#include <bit>
#include <climits>
#include <cstring>

namespace engine {
namespace {

std::uint32_t Le32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

constexpr std::uint16_t kPcm = 1;

}  // namespace

bool DecodePlainWav(std::span<const std::uint8_t> data, AudioClip& clip) {
  if (data.size() < 12 || std::memcmp(data.data(), "RIFF", 4) != 0 || std::memcmp(data.data() + 8, "WAVE", 4) != 0)
    return false;
  int channels = 0;
  int rate = 0;
  size_t at = 12;
  while (data.size() - at >= 8) {
    const std::uint8_t* chunk = data.data() + at;
    const std::uint32_t size = Le32(chunk + 4);
    const size_t body = at + 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      // One plain format chunk: PCM, 16 bits, frames of exactly the channels' samples.
      if (channels != 0 || size < 16 || size > data.size() - body) return false;
      const std::uint8_t* f = data.data() + body;
      channels = Le16(f + 2);
      const std::uint32_t samplesPerSecond = Le32(f + 4);
      if (Le16(f) != kPcm || Le16(f + 14) != 16 || channels == 0 || channels > 8 || Le16(f + 12) != channels * 2 ||
          samplesPerSecond == 0 || samplesPerSecond > 384000)
        return false;
      rate = static_cast<int>(samplesPerSecond);
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      const size_t frameBytes = static_cast<size_t>(channels) * 2;
      // Only the whole data chunk of whole frames, after the format, with nothing odd about it.
      if (channels == 0 || size == 0 || size > data.size() - body || size % frameBytes != 0) return false;
      const size_t frames = size / frameBytes;
      if (frames > INT_MAX) return false;
      const std::uint8_t* in = data.data() + body;
      const size_t count = frames * static_cast<size_t>(channels);
      // Within a recycled clip's storage when it has room, else grown to a power of two, so that
      // the next sound recycled into it seldom has to grow it again.
      if (clip.samples.capacity() < count) clip.samples.reserve(std::bit_ceil(count));
      clip.samples.resize(count);
      for (size_t i = 0; i < count; ++i) {
        const auto s = static_cast<std::int16_t>(Le16(in + i * 2));
        clip.samples[i] = static_cast<float>(s) * (1.0f / 32768.0f);  // libsndfile's scale
      }
      clip.channels = channels;
      clip.frequency = rate;
      clip.lengthSamples = static_cast<int>(frames);
      return true;
    } else if (std::memcmp(chunk, "LIST", 4) != 0 && std::memcmp(chunk, "fact", 4) != 0) {
      return false;  // anything else is left to the decoder
    }
    if (size > data.size() - body) return false;
    at = body + size + (size & 1);  // chunks are padded to an even length
  }
  return false;
}

}  // namespace engine
