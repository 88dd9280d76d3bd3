#pragma once
// The common PNG decoded in one pass over libdeflate: 8-bit RGB or RGBA, not interlaced, with
// nothing but IHDR, IDAT and IEND chunks (what our content and our own writer produce). Anything
// else, and anything malformed, gives nothing: the general decoder then decodes it or says why not.
#include <cstdint>
#include <optional>
#include <span>

#include "platform/render/texture.h"

namespace engine {

std::optional<Texture> DecodePlainPng(std::span<const std::uint8_t> png);

struct PngSize {
  int width = 0;
  int height = 0;
};

// The size of a PNG that DecodePlainPng takes, told from its chunks without inflating them (every
// checksum checked): nothing for any other. Its pixels may still not decode, if the compressed
// stream inside its good checksums is damaged.
std::optional<PngSize> PlainPngSize(std::span<const std::uint8_t> png);

}  // namespace engine
