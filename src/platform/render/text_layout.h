#pragma once
// Places styled characters in a text rect: line breaks at "\n", wrapping at spaces and CJK
// boundaries (with the usual Japanese rules: no break before closing punctuation or small kana,
// none after an opening bracket), a word wider than the rect broken between characters, then
// horizontal and vertical alignment. Pure layout: the glyph metrics come from outside.
#include <glm/glm.hpp>
#include <vector>

#include "platform/render/frame_description.h"
#include "platform/render/rich_text.h"

namespace engine {

struct LineMetrics {
  float ascender = 0;   // above the baseline, positive
  float descender = 0;  // below the baseline, negative
  float height = 0;     // baseline to baseline
};

class GlyphMetricsSource {
 public:
  virtual ~GlyphMetricsSource() = default;
  virtual float Advance(char32_t code, bool bold, int sizePixels) = 0;
  virtual LineMetrics Line(bool bold, int sizePixels) = 0;
};

struct TextBox {
  glm::vec2 size{0.0f};  // a width <= 0 never wraps
  TextAlign align = TextAlign::Left;
  TextVerticalAlign verticalAlign = TextVerticalAlign::Top;
  bool wrap = true;
  float lineSpacing = 1.0f;
  int baseSizePixels = 32;  // the height of an empty line
};

struct PlacedGlyph {
  char32_t code = 0;
  bool bold = false;
  int sizePixels = 0;
  glm::vec4 color{1.0f};
  glm::vec2 pen{0.0f};  // origin on the baseline, pixels from the rect's top-left
};

struct TextLayout {
  std::vector<PlacedGlyph> glyphs;  // visible characters only (no spaces or breaks)
  glm::vec2 extent{0.0f};           // widest line (trailing spaces excluded) and total height
  int lineCount = 0;
};

// Rich-text sizes become whole pixels in 1..kMaxTextPixels.
inline constexpr int kMaxTextPixels = 256;
int TextPixelSize(float size);

TextLayout LayoutText(const std::vector<StyledChar>& text, const TextBox& box, GlyphMetricsSource& metrics);

}  // namespace engine
