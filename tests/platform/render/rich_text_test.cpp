/*
 * Tests the parser that turns tagged text into styled characters, and the colour parser. For the
 * first, Marks flattens the result into a string with a suffix for each style that differs from
 * the base, so a case needs only an input and an expected string. Malformed or unknown tags are
 * expected to survive as text.
 */
#include "platform/render/rich_text.h"

#include <gtest/gtest.h>
#include <utf8.h>

#include <iterator>
#include <ostream>
#include <string>

namespace engine {
namespace {

// What a parse leaves, written back as text with a mark per character: '*' bold, '^' a size other
// than the base, '#' a colour other than the base.
std::string Marks(const std::vector<StyledChar>& chars, const TextStyle& base) {
  std::string out;
  for (const StyledChar& c : chars) {
    // The character is written back as UTF-8. Its marks follow in a fixed order, bold, size,
    // colour, so a character with all three reads "a*^#".
    utf8::append(static_cast<char32_t>(c.code), std::back_inserter(out));
    if (c.style.bold) out += '*';
    if (c.style.size != base.size) out += '^';
    if (c.style.color != base.color) out += '#';
  }
  return out;
}

struct ParseCase {
  const char* name;
  std::string input;
  std::string expected;
};
// GoogleTest finds this overload by argument type and prints the case's name in place of its raw
// bytes.
void PrintTo(const ParseCase& c, std::ostream* os) {
  *os << c.name;
}

class RichTextParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(RichTextParse, KeepsTheTextAndAppliesTheTags) {
  // Not bold, opaque white, size 32. A tag that sets one of these same values leaves no mark,
  // which is what the white case relies on.
  const TextStyle base{false, {1, 1, 1, 1}, 32};
  EXPECT_EQ(Marks(ParseRichText(GetParam().input, base), base), GetParam().expected);
}

// In the overlapping case, closing the colour leaves the size open: a has both, b only the size, c
// neither, hence "a^#b^c". A closing tag without an opening one vanishes, even when its opening
// tag was kept as text. The invalid byte comes out as U+FFFD, the bytes EF BF BD.
INSTANTIATE_TEST_SUITE_P(
    Cases, RichTextParse,
    ::testing::Values(
        ParseCase{"Plain", "ab c", "ab c"}, ParseCase{"Bold", "<b>ab</b>c", "a*b*c"},
        ParseCase{"NestedBold", "<b><b>a</b>b</b>c", "a*b*c"}, ParseCase{"UpperCaseTag", "<B>a</B>b", "a*b"},
        ParseCase{"ItalicIsDropped", "<i>a</i>b", "ab"},
        ParseCase{"HexColor", "<color=#FF0000>a</color>b", "a#b"},
        ParseCase{"NamedColor", "<color=red>a</color>b", "a#b"},
        ParseCase{"QuotedColor", "<color=\"#00ff00\">a</color>", "a#"},
        ParseCase{"WhiteIsTheBase", "<color=#FFFFFF>a</color>", "a"},
        ParseCase{"Size", "<size=20>a</size>b", "a^b"}, ParseCase{"SizeInPixels", "<size=20px>a", "a^"},
        ParseCase{"OverlappingTags", "<color=red><size=10>a</color>b</size>c", "a^#b^c"},
        ParseCase{"StrayClosingTag", "a</b>b", "ab"}, ParseCase{"UnknownTagIsText", "<foo>a", "<foo>a"},
        ParseCase{"BadColorIsText", "<color=#GG0000>a</color>", "<color=#GG0000>a"},
        ParseCase{"ZeroSizeIsText", "<size=0>a", "<size=0>a"}, ParseCase{"UnclosedTagIsText", "a<b", "a<b"},
        ParseCase{"LessThanBeforeTag", "<<b>x", "<x*"},
        ParseCase{"NonAsciiInTagIsText", "<color=あ>x", "<color=あ>x"},
        ParseCase{"Japanese", "<b>魔法</b>を", "魔*法*を"},
        ParseCase{"InvalidUtf8",
                  "a\xff"
                  "b",
                  "a\xEF\xBF\xBD"
                  "b"}),
    [](const auto& info) { return info.param.name; });

TEST(RichText, ColorTagsAreFadedWithTheElement) {
  const TextStyle base{false, {1, 1, 1, 0.5f}, 32};
  auto chars = ParseRichText("<color=#00FF0080>a", base);
  ASSERT_EQ(chars.size(), 1u);
  // The tag's alpha is multiplied by the base's: 0x80 is 128, and 128 / 255 * 0.5 is about 0.25.
  EXPECT_EQ(chars[0].style.color, glm::vec4(0, 1, 0, 128 / 255.0f * 0.5f));
}

struct ColorCase {
  const char* name;
  const char* text;
  // Empty when the text is not a colour.
  std::optional<glm::vec4> expected;
};
void PrintTo(const ColorCase& c, std::ostream* os) {
  *os << c.name;
}

class TextColor : public ::testing::TestWithParam<ColorCase> {};

TEST_P(TextColor, Parses) {
  EXPECT_EQ(ParseTextColor(GetParam().text), GetParam().expected);
}

// Short forms double each digit, so the 8 in "#F008" is 0x88, or 136. In the long form 0x33 is 51,
// and 51 / 255 is 0.2. Names match regardless of case, and five digits fit no form.
INSTANTIATE_TEST_SUITE_P(Cases, TextColor,
                         ::testing::Values(ColorCase{"Rgb", "#F00", glm::vec4(1, 0, 0, 1)},
                                           ColorCase{"Rgba", "#F008", glm::vec4(1, 0, 0, 136 / 255.0f)},
                                           ColorCase{"RrGgBb", "#336699", glm::vec4(0.2f, 0.4f, 0.6f, 1)},
                                           ColorCase{"RrGgBbAa", "#33669900", glm::vec4(0.2f, 0.4f, 0.6f, 0)},
                                           ColorCase{"Name", "Yellow", glm::vec4(1, 1, 0, 1)},
                                           ColorCase{"FiveDigits", "#12345", std::nullopt},
                                           ColorCase{"NotHex", "#12345Z", std::nullopt},
                                           ColorCase{"UnknownName", "blurple", std::nullopt},
                                           ColorCase{"Empty", "", std::nullopt}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace engine
