#pragma once
// PNG's scanline filters, applied straight to RGBA rows: each row of the output is the filter's byte
// and the row's bytes minus their prediction, with the alpha byte dropped when writing RGB (the
// repack costs no pass of its own). The previous row is read from the source too, so any range of
// rows can be filtered on its own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace engine {

enum class PngFilter : std::uint8_t { None = 0, Sub = 1, Up = 2, Average = 3, Paeth = 4 };

// The Paeth filter's prediction from the left, above and above-left bytes (the writer's and the
// reader's).
inline int PaethPredictor(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

struct PngRows {
  const std::uint8_t* rgba = nullptr;  // the whole picture, rows top to bottom
  int width = 0;
  int channels = 3;  // 3 writes RGB, 4 RGBA
  size_t RowBytes() const { return static_cast<size_t>(width) * channels + 1; }
  const std::uint8_t* Row(int y) const { return rgba + static_cast<size_t>(y) * width * 4; }
};

// Filters rows [first, last) into `out` (RowBytes() each). Returns the AND of the rows' alpha bytes
// (255 when they are all opaque).
std::uint8_t FilterPngRows(const PngRows& rows, int first, int last, PngFilter filter, std::uint8_t* out);

// The filter that predicts a few sample rows of [first, last) best (the smallest sum of absolute
// residuals, the usual measure). `scratch` holds RowBytes() bytes.
PngFilter ChoosePngFilter(const PngRows& rows, int first, int last, std::uint8_t* scratch);

}  // namespace engine
