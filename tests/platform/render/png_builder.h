/*
 * Assembles a whole PNG in memory from header values, optional extra chunks and packed pixel rows.
 * Calls to Chunk queue the extras; Build then emits the signature, IHDR, those extras, a single
 * IDAT and IEND, sending each chunk through Append for its length and checksum. Build is const, so
 * one builder can make several files from different rows. Header values and extras go into the
 * file as given, so a caller must pass a valid combination to get a valid PNG.
 */
#pragma once
// Builds PNG files of any colour type for tests, independently of the code under test: scanlines
// with filter "none", zlib with stored (uncompressed) blocks, bitwise CRC-32 and Adler-32.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace test {

class PngBuilder {
 public:
  PngBuilder(int width, int height, int bitDepth, int colourType)
      : width_(width), height_(height), bitDepth_(bitDepth), colourType_(colourType) {}

  // Chunks placed between IHDR and IDAT, in call order (PLTE, tRNS...).
  PngBuilder& Chunk(std::string_view type, std::vector<std::uint8_t> data) {
    extra_.push_back({std::string(type), std::move(data)});
    return *this;
  }

  // `rows` holds each packed scanline without its filter byte, one after another.
  std::vector<std::uint8_t> Build(const std::vector<std::uint8_t>& rows) const {
    // Each row ends on a byte boundary, so the bit count is rounded up: 3 pixels of 2-bit palette
    // are 6 bits, and (6 + 7) / 8 = 1 byte. `rows` must hold at least height_ times this many
    // bytes for the copies below to stay inside it.
    const size_t rowBytes = (static_cast<size_t>(width_) * Channels() * bitDepth_ + 7) / 8;
    std::vector<std::uint8_t> raw;
    for (int y = 0; y < height_; ++y) {
      raw.push_back(0);
      raw.insert(raw.end(), rows.begin() + y * rowBytes, rows.begin() + (y + 1) * rowBytes);
    }
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> ihdr;
    Put32(ihdr, width_);
    Put32(ihdr, height_);
    ihdr.insert(ihdr.end(),
                {static_cast<std::uint8_t>(bitDepth_), static_cast<std::uint8_t>(colourType_), 0, 0, 0});
    Append(png, "IHDR", ihdr);
    for (const auto& c : extra_) Append(png, c.type, c.data);
    Append(png, "IDAT", StoredZlib(raw));
    Append(png, "IEND", {});
    return png;
  }

 private:
  struct Extra {
    std::string type;
    std::vector<std::uint8_t> data;
  };

  int Channels() const {
    switch (colourType_) {
      case 0:
        return 1;
      case 2:
        return 3;
      case 3:
        return 1;
      case 4:
        return 2;
      default:
        return 4;
    }
  }

  static void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.insert(out.end(), {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                           static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
  }

  static std::uint32_t Crc32(const std::vector<std::uint8_t>& bytes) {
    std::uint32_t crc = 0xffffffffu;
    for (std::uint8_t b : bytes) {
      crc ^= b;
      // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
      // mixed in without a branch.
      for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
  }

  static void Append(std::vector<std::uint8_t>& png, std::string_view type,
                     const std::vector<std::uint8_t>& data) {
    Put32(png, static_cast<std::uint32_t>(data.size()));
    // The checksum covers the type and the data but not the length, so these two are joined first.
    std::vector<std::uint8_t> body(type.begin(), type.end());
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    Put32(png, Crc32(body));
  }

  static std::vector<std::uint8_t> StoredZlib(const std::vector<std::uint8_t>& raw) {
    std::vector<std::uint8_t> z = {0x78, 0x01};
    size_t pos = 0;
    // The body runs at least once, so empty input still gets the final block that a deflate stream
    // must end with.
    do {
      // A stored block has a 16-bit length, so 70000 bytes become blocks of 65535 and 4465.
      size_t n = std::min<size_t>(65535, raw.size() - pos);
      bool last = pos + n == raw.size();
      z.insert(z.end(), {static_cast<std::uint8_t>(last), static_cast<std::uint8_t>(n),
                         static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(~n),
                         static_cast<std::uint8_t>(~n >> 8)});
      z.insert(z.end(), raw.begin() + pos, raw.begin() + pos + n);
      pos += n;
    } while (pos < raw.size());
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : raw) {
      a = (a + byte) % 65521;
      b = (b + a) % 65521;
    }
    Put32(z, (b << 16) | a);
    return z;
  }

  int width_, height_, bitDepth_, colourType_;
  std::vector<Extra> extra_;
};

}  // namespace test
