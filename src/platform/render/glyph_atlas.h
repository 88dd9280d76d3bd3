#pragma once
// Rasterised glyphs packed into single-channel atlas pages, kept across frames. The pages live in
// main memory with a dirty row range; the UI pass uploads what changed before drawing.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/render/font_library.h"
#include "platform/render/text_layout.h"

namespace engine {

struct AtlasGlyph {
  int page = -1;  // -1: nothing to draw (a space, or a glyph too large for a page)
  int x = 0, y = 0, width = 0, height = 0;
  int left = 0, top = 0;
  float advance = 0;
};

class GlyphAtlas final : public GlyphMetricsSource {
 public:
  static constexpr int kPageSize = 1024;
  static constexpr int kMaxPages = 8;  // beyond this the atlas starts over at the next frame

  struct Page {
    std::vector<std::uint8_t> pixels;  // kPageSize * kPageSize coverage
    int dirtyBegin = 0;                // rows [dirtyBegin, dirtyEnd) changed since the last upload
    int dirtyEnd = 0;
  };

  explicit GlyphAtlas(FontLibrary& fonts) : fonts_(fonts) {}

  // Call before laying out a frame: glyphs placed during a frame stay valid until its end.
  void BeginFrame();

  const AtlasGlyph& Glyph(char32_t code, bool bold, int sizePixels);
  float Advance(char32_t code, bool bold, int sizePixels) override;
  LineMetrics Line(bool bold, int sizePixels) override;

  std::vector<Page>& Pages() { return pages_; }
  // Changes whenever the pages were dropped, so uploaded copies must be rebuilt.
  std::uint64_t Generation() const { return generation_; }
  size_t GlyphCount() const { return glyphs_.size(); }

 private:
  bool Place(int width, int height, int* page, int* x, int* y);

  FontLibrary& fonts_;
  std::unordered_map<std::uint64_t, AtlasGlyph> glyphs_;
  std::unordered_map<std::uint32_t, LineMetrics> lines_;
  std::vector<Page> pages_;
  int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;  // packing position on the last page
  std::uint64_t generation_ = 0;
};

}  // namespace engine
