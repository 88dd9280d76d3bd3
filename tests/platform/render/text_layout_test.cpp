/*
 * Checks line breaking, alignment and line heights by plain arithmetic, with no font file and no
 * GPU. Layout parses the rich text and lays it out against FixedMetrics, whose round numbers let
 * each expected position be worked out by hand. Lines turns the placed glyphs back into text, so
 * the wrapping cases can be compared as strings. The other tests read pens and extents directly,
 * with y growing downwards.
 */
#include "platform/render/text_layout.h"

#include <gtest/gtest.h>
#include <utf8.h>

#include <iterator>
#include <map>
#include <ostream>
#include <string>

namespace engine {
namespace {

// Every character 10 px wide at 10 px; lines 20 px high (ascender 16, descender -4).
class FixedMetrics : public GlyphMetricsSource {
 public:
  // The advance depends on the size alone, so bold and regular text, Latin and kana all measure
  // the same.
  float Advance(char32_t, bool, int sizePixels) override { return static_cast<float>(sizePixels); }
  LineMetrics Line(bool, int sizePixels) override {
    const float s = sizePixels / 10.0f;
    return {16 * s, -4 * s, 20 * s};
  }
};

TextLayout Layout(const std::string& text, TextBox box) {
  // Static so that the characters outlive the call. Each call replaces them, so a test has to
  // finish with one layout before it makes the next.
  static std::vector<StyledChar> chars;  // the layout points into them
  chars = ParseRichText(text, TextStyle{false, {1, 1, 1, 1}, 10});
  // Replaces whatever base size the caller's box had, to match the style above.
  box.baseSizePixels = 10;
  FixedMetrics metrics;
  return LayoutText(chars, box, metrics);
}

// The laid-out lines as text, "|" between lines.
std::string Lines(const TextLayout& layout) {
  // Keyed by baseline: the map's order gives the lines from top to bottom. Spaces have no glyph
  // and empty lines no entry, so neither shows in the result.
  std::map<float, std::string> lines;
  for (const PlacedGlyph& g : layout.glyphs)
    utf8::append(static_cast<char32_t>(g.code), std::back_inserter(lines[g.pen.y]));
  std::string out;
  for (auto& [y, text] : lines) out += (out.empty() ? "" : "|") + text;
  return out;
}

struct WrapCase {
  const char* name;
  std::string text;
  float width;
  std::string expected;
};
// googletest finds this by its argument type and prints the case's name in failure messages.
void PrintTo(const WrapCase& c, std::ostream* os) {
  *os << c.name;
}

class TextWrap : public ::testing::TestWithParam<WrapCase> {};

TEST_P(TextWrap, BreaksLinesWhereAllowed) {
  TextBox box;
  box.size = {GetParam().width, 100};
  EXPECT_EQ(Lines(Layout(GetParam().text, box)), GetParam().expected);
}

// A line may fill the width exactly: 7 characters fit 70 px. At 75 px "ccc" would end at 110, so
// the line breaks at the space before it. In "あ「い」" the closing bracket is the fourth character at
// 30 px; it may not start a line and the opening one may not end it, so the break moves back to
// before "「".
INSTANTIATE_TEST_SUITE_P(
    Cases, TextWrap,
    ::testing::Values(WrapCase{"FitsOnOneLine", "aaa bbb", 70, "aaabbb"},
                      WrapCase{"AtTheLastSpace", "aaa bbb ccc", 75, "aaabbb|ccc"},
                      WrapCase{"TrailingSpaceNeverWraps", "aaa ", 30, "aaa"},
                      WrapCase{"LongWordBetweenCharacters", "abcdefgh", 30, "abc|def|gh"},
                      WrapCase{"NewLine", "ab\ncd", 100, "ab|cd"},
                      WrapCase{"NoWidthNeverWraps", "aaa bbb ccc", 0, "aaabbbccc"},
                      WrapCase{"BetweenKana", "あいうえ", 30, "あいう|え"},
                      WrapCase{"NotBeforeClosingPunctuation", "あいう。", 30, "あい|う。"},
                      WrapCase{"NotBeforeSmallKana", "あいっ", 20, "あ|いっ"},
                      WrapCase{"NotAfterOpeningBracket", "あ「い」", 30, "あ|「い」"},
                      WrapCase{"LatinBeforeKana", "abあ", 20, "ab|あ"},
                      WrapCase{"UnbreakableRunStillBreaks", "「「「「", 20, "「「|「「"}),
    [](const auto& info) { return info.param.name; });

TEST(TextLayout, WrapOffKeepsOneLine) {
  TextBox box;
  box.size = {20, 100};
  box.wrap = false;
  TextLayout layout = Layout("aaa bbb", box);
  EXPECT_EQ(layout.lineCount, 1);
  // 7 characters of 10 px, the space included, run past the 20 px box.
  EXPECT_EQ(layout.extent.x, 70);
}

TEST(TextLayout, EmptyLinesTakeTheirHeight) {
  TextBox box;
  box.size = {100, 100};
  TextLayout layout = Layout("a\n\nb", box);
  EXPECT_EQ(layout.lineCount, 3);
  EXPECT_EQ(layout.extent.y, 60);
  EXPECT_EQ(Lines(layout), "a|b");
  // Two line heights, as the empty line between them has no glyph.
  EXPECT_EQ(layout.glyphs[1].pen.y - layout.glyphs[0].pen.y, 40);
}

struct AlignCase {
  const char* name;
  TextAlign align;
  TextVerticalAlign verticalAlign;
  glm::vec2 firstPen;
};
void PrintTo(const AlignCase& c, std::ostream* os) {
  *os << c.name;
}

class TextAlignment : public ::testing::TestWithParam<AlignCase> {};

TEST_P(TextAlignment, PlacesTheBlockInTheRect) {
  TextBox box;
  box.size = {100, 80};
  box.align = GetParam().align;
  box.verticalAlign = GetParam().verticalAlign;
  // Two lines of 30 and 20 px (the trailing spaces do not count), 40 px high.
  TextLayout layout = Layout("abc  \nde", box);
  ASSERT_EQ(layout.glyphs.size(), 5u);
  EXPECT_EQ(layout.glyphs[0].pen, GetParam().firstPen);
  EXPECT_EQ(layout.extent, glm::vec2(30, 40));
}

// BottomRight, for example: x = 100 - 30 and y = 80 - 40 + 16, the first baseline lying one
// ascender below the block's top. Middle halves the free height: 20 + 16 = 36.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextAlignment,
    ::testing::Values(AlignCase{"TopLeft", TextAlign::Left, TextVerticalAlign::Top, {0, 16}},
                      AlignCase{"TopCenter", TextAlign::Center, TextVerticalAlign::Top, {35, 16}},
                      AlignCase{"TopRight", TextAlign::Right, TextVerticalAlign::Top, {70, 16}},
                      AlignCase{"MiddleLeft", TextAlign::Left, TextVerticalAlign::Middle, {0, 36}},
                      AlignCase{"BottomRight", TextAlign::Right, TextVerticalAlign::Bottom, {70, 56}}),
    [](const auto& info) { return info.param.name; });

TEST(TextLayout, MixedSizesShareABaselineAndTheTallestLineHeight) {
  TextBox box;
  box.size = {200, 100};
  TextLayout layout = Layout("a<size=20>b</size>c\nd", box);
  ASSERT_EQ(layout.glyphs.size(), 4u);
  EXPECT_EQ(layout.glyphs[0].pen.y, 32);  // the 20 px ascender
  EXPECT_EQ(layout.glyphs[1].pen.y, 32);
  EXPECT_EQ(layout.glyphs[1].sizePixels, 20);
  // 10 px of "a" and 20 px of "b" come before it.
  EXPECT_EQ(layout.glyphs[2].pen.x, 30);
  EXPECT_EQ(layout.glyphs[3].pen.y, 40 + 16);
}

TEST(TextLayout, LineSpacingSpreadsLinesEvenly) {
  TextBox box;
  box.size = {100, 100};
  box.lineSpacing = 1.5f;
  TextLayout layout = Layout("a\nb", box);
  ASSERT_EQ(layout.glyphs.size(), 2u);
  EXPECT_EQ(layout.glyphs[0].pen.y, 21);  // 16 + half of the 10 px added
  EXPECT_EQ(layout.glyphs[1].pen.y - layout.glyphs[0].pen.y, 30);
  // Both lines count with their full 30 px, the last one too.
  EXPECT_EQ(layout.extent.y, 60);
}

}  // namespace
}  // namespace engine
