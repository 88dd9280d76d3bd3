#include "platform/render/png_writer.h"

#include <fmt/format.h>
#include <libdeflate.h>

#include <cstring>
#include <memory>

#include "platform/render/texture.h"
#include "platform/storage/atomic_file.h"

namespace engine {
namespace {

constexpr int kMaxSide = 16384;  // keeps the single IDAT chunk well under its 2^31 - 1 limit

// libdeflate's fastest level; level 2 costs twice the time for about 5% less.
constexpr int kCompressionLevel = 1;

// "Up" for every row: on rendered frames (gradients, flat areas, camera noise) it gave the smallest
// files of the five filters at this level, and it vectorises. Paeth was no smaller and far slower;
// "none" only wins on images whose rows repeat exactly. Figures in bench/png_bench.cpp.
constexpr std::uint8_t kFilterUp = 2;

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

void PutU32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

// A chunk's CRC covers its type and data, which sit together starting 4 bytes into the chunk.
void SealChunk(std::uint8_t* chunk, std::uint32_t dataLength) {
  std::uint32_t crc = libdeflate_crc32(0, chunk + 4, dataLength + 4);
  PutU32(chunk + 8 + dataLength, crc);
}

struct CompressorDeleter {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

libdeflate_compressor* Compressor() {
  thread_local std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
      libdeflate_alloc_compressor(kCompressionLevel));
  return compressor.get();
}

bool IsOpaque(const Texture& texture) {
  const std::uint8_t* p = texture.rgba.data();
  const size_t n = texture.rgba.size();
  std::uint8_t all = 0xff;
  for (size_t i = 3; i < n; i += 4) all &= p[i];
  return all == 0xff;
}

// The scanlines as PNG stores them: a filter byte, then the row minus the row above (zeros above
// the first). `channels` 3 drops the alpha of the RGBA source.
void FilterRows(const Texture& texture, int channels, std::uint8_t* __restrict out) {
  const size_t width = static_cast<size_t>(texture.width);
  const size_t srcStride = width * 4;
  const size_t rowBytes = width * channels;
  auto packed = std::make_unique_for_overwrite<std::uint8_t[]>(rowBytes * 2);
  std::uint8_t* __restrict row = packed.get();
  std::uint8_t* __restrict above = packed.get() + rowBytes;
  std::memset(above, 0, rowBytes);
  for (int y = 0; y < texture.height; ++y) {
    const std::uint8_t* __restrict src = texture.rgba.data() + y * srcStride;
    if (channels == 4) {
      std::memcpy(row, src, rowBytes);
    } else {
      for (size_t x = 0; x < width; ++x) {
        row[x * 3 + 0] = src[x * 4 + 0];
        row[x * 3 + 1] = src[x * 4 + 1];
        row[x * 3 + 2] = src[x * 4 + 2];
      }
    }
    *out++ = kFilterUp;
    for (size_t i = 0; i < rowBytes; ++i) out[i] = static_cast<std::uint8_t>(row[i] - above[i]);
    out += rowBytes;
    std::swap(row, above);
  }
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const Texture& texture) {
  const int w = texture.width;
  const int h = texture.height;
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return {};
  if (texture.rgba.size() != static_cast<size_t>(w) * h * 4) return {};

  const int channels = IsOpaque(texture) ? 3 : 4;
  const size_t filteredSize = (static_cast<size_t>(w) * channels + 1) * h;
  auto filtered = std::make_unique_for_overwrite<std::uint8_t[]>(filteredSize);
  FilterRows(texture, channels, filtered.get());

  libdeflate_compressor* compressor = Compressor();
  if (!compressor) return {};
  const size_t bound = libdeflate_zlib_compress_bound(compressor, filteredSize);
  auto zlib = std::make_unique_for_overwrite<std::uint8_t[]>(bound);
  const size_t zlibSize =
      libdeflate_zlib_compress(compressor, filtered.get(), filteredSize, zlib.get(), bound);
  if (zlibSize == 0) return {};
  filtered.reset();

  constexpr size_t kIhdrChunk = 4 + 4 + 13 + 4;
  constexpr size_t kIendChunk = 4 + 4 + 4;
  std::vector<std::uint8_t> png(sizeof kSignature + kIhdrChunk + 12 + zlibSize + kIendChunk);
  std::uint8_t* p = png.data();
  std::memcpy(p, kSignature, sizeof kSignature);
  p += sizeof kSignature;

  PutU32(p, 13);
  std::memcpy(p + 4, "IHDR", 4);
  PutU32(p + 8, static_cast<std::uint32_t>(w));
  PutU32(p + 12, static_cast<std::uint32_t>(h));
  p[16] = 8;                      // bit depth
  p[17] = channels == 4 ? 6 : 2;  // colour type: RGBA or RGB
  p[18] = p[19] = p[20] = 0;      // deflate, filter method 0, no interlace
  SealChunk(p, 13);
  p += kIhdrChunk;

  PutU32(p, static_cast<std::uint32_t>(zlibSize));
  std::memcpy(p + 4, "IDAT", 4);
  std::memcpy(p + 8, zlib.get(), zlibSize);
  SealChunk(p, static_cast<std::uint32_t>(zlibSize));
  p += 12 + zlibSize;

  PutU32(p, 0);
  std::memcpy(p + 4, "IEND", 4);
  SealChunk(p, 0);
  return png;
}

bool WritePngFile(const Texture& texture, const std::filesystem::path& file, std::string* error) {
  std::vector<std::uint8_t> png = EncodePng(texture);
  if (png.empty()) {
    if (error) {
      *error = fmt::format("cannot write '{}': texture {}x{} with {} bytes of pixels cannot be encoded",
                           file.string(), texture.width, texture.height, texture.rgba.size());
    }
    return false;
  }
  return WriteFileAtomically(file, png, error);
}

}  // namespace engine
