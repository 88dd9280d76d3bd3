#include "platform/render/png_plain_decoder.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/render/png_filter.h"

namespace engine {
namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::uint32_t kMaxSide = 16384;  // as the general decoder's limit

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

struct DecompressorDeleter {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

libdeflate_decompressor* Decompressor() {
  thread_local std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> d(libdeflate_alloc_decompressor());
  return d.get();
}

// Undoes one row's filter in place; `above` is the previous row, already undone (zeros for the first).
bool Unfilter(std::uint8_t filter, std::uint8_t* __restrict row, const std::uint8_t* __restrict above, size_t bytes,
              int bpp) {
  switch (static_cast<PngFilter>(filter)) {
    case PngFilter::None:
      return true;
    case PngFilter::Sub:
      for (size_t i = bpp; i < bytes; ++i) row[i] = static_cast<std::uint8_t>(row[i] + row[i - bpp]);
      return true;
    case PngFilter::Up:
      for (size_t i = 0; i < bytes; ++i) row[i] = static_cast<std::uint8_t>(row[i] + above[i]);
      return true;
    case PngFilter::Average:
      for (int i = 0; i < bpp; ++i) row[i] = static_cast<std::uint8_t>(row[i] + (above[i] >> 1));
      for (size_t i = bpp; i < bytes; ++i) row[i] = static_cast<std::uint8_t>(row[i] + ((row[i - bpp] + above[i]) >> 1));
      return true;
    case PngFilter::Paeth:
      for (int i = 0; i < bpp; ++i) row[i] = static_cast<std::uint8_t>(row[i] + above[i]);
      for (size_t i = bpp; i < bytes; ++i)
        row[i] = static_cast<std::uint8_t>(row[i] + PaethPredictor(row[i - bpp], above[i], above[i - bpp]));
      return true;
  }
  return false;
}

// A per-thread buffer that only grows and is never value-initialised.
struct Scratch {
  std::unique_ptr<std::uint8_t[]> data;
  size_t size = 0;
  void Reserve(size_t bytes) {
    if (bytes <= size) return;
    data = std::make_unique_for_overwrite<std::uint8_t[]>(bytes);
    size = bytes;
  }
};

// The chunks of a plain PNG, checked (signature, checksums, order, format) without inflating:
// its size and format, and the compressed stream, in place while it is in one chunk or else joined
// into `joined` (when given).
struct PlainLayout {
  std::uint32_t width = 0, height = 0;
  int channels = 0;
  std::span<const std::uint8_t> idat;
};

bool ReadPlainChunks(std::span<const std::uint8_t> png, PlainLayout& out, std::vector<std::uint8_t>* joined) {
  if (png.size() < 8 + 25 + 12 || std::memcmp(png.data(), kSignature, 8) != 0) return false;
  if (joined) joined->clear();
  bool idatSeen = false, idatEnded = false, ended = false, split = false;
  size_t at = 8;
  for (int index = 0; !ended; ++index) {
    if (png.size() - at < 12) return false;
    const std::uint32_t length = BigEndian32(png.data() + at);
    if (length > png.size() - at - 12) return false;
    const std::uint8_t* type = png.data() + at + 4;
    const std::uint8_t* data = type + 4;
    if (libdeflate_crc32(0, type, length + 4) != BigEndian32(data + length)) return false;
    const std::string_view name(reinterpret_cast<const char*>(type), 4);
    if (index == 0) {
      if (name != "IHDR" || length != 13) return false;
      out.width = BigEndian32(data);
      out.height = BigEndian32(data + 4);
      const std::uint8_t depth = data[8], colour = data[9];
      if (out.width == 0 || out.height == 0 || out.width > kMaxSide || out.height > kMaxSide || depth != 8) return false;
      if (colour != 2 && colour != 6) return false;
      if (data[10] != 0 || data[11] != 0 || data[12] != 0) return false;  // deflate, filters 0, no interlace
      out.channels = colour == 6 ? 4 : 3;
    } else if (name == "IDAT") {
      if (idatEnded) return false;
      if (!idatSeen) {
        out.idat = {data, length};
      } else {
        if (joined && !split) joined->assign(out.idat.begin(), out.idat.end());
        if (joined) joined->insert(joined->end(), data, data + length);
        split = true;
      }
      idatSeen = true;
    } else if (name == "IEND") {
      if (length != 0) return false;
      ended = true;
    } else {
      return false;  // any other chunk: the general decoder knows what it means
    }
    if (idatSeen && name != "IDAT") idatEnded = true;
    at += 12 + static_cast<size_t>(length);
  }
  if (!idatSeen || at != png.size()) return false;
  if (split && joined) out.idat = *joined;
  return true;
}

}  // namespace

std::optional<PngSize> PlainPngSize(std::span<const std::uint8_t> png) {
  PlainLayout layout;
  if (!ReadPlainChunks(png, layout, nullptr)) return std::nullopt;
  return PngSize{static_cast<int>(layout.width), static_cast<int>(layout.height)};
}

std::optional<Texture> DecodePlainPng(std::span<const std::uint8_t> png) {
  // Scratch kept per thread: pictures of a scene come one after another at similar sizes.
  thread_local std::vector<std::uint8_t> joined;
  PlainLayout layout;
  if (!ReadPlainChunks(png, layout, &joined)) return std::nullopt;
  const std::uint32_t width = layout.width, height = layout.height;
  const int channels = layout.channels;
  const std::span<const std::uint8_t> idat = layout.idat;

  const size_t rowBytes = static_cast<size_t>(width) * channels;
  const size_t rawBytes = (rowBytes + 1) * height;
  // Every byte of the scratch is written before it is read: the inflater fills the raw rows, and each row of
  // the picture is appended whole, so neither buffer is zeroed first.
  thread_local Scratch raw, rgbRow;
  raw.Reserve(rawBytes);
  size_t consumed = 0;
  if (libdeflate_zlib_decompress_ex(Decompressor(), idat.data(), idat.size(), raw.data.get(), rawBytes, &consumed,
                                    nullptr) != LIBDEFLATE_SUCCESS ||
      consumed != idat.size())
    return std::nullopt;

  Texture texture;
  texture.width = static_cast<int>(width);
  texture.height = static_cast<int>(height);
  texture.rgba.reserve(static_cast<size_t>(width) * height * 4);
  if (channels == 3) rgbRow.Reserve(static_cast<size_t>(width) * 4);
  static const std::vector<std::uint8_t> zeros(kMaxSide * 4, 0);
  const std::uint8_t* above = zeros.data();
  for (std::uint32_t y = 0; y < height; ++y) {
    std::uint8_t* line = raw.data.get() + y * (rowBytes + 1);
    std::uint8_t* row = line + 1;
    if (!Unfilter(line[0], row, above, rowBytes, channels)) return std::nullopt;
    if (channels == 4) {
      texture.rgba.insert(texture.rgba.end(), row, row + rowBytes);
    } else {
      std::uint8_t* out = rgbRow.data.get();
      for (std::uint32_t x = 0; x < width; ++x) {
        out[x * 4] = row[x * 3];
        out[x * 4 + 1] = row[x * 3 + 1];
        out[x * 4 + 2] = row[x * 3 + 2];
        out[x * 4 + 3] = 255;
      }
      texture.rgba.insert(texture.rgba.end(), out, out + static_cast<size_t>(width) * 4);
    }
    above = row;
  }
  return texture;
}

}  // namespace engine
