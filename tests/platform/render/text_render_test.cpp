// Texts as drawn: glyph pixels for Latin and Japanese, rich-text tags honoured and never drawn,
// alignment, wrapping inside the rect, and the fonts' failure paths.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "render_test_support.h"
#include "support/temp_folder.h"

namespace engine {
namespace {

using test::BoundsOf;
using test::Count;
using test::OrthoFrame;

// Text() centres a 200 x 100 rect in this frame, which leaves margins of 20 px at the sides and 10
// px above and below.
constexpr int kWidth = 240, kHeight = 120;

// Sums the channels so that red or green text counts as well as white. Faint edge pixels do not:
// 30 in each channel gives 90, below the limit.
bool Inked(const Texture& t, int x, int y) {
  const auto p = test::At(t, x, y);
  return p.r + p.g + p.b > 96;
}

// An element with the default colour and alignment; tests change the fields they are about.
UiDraw Text(std::string text, float size = 28) {
  UiDraw e;
  e.center = {kWidth / 2.0f, kHeight / 2.0f};
  e.size = {200, 100};
  e.text = std::move(text);
  e.fontSize = size;
  return e;
}

// The text is the only thing added to the frame, so whatever ink a test finds belongs to it.
Texture Draw(FrameRenderer& renderer, const UiDraw& e) {
  FrameDescription f = OrthoFrame(kWidth, kHeight);
  f.ui.push_back(e);
  return renderer.Render(f);
}

// Two elements that must give identical frames: one styled by tags, one by its own fields.
struct SameAsCase {
  const char* name;
  UiDraw tagged;
  UiDraw plain;
};
void PrintTo(const SameAsCase& c, std::ostream* os) {
  *os << c.name;
}

// Works on its own copy and returns it, so a changed element can be written inline in the case
// table. A plain function pointer is enough because the lambdas capture nothing.
UiDraw With(UiDraw e, void (*change)(UiDraw&)) {
  change(e);
  return e;
}

class RichTextRendering : public ::testing::TestWithParam<SameAsCase> {};

TEST_P(RichTextRendering, TagsAreHonouredAndNeverDrawn) {
  VELKIN_REQUIRE_RENDERER(renderer);
  VELKIN_REQUIRE_TEXT(renderer);
  const Texture tagged = Draw(*renderer, GetParam().tagged);
  const Texture plain = Draw(*renderer, GetParam().plain);
  const test::Box box = BoundsOf(tagged, Inked);
  // Needed before the comparisons: two frames without any text would also be equal.
  ASSERT_FALSE(box.empty()) << "no glyph pixels";
  EXPECT_EQ(box.width(), BoundsOf(plain, Inked).width());
  EXPECT_TRUE(test::SamePixels(tagged, plain));
  // Measuring must skip the tags as well, or layouts built on it would leave room for characters
  // that are not drawn.
  EXPECT_EQ(renderer->MeasureText(GetParam().tagged), renderer->MeasureText(GetParam().plain));
}

// The Size case starts from 20 px and must equal plain 48 px text, so the line's height and
// position follow the tag and not just the glyphs. Italic text comes out upright, the tag being
// taken out without effect. A closing tag that was never opened vanishes too.
INSTANTIATE_TEST_SUITE_P(Tags, RichTextRendering,
                         ::testing::Values(SameAsCase{"Bold", Text("<b>ab</b>"),
                                                      With(Text("ab"), [](UiDraw& e) { e.bold = true; })},
                                           SameAsCase{"BoldJapanese", Text("<b>魔法</b>"),
                                                      With(Text("魔法"), [](UiDraw& e) { e.bold = true; })},
                                           SameAsCase{"Color", Text("<color=#FF0000>ab</color>"),
                                                      With(Text("ab"),
                                                           [](UiDraw& e) {
                                                             e.color = {1, 0, 0, 1};
                                                           })},
                                           SameAsCase{"Size", Text("<size=48>ab</size>", 20), Text("ab", 48)},
                                           SameAsCase{"Italic", Text("<i>ab</i>"), Text("ab")},
                                           SameAsCase{"StrayClosingTags", Text("</b>a</color>b</size>"),
                                                      Text("ab")}),
                         [](const auto& info) { return std::string(info.param.name); });

// Thicker strokes show as more inked pixels, so the pixel count is compared.
TEST(TextRendering, BoldIsWiderThanRegular) {
  VELKIN_REQUIRE_RENDERER(renderer);
  VELKIN_REQUIRE_TEXT(renderer);
  UiDraw bold = Text("abcd");
  bold.bold = true;
  EXPECT_GT(Count(Draw(*renderer, bold), Inked), Count(Draw(*renderer, Text("abcd")), Inked));
}

TEST(TextRendering, MalformedTagsAreDrawnAsWritten) {
  VELKIN_REQUIRE_RENDERER(renderer);
  VELKIN_REQUIRE_TEXT(renderer);
  const int plain = BoundsOf(Draw(*renderer, Text("ab")), Inked).width();
  // An unknown tag name and a colour that is not hexadecimal. Either way the tag's own characters
  // must be on screen, which is what makes the ink over 20 px wider than "ab" alone.
  EXPECT_GT(BoundsOf(Draw(*renderer, Text("<foo>ab")), Inked).width(), plain + 20);
  EXPECT_GT(BoundsOf(Draw(*renderer, Text("<color=#GG>ab")), Inked).width(), plain + 20);
}

TEST(TextRendering, JapaneseHasRealGlyphs) {
  VELKIN_REQUIRE_RENDERER(renderer);
  VELKIN_REQUIRE_TEXT(renderer);
  // U+10FFFD is in no font: it draws the missing-glyph box, which every missing character shares.
  const Texture missing = Draw(*renderer, Text("\xF4\x8F\xBF\xBD"));
  for (const char* text : {"あ", "ヴ", "魔", "。"}) {
    const Texture t = Draw(*renderer, Text(text));
    // Ink alone proves little, since the missing-glyph box is ink too; hence the comparison that
    // follows.
    EXPECT_GT(Count(t, Inked), 0) << text;
    EXPECT_FALSE(test::SamePixels(t, missing)) << text << " is the missing glyph";
  }
  // Two different characters must also differ from each other, which a shared substitute glyph
  // would fail.
  EXPECT_FALSE(test::SamePixels(Draw(*renderer, Text("あ")), Draw(*renderer, Text("い"))));
}

TEST(TextRendering, ColorTagColoursOnlyItsWords) {
  VELKIN_REQUIRE_RENDERER(renderer);
  VELKIN_REQUIRE_TEXT(renderer);
  const Texture t = Draw(*renderer, Text("<color=#00FF00>ab</color> cd"));
  // White is strong in green as well, so the low red is what tells the two colours apart.
  auto green = [](const Texture& img, int x, int y) {
    auto p = test::At(img, x, y);
    return p.g > 128 && p.r < 40;
  };
  auto white = [](const Texture& img, int x, int y) {
    auto p = test::At(img, x, y);
    return p.g > 128 && p.r > 128;
  };
  const test::Box g = BoundsOf(t, green), w = BoundsOf(t, white);
  ASSERT_FALSE(g.empty());
  ASSERT_FALSE(w.empty());
  // The tag covers the first word only, so no green pixel may reach the columns of the white one.
  EXPECT_LT(g.right, w.left);
}

struct AlignCase {
  const char* name;
  TextAlign align;
  TextVerticalAlign verticalAlign;
};
void PrintTo(const AlignCase& c, std::ostream* os) {
  *os << c.name;
}

class TextAlignmentRendering : public ::testing::TestWithParam<AlignCase> {};

// Compares the edges or the middle of the ink with the rect, depending on the case. The tolerances
// are there because glyphs do not fill their advance or their line box.
TEST_P(TextAlignmentRendering, PutsTheInkWhereAsked) {
  VELKIN_REQUIRE_RENDERER(renderer);
  VELKIN_REQUIRE_TEXT(renderer);
  UiDraw e = Text("Hm");
  e.align = GetParam().align;
  e.verticalAlign = GetParam().verticalAlign;
  const test::Box box = BoundsOf(Draw(*renderer, e), Inked);
  ASSERT_FALSE(box.empty());
  // The centre (120, 60) less and plus half of 200 x 100; right and bottom are the last pixels
  // inside, hence 219 and 109.
  const int left = 20, right = 219, top = 10, bottom = 109;  // the rect
  switch (e.align) {
    case TextAlign::Left:
      EXPECT_NEAR(box.left, left, 4);
      break;
    case TextAlign::Center:
      EXPECT_NEAR((box.left + box.right) / 2.0, (left + right) / 2.0, 2);
      break;
    case TextAlign::Right:
      EXPECT_NEAR(box.right, right, 4);
      break;
  }
  // The ink sits inside the line box, up to half the font size in from the rect's edge.
  switch (e.verticalAlign) {
    // At the default size of 28 the topmost ink must lie in rows 10 to 24.
    case TextVerticalAlign::Top:
      EXPECT_GE(box.top, top);
      EXPECT_LE(box.top, top + e.fontSize / 2);
      break;
    case TextVerticalAlign::Middle:
      EXPECT_NEAR((box.top + box.bottom) / 2.0, (top + bottom) / 2.0, 4);
      break;
    case TextVerticalAlign::Bottom:
      EXPECT_LE(box.bottom, bottom);
      EXPECT_GE(box.bottom, bottom - e.fontSize / 2);
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Alignments, TextAlignmentRendering,
    ::testing::Values(AlignCase{"TopLeft", TextAlign::Left, TextVerticalAlign::Top},
                      AlignCase{"MiddleCenter", TextAlign::Center, TextVerticalAlign::Middle},
                      AlignCase{"BottomRight", TextAlign::Right, TextVerticalAlign::Bottom}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextRendering, WrapsInsideTheRectAndBreaksAtNewLines) {
  VELKIN_REQUIRE_RENDERER(renderer);
  VELKIN_REQUIRE_TEXT(renderer);
  // The height of a single line, used as the yardstick for the line counts below.
  const int oneLine = BoundsOf(Draw(*renderer, Text("あいう", 20)), Inked).height();
  UiDraw e = Text("あいうえおかきくけこさしすせそ", 20);
  // Centred on x = 120, the rect spans 70 to 170 and holds five characters of 20 px per line.
  e.size = {100, 100};
  test::Box box = BoundsOf(Draw(*renderer, e), Inked);
  EXPECT_GE(box.left, 70);
  EXPECT_LE(box.right, 170);
  EXPECT_GT(box.height(), 2 * oneLine);  // three lines of five
  // Unwrapped, the 15 characters need about 300 px, more than the 240 px frame, so the ink runs to
  // its last column.
  e.wrap = false;
  box = BoundsOf(Draw(*renderer, e), Inked);
  EXPECT_EQ(box.right, kWidth - 1);  // out of the rect and off the screen
  EXPECT_LT(box.height(), oneLine + 4);
  // Three characters are far narrower than the 200 px rect, so only the new line can cause the
  // second line here.
  box = BoundsOf(Draw(*renderer, Text("あいう\nあいう", 20)), Inked);
  EXPECT_GT(box.height(), oneLine * 3 / 2);
}

TEST(TextRendering, TurnsWithItsElement) {
  VELKIN_REQUIRE_RENDERER(renderer);
  VELKIN_REQUIRE_TEXT(renderer);
  // Once turned, the text's length has to fit the frame's 120 px height; a longer string would be
  // cut off and the last comparison would fail.
  UiDraw e = Text("abcdef");
  e.align = TextAlign::Center;
  e.verticalAlign = TextVerticalAlign::Middle;
  const test::Box flat = BoundsOf(Draw(*renderer, e), Inked);
  e.rotationDegrees = 90;
  const test::Box turned = BoundsOf(Draw(*renderer, e), Inked);
  EXPECT_GT(flat.width(), flat.height());
  EXPECT_GT(turned.height(), turned.width());
  // A quarter turn swaps the sides of the ink box. The 3 px allow for edges that rasterise
  // differently.
  EXPECT_NEAR(turned.height(), flat.width(), 3);
}

// A missing font does not stop the renderer from being created: the problem is reported through
// TextError, frames still render without the text, and measuring gives zero.
TEST(TextRendering, AMissingFontDrawsNoTextAndSaysWhichFile) {
  std::string error;
  FrameRendererOptions options;
  options.regularFont = "/nonexistent/velkin/NoSuchFont.ttc";
  auto renderer = FrameRenderer::Create(options, &error);
  // No renderer at all means that GL is unavailable, not that the font is at fault, so the test is
  // skipped.
  if (!renderer) GTEST_SKIP() << "no OpenGL ES 3 renderer here: " << error;
  EXPECT_EQ(renderer->TextError(), "font file /nonexistent/velkin/NoSuchFont.ttc does not exist");
  EXPECT_EQ(Count(Draw(*renderer, Text("abc あ")), Inked), 0);
  EXPECT_EQ(renderer->MeasureText(Text("abc")), glm::vec2(0));
}

TEST(TextRendering, AnUnreadableFontSaysWhichFile) {
  // A folder of its own: other runs of this suite (the other build, another checkout) may be
  // writing and removing their broken font at the same moment.
  ::test::TempFolder folder;
  // The file exists but holds no font, which leads to a different message from the one for a
  // missing file.
  const std::string path = folder.Write("velkin_broken_font.ttc", "not a font at all").string();
  std::string error;
  FrameRendererOptions options;
  options.regularFont = path;
  auto renderer = FrameRenderer::Create(options, &error);
  if (!renderer) GTEST_SKIP() << "no OpenGL ES 3 renderer here: " << error;
  // rfind with position 0 matches only at the start, so the text after the colon may vary.
  EXPECT_EQ(renderer->TextError().rfind("font file " + path + " cannot be read: ", 0), 0u)
      << renderer->TextError();
}

}  // namespace
}  // namespace engine
