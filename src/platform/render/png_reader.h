#pragma once
// PNG decoding for pictures and for checking our own captures: any colour type and bit depth comes
// out as RGBA8 (palette and grey expanded, tRNS applied, 16-bit reduced).
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/render/texture.h"

namespace engine {

// Returns nothing for data that is not a whole, valid PNG; `error`, if given, gets the decoder's
// reason (the caller adds the file name).
std::optional<Texture> DecodePng(std::span<const std::uint8_t> png, std::string* error = nullptr);

}  // namespace engine
