#pragma once
// The UI fonts through FreeType: a regular and a bold face of a font that covers Japanese (Noto
// Sans CJK JP from Debian's fonts-noto-cjk). Without a bold file the regular face is emboldened.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/text_layout.h"

namespace engine {

struct GlyphBitmap {
  int width = 0;
  int height = 0;
  int left = 0;  // pen to the bitmap's left edge
  int top = 0;   // baseline to the bitmap's top edge, upwards
  float advance = 0;
  std::vector<std::uint8_t> coverage;  // width * height, rows top to bottom
};

struct FontPaths {
  std::string regular;
  std::string bold;  // may be empty
};

// Looks in the usual font folders, then anywhere under /usr/share/fonts and
// /usr/local/share/fonts. An empty regular path and an error saying what to install otherwise.
FontPaths LocateCjkFonts(std::string* error);

class FontLibrary {
 public:
  // Null with an error naming the file when a face cannot be opened.
  static std::unique_ptr<FontLibrary> Open(const FontPaths& paths, std::string* error);
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  GlyphBitmap Rasterize(char32_t code, bool bold, int sizePixels);
  LineMetrics Line(bool bold, int sizePixels);

 private:
  struct Impl;
  explicit FontLibrary(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
