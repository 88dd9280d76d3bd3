#pragma once
// Our PNG encoder for captures. A rendered frame must be saved within a frame, which libpng's
// defaults (adaptive filters, zlib level 6, one thread) are far from: the rows are cut into stripes
// that are filtered and compressed on all cores at once (libdeflate's fastest level, one filter per
// stripe chosen on sample rows, the RGBA -> RGB repack done by the filter) and joined into one zlib
// stream: each stripe's raw deflate stream loses its final flag and ends with an empty stored block,
// so the next begins on a byte boundary; the Adler-32 sums are combined. An opaque texture is written
// as RGB, which decodes to the same pixels.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct Texture;

// Keeps its buffers from one picture to the next, so a photo touches no fresh memory: a stripe's
// worth of filtering and compressing room for each thread of a run (some 0.6 MB a thread, its
// compressor included) and the compressed stripes, until Release. One Encode at a time per encoder.
class PngEncoder {
 public:
  PngEncoder();
  ~PngEncoder();
  PngEncoder(const PngEncoder&) = delete;
  PngEncoder& operator=(const PngEncoder&) = delete;

  // The PNG bytes, valid until the next call; empty as EncodePng says.
  std::span<const std::uint8_t> Encode(const Texture& texture);

  // The number of stripes the last picture was cut into (1 when it was too small to split).
  int StripesUsed() const;
  // Frees the buffers kept for the next picture (and the last one's bytes): for pictures written
  // now and then.
  void Release();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Returns the PNG bytes, or nothing when the texture is empty, its buffer does not match its size,
// or it is too large for a PNG we would write (more than 16384 pixels on a side).
std::vector<std::uint8_t> EncodePng(const Texture& texture);

// Frees the buffers that EncodePng and WritePngFile keep for the next picture.
void ReleasePngBuffers();

// Writes through a temporary file in the same folder and a rename, so a failed write leaves the
// previous file as it was. On failure returns false and, if given, sets `error` naming the file.
bool WritePngFile(const Texture& texture, const std::filesystem::path& file, std::string* error = nullptr);

}  // namespace engine
