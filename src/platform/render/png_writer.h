#pragma once
// Our PNG encoder for captures. A rendered frame must be saved without stalling the app, which
// libpng's defaults (adaptive filters, zlib level 6) cannot do: we use one filter for every row and
// libdeflate's fastest level. An opaque texture is written as RGB, which decodes to the same pixels.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

struct Texture;

// Returns the PNG bytes, or nothing when the texture is empty, its buffer does not match its size,
// or it is too large for a PNG we would write (more than 16384 pixels on a side).
std::vector<std::uint8_t> EncodePng(const Texture& texture);

// Writes through a temporary file in the same folder and a rename, so a failed write leaves the
// previous file as it was. On failure returns false and, if given, sets `error` naming the file.
bool WritePngFile(const Texture& texture, const std::filesystem::path& file, std::string* error = nullptr);

}  // namespace engine
