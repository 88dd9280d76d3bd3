/*
 * Rasterises glyphs on first use and packs them into square coverage pages in memory. Glyph looks
 * in the cache, has Place find room on the last page's current shelf, copies the pixels and widens
 * the page's range of changed rows. BeginFrame is where a full atlas is emptied, so positions
 * handed out during a frame hold until the next one begins.
 */
#include "platform/render/glyph_atlas.h"

#include <algorithm>

#include "platform/log/log.h"

namespace engine {
namespace {

constexpr int kPadding = 1;  // keeps bilinear sampling from bleeding into the neighbour

// Size, weight and code point in separate bits: a bold U+0041 at 20 px gives 0x2900000041, the
// upper half being 20 * 2 + 1 = 41.
std::uint64_t Key(char32_t code, bool bold, int sizePixels) {
  return (static_cast<std::uint64_t>(sizePixels) << 33) | (static_cast<std::uint64_t>(bold) << 32) | code;
}

}  // namespace

void GlyphAtlas::BeginFrame() {
  if (static_cast<int>(pages_.size()) < kMaxPages) return;
  Log::Debug("glyph atlas full ({} glyphs on {} pages): starting over", glyphs_.size(), pages_.size());
  glyphs_.clear();
  pages_.clear();
  // Line metrics stay, as they do not depend on the pages. The new generation marks earlier glyph
  // positions as void.
  shelfX_ = shelfY_ = shelfHeight_ = 0;
  ++generation_;
}

bool GlyphAtlas::Place(int width, int height, int* page, int* x, int* y) {
  if (width + kPadding > kPageSize || height + kPadding > kPageSize) return false;
  // A full shelf is closed and the next starts below its tallest glyph, padding included.
  if (!pages_.empty() && shelfX_ + width + kPadding > kPageSize) {
    shelfY_ += shelfHeight_;
    shelfX_ = 0;
    shelfHeight_ = 0;
  }
  if (pages_.empty() || shelfY_ + height + kPadding > kPageSize) {
    pages_.push_back({std::vector<std::uint8_t>(static_cast<size_t>(kPageSize) * kPageSize, 0), 0, 0});
    shelfX_ = shelfY_ = shelfHeight_ = 0;
  }
  *page = static_cast<int>(pages_.size()) - 1;
  *x = shelfX_;
  *y = shelfY_;
  shelfX_ += width + kPadding;
  shelfHeight_ = std::max(shelfHeight_, height + kPadding);
  return true;
}

const AtlasGlyph& GlyphAtlas::Glyph(char32_t code, bool bold, int sizePixels) {
  auto [it, added] = glyphs_.try_emplace(Key(code, bold, sizePixels));
  if (!added) return it->second;
  AtlasGlyph& g = it->second;
  GlyphBitmap bm = fonts_.Rasterize(code, bold, sizePixels);
  g.advance = bm.advance;
  g.left = bm.left;
  g.top = bm.top;
  // A glyph without pixels, such as a space, keeps its advance but takes no room.
  if (bm.width == 0 || bm.height == 0) return g;
  if (!Place(bm.width, bm.height, &g.page, &g.x, &g.y)) {
    Log::Warning("glyph U+{:04X} at {} px is larger than a glyph atlas page; not drawn",
                 static_cast<std::uint32_t>(code), sizePixels);
    return g;
  }
  g.width = bm.width;
  g.height = bm.height;
  Page& page = pages_[g.page];
  for (int row = 0; row < bm.height; ++row) {
    std::copy_n(bm.coverage.begin() + static_cast<std::ptrdiff_t>(row) * bm.width, bm.width,
                page.pixels.begin() + static_cast<std::ptrdiff_t>(g.y + row) * kPageSize + g.x);
  }
  // Equal ends mean no changed rows. With rows 10 to 30 changed, a glyph 12 high at row 5 makes it
  // 5 to 30.
  if (page.dirtyBegin == page.dirtyEnd) {
    page.dirtyBegin = g.y;
    page.dirtyEnd = g.y + g.height;
  } else {
    page.dirtyBegin = std::min(page.dirtyBegin, g.y);
    page.dirtyEnd = std::max(page.dirtyEnd, g.y + g.height);
  }
  return g;
}

float GlyphAtlas::Advance(char32_t code, bool bold, int sizePixels) {
  return Glyph(code, bold, sizePixels).advance;
}

LineMetrics GlyphAtlas::Line(bool bold, int sizePixels) {
  auto key = static_cast<std::uint32_t>(sizePixels) << 1 | static_cast<std::uint32_t>(bold);
  auto [it, added] = lines_.try_emplace(key);
  if (added) it->second = fonts_.Line(bold, sizePixels);
  return it->second;
}

}  // namespace engine
