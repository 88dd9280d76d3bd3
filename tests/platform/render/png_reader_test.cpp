/*
 * Checks that PNGs of different colour types and bit depths all decode to 8-bit RGBA, and that
 * broken input gives an error instead of a picture. Each table entry is built into a one-row file
 * by PngBuilder, decoded with DecodePng and compared byte for byte with pixels worked out by hand.
 * The expected values therefore do not depend on any encoder.
 */
#include "platform/render/png_reader.h"

#include <gtest/gtest.h>

#include "platform/render/png_builder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct ColourCase {
  const char* name;
  int width, bitDepth, colourType;
  Bytes rows;
  std::vector<std::pair<const char*, Bytes>> chunks;
  Bytes expectedRgba;
};

void PrintTo(const ColourCase& c, std::ostream* os) {
  *os << c.name;
}

class PngReaderColours : public testing::TestWithParam<ColourCase> {};

TEST_P(PngReaderColours, ComeOutAsRgba8) {
  const ColourCase& c = GetParam();
  test::PngBuilder builder(c.width, 1, c.bitDepth, c.colourType);
  // Table order becomes file order, so a case must list PLTE before tRNS, as PNG requires.
  for (const auto& [type, data] : c.chunks) builder.Chunk(type, data);
  std::string error;
  auto texture = engine::DecodePng(builder.Build(c.rows), &error);
  ASSERT_TRUE(texture) << error;
  EXPECT_EQ(texture->width, c.width);
  EXPECT_EQ(texture->height, 1);
  EXPECT_EQ(texture->rgba, c.expectedRgba);
}

// Packed samples start at the high bit: 0b1010'0000 is white, black, white and five bits of
// padding, and 0b0001'1000 is palette entries 0, 1, 2. Samples of 16 bits come out as their high
// byte, 0x1234 as 0x12. The RGB tRNS holds the 16-bit key 1, 2, 3, so the matching pixel keeps its
// colour but gets alpha 0. A palette tRNS may be shorter than PLTE; entry 1 has no alpha there and
// stays opaque.
INSTANTIATE_TEST_SUITE_P(
    AllColourTypes, PngReaderColours,
    testing::Values(
        ColourCase{"Grey8", 2, 8, 0, {0, 200}, {}, {0, 0, 0, 255, 200, 200, 200, 255}},
        ColourCase{"Grey1Packed",
                   3,
                   1,
                   0,
                   {0b1010'0000},
                   {},
                   {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255}},
        ColourCase{"GreyAlpha8", 1, 8, 4, {10, 128}, {}, {10, 10, 10, 128}},
        ColourCase{"Rgb16", 1, 16, 2, {0x12, 0x34, 0xab, 0xcd, 0xff, 0xff}, {}, {0x12, 0xab, 0xff, 255}},
        ColourCase{"RgbColourKey",
                   2,
                   8,
                   2,
                   {1, 2, 3, 4, 5, 6},
                   {{"tRNS", {0, 1, 0, 2, 0, 3}}},
                   {1, 2, 3, 0, 4, 5, 6, 255}},
        ColourCase{"PaletteWithAlpha",
                   2,
                   8,
                   3,
                   {0, 1},
                   {{"PLTE", {255, 0, 0, 0, 0, 255}}, {"tRNS", {0x80}}},
                   {255, 0, 0, 128, 0, 0, 255, 255}},
        ColourCase{"Palette2Bit",
                   3,
                   2,
                   3,
                   {0b0001'1000},
                   {{"PLTE", {9, 9, 9, 50, 60, 70, 200, 100, 0}}},
                   {9, 9, 9, 255, 50, 60, 70, 255, 200, 100, 0, 255}},
        ColourCase{"Rgba16", 1, 16, 6, {0x10, 0, 0x20, 0, 0x30, 0, 0x40, 0}, {}, {0x10, 0x20, 0x30, 0x40}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PngReader, RefusesDataThatIsNotAWholePng) {
  Bytes good = test::PngBuilder(4, 4, 8, 6).Build(Bytes(64, 7));
  // The whole file is 136 bytes, so the cut at 68 leaves the signature and IHDR complete and falls
  // inside IDAT.
  Bytes truncated(good.begin(), good.begin() + good.size() / 2);
  Bytes badCrc = good;
  badCrc[40] ^= 0x01;  // inside IDAT's data
  for (const Bytes& bad : {Bytes{}, Bytes{'G', 'I', 'F', '8'}, truncated, badCrc}) {
    std::string error;
    EXPECT_FALSE(engine::DecodePng(bad, &error));
    EXPECT_NE(error.find("PNG decoding failed: "), std::string::npos) << error;
  }
}

}  // namespace
