/*
 * Decodes a 16-bit PCM WAV by walking its RIFF chunks: the format chunk sets channels and rate,
 * and the data chunk, which must come later, is converted to floats and ends the walk. The clip is
 * written after the last check has passed, so a refusal leaves it as it was.
 */
#include "platform/audio/plain_wav_reader.h"

#include <bit>
#include <cstring>
#include <string_view>

#include "platform/audio/audio_clip.h"

namespace engine {
namespace {

std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
bool Is(const std::uint8_t* p, std::string_view id) { return std::memcmp(p, id.data(), 4) == 0; }

constexpr int kMaxChannels = 8;

}  // namespace

bool ReadPlainWav(std::span<const std::uint8_t> data, AudioClip& clip) {
  const std::uint8_t* d = data.data();
  const size_t size = data.size();
  // The RIFF size must match the data exactly, so a cut file or one with trailing bytes is
  // refused.
  if (size < 12 || !Is(d, "RIFF") || !Is(d + 8, "WAVE") || U32(d + 4) != size - 8) return false;
  int channels = 0;
  std::uint32_t rate = 0;
  size_t at = 12;
  while (at + 8 <= size) {
    const std::uint8_t* chunk = d + at;
    const size_t length = U32(chunk + 4);
    const size_t body = at + 8;
    if (length > size - body) return false;
    if (Is(chunk, "fmt ")) {
      // Integer PCM of 16 bits, nothing more: other kinds are libsndfile's.
      if (channels != 0 || (length != 16 && !(length == 18 && U16(d + body + 16) == 0))) return false;
      const std::uint8_t* f = d + body;
      channels = U16(f + 2);
      rate = U32(f + 4);
      // The rate limit also keeps the byte-rate product within 32 bits: at most 1,000,000 * 8 * 2
      // = 16,000,000.
      if (U16(f) != 1 || channels < 1 || channels > kMaxChannels || rate == 0 || rate > 1'000'000 ||
          U16(f + 14) != 16 || U16(f + 12) != channels * 2 || U32(f + 8) != rate * static_cast<std::uint32_t>(channels) * 2)
        return false;
    } else if (Is(chunk, "data")) {
      const size_t frameBytes = static_cast<size_t>(channels) * 2;
      // Zero channels means no format chunk came first; testing it first also avoids a modulo by
      // zero.
      if (channels == 0 || length == 0 || length % frameBytes != 0) return false;
      const size_t count = length / 2;
      clip.channels = channels;
      clip.frequency = static_cast<int>(rate);
      clip.lengthSamples = static_cast<int>(length / frameBytes);
      clip.encoded.reset();
      // Within a recycled clip's storage when it has room; else as a power of two, as for others.
      if (clip.samples.capacity() < count) clip.samples.reserve(std::bit_ceil(count));
      clip.samples.resize(count);
      const std::uint8_t* s = d + body;
      // Sample bytes 00 40 give 16384, stored as 0.5; 00 80 give -32768, stored as -1.
      for (size_t i = 0; i < count; ++i)
        clip.samples[i] = static_cast<float>(static_cast<std::int16_t>(U16(s + 2 * i))) * (1.0f / 32768.0f);
      return true;
    } else if (!Is(chunk, "LIST") && !Is(chunk, "JUNK")) {
      return false;
    }
    // Chunks start on even offsets, so a length of 5 advances by 6.
    at = body + length + (length & 1);
  }
  return false;
}

}  // namespace engine
