/*
 * Appends a 44-byte header and then the samples, each number low byte first whatever the byte
 * order of the host.
 */
#pragma once
// A 16-bit PCM WAV file in memory, written byte by byte so tests need no encoder.
#include <cstdint>
#include <vector>

namespace test {

// Samples are interleaved, so for stereo their count should be even.
inline std::vector<std::uint8_t> MakeWav(int channels, int frequency,
                                         const std::vector<std::int16_t>& samples) {
  std::vector<std::uint8_t> out;
  auto put = [&](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(t[i]));
  };
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  tag("RIFF");
  // Everything after the first 8 bytes: 36 of header plus the data, 42 for three samples.
  put(36 + dataBytes, 4);
  tag("WAVE");
  tag("fmt ");
  put(16, 4);
  put(1, 2);  // PCM
  put(static_cast<std::uint32_t>(channels), 2);
  put(static_cast<std::uint32_t>(frequency), 4);
  put(static_cast<std::uint32_t>(frequency * channels * 2), 4);
  put(static_cast<std::uint32_t>(channels * 2), 2);
  put(16, 2);
  tag("data");
  put(dataBytes, 4);
  // The cast keeps the bit pattern: -54 is 0xFFCA, stored as CA FF.
  for (std::int16_t s : samples) put(static_cast<std::uint16_t>(s), 2);
  return out;
}

}  // namespace test
