/*
 * Places styled characters in a box: newlines cut the text into paragraphs, these are broken into
 * lines, and each line is then measured and its glyphs positioned. Each character's advance is
 * fetched once and serves both the breaking and the placing, so the two agree. Coordinates start
 * at the box's top left, with y running down to the baseline.
 */
#include "platform/render/text_layout.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace engine {
namespace {

bool IsSpace(char32_t c) {
  // 0x3000 is the ideographic space, as wide as a CJK character.
  return c == U' ' || c == U'\t' || c == 0x3000;
}

bool IsCjk(char32_t c) {
  // The first range takes in kana as well as ideographs, and the second is Hangul syllables.
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

bool NoBreakBefore(char32_t c) {
  static constexpr std::u32string_view kClosing =
      U"、。，．,.!?！？)）]］}｝」』】〉》〕ー゛゜ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ・：；:;"
      U"…〜～％%";
  return kClosing.find(c) != std::u32string_view::npos;
}

bool NoBreakAfter(char32_t c) {
  static constexpr std::u32string_view kOpening = U"(（[［{｛「『【〈《〔";
  return kOpening.find(c) != std::u32string_view::npos;
}

bool BreakBetween(char32_t before, char32_t after) {
  // One CJK neighbour is enough, so a Latin word may be parted from the ideograph beside it; two
  // Latin letters give no opportunity here.
  return (IsCjk(before) || IsCjk(after)) && !NoBreakBefore(after) && !NoBreakAfter(before);
}

struct Item {
  // Points into the caller's text, which must stay unchanged while the lines are in use.
  const StyledChar* ch;
  float advance;
  int sizePixels;
};

using Line = std::vector<Item>;

// Leaves out trailing spaces, so that they don't shift centred or right-aligned lines.
float VisibleWidth(const Line& line) {
  size_t end = line.size();
  while (end > 0 && IsSpace(line[end - 1].ch->code)) --end;
  float w = 0;
  for (size_t i = 0; i < end; ++i) w += line[i].advance;
  return w;
}

float Width(const Line& line) {
  float w = 0;
  for (const auto& item : line) w += item.advance;
  return w;
}

// Greedy filling: spaces never push a line over; the first character that does breaks the line at
// the last opportunity, or just before itself when the line has none.
void BreakParagraph(const Line& paragraph, float maxWidth, std::vector<Line>& lines) {
  Line line;
  float width = 0;
  size_t lastBreak = 0;  // items before the last break opportunity; 0 = none
  for (const Item& item : paragraph) {
    char32_t code = item.ch->code;
    if (IsSpace(code)) {
      line.push_back(item);
      width += item.advance;
      // The break falls after the space, which stays at the end of the old line instead of
      // indenting the next.
      lastBreak = line.size();
      continue;
    }
    if (!line.empty() && !IsSpace(line.back().ch->code) && BreakBetween(line.back().ch->code, code)) {
      lastBreak = line.size();
    }
    // A maxWidth of 0 turns wrapping off. The last test keeps a character wider than the box from
    // leaving an empty line before it. With a maxWidth of 50 and advances of 10, "aaa bbb" reaches
    // 60 at the second b: lastBreak is 4, so "aaa " is finished and the first b moves down with a
    // width of 10.
    if (maxWidth > 0 && width + item.advance > maxWidth && VisibleWidth(line) > 0) {
      Line rest;
      if (lastBreak > 0) {
        rest.assign(line.begin() + static_cast<std::ptrdiff_t>(lastBreak), line.end());
        line.resize(lastBreak);
      }
      lines.push_back(std::move(line));
      line = std::move(rest);
      width = Width(line);
      // What moved down lay after the last opportunity, so it holds none itself.
      lastBreak = 0;
    }
    line.push_back(item);
    width += item.advance;
  }
  // Pushed even when empty, so a blank paragraph still takes up a line and empty text has a line
  // count of 1.
  lines.push_back(std::move(line));
}

}  // namespace

int TextPixelSize(float size) {
  // Written as a negation so that NaN also ends up as 1.
  if (!(size >= 1.0f)) return 1;
  return std::min(kMaxTextPixels, static_cast<int>(std::lround(size)));
}

TextLayout LayoutText(const std::vector<StyledChar>& text, const TextBox& box, GlyphMetricsSource& metrics) {
  std::vector<Line> lines;
  const float maxWidth = box.wrap ? box.size.x : 0.0f;
  Line paragraph;
  for (const StyledChar& ch : text) {
    if (ch.code == U'\n') {
      BreakParagraph(paragraph, maxWidth, lines);
      paragraph.clear();
      continue;
    }
    if (ch.code < 0x20 && ch.code != U'\t') continue;  // \r and other controls draw nothing
    int px = TextPixelSize(ch.style.size);
    paragraph.push_back({&ch, metrics.Advance(ch.code, ch.style.bold, px), px});
  }
  BreakParagraph(paragraph, maxWidth, lines);

  struct LineBox {
    float ascender, height, width;
  };
  std::vector<LineBox> boxes;
  float total = 0;
  for (const Line& line : lines) {
    LineMetrics m{};
    // A blank line has no characters to measure and takes its height from the box's base size.
    if (line.empty()) {
      m = metrics.Line(false, box.baseSizePixels);
    }
    for (const Item& item : line) {
      LineMetrics im = metrics.Line(item.ch->style.bold, item.sizePixels);
      m.ascender = std::max(m.ascender, im.ascender);
      // Descenders are negative below the baseline, so the smallest is the deepest.
      m.descender = std::min(m.descender, im.descender);
      m.height = std::max(m.height, im.height);
    }
    // Ascender 8, descender -2 and height 10 at spacing 1.5 give a height of 15 and an ascender of
    // 8 + (15 - 10) / 2 = 10.5.
    float height = m.height * box.lineSpacing;
    // Centre the glyph box in the line box so that a spacing other than 1 spreads evenly.
    float ascender = m.ascender + (height - (m.ascender - m.descender)) / 2;
    boxes.push_back({ascender, height, VisibleWidth(line)});
    total += height;
  }

  TextLayout layout;
  layout.lineCount = static_cast<int>(lines.size());
  float top = 0;
  // Text taller than the box gets a negative top: 30 in a box of 20 starts at -5 here, and at -10
  // when aligned to the bottom.
  if (box.verticalAlign == TextVerticalAlign::Middle) top = (box.size.y - total) / 2;
  if (box.verticalAlign == TextVerticalAlign::Bottom) top = box.size.y - total;
  for (size_t l = 0; l < lines.size(); ++l) {
    const LineBox& lb = boxes[l];
    float x = 0;
    if (box.align == TextAlign::Center) x = (box.size.x - lb.width) / 2;
    if (box.align == TextAlign::Right) x = box.size.x - lb.width;
    // Whole pixels keep unscaled text crisp.
    x = std::round(x);
    // Only the baseline is rounded; top keeps its fraction, so rounding errors don't add up from
    // line to line.
    float baseline = std::round(top + lb.ascender);
    for (const Item& item : lines[l]) {
      if (!IsSpace(item.ch->code)) {
        layout.glyphs.push_back(
            {item.ch->code, item.ch->style.bold, item.sizePixels, item.ch->style.color, {x, baseline}});
      }
      // Spaces produce no glyph but still move the pen.
      x += item.advance;
    }
    layout.extent.x = std::max(layout.extent.x, lb.width);
    top += lb.height;
  }
  layout.extent.y = total;
  return layout;
}

}  // namespace engine
