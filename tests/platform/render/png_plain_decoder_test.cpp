// The short way for common PNGs gives libspng's pixels: every scanline filter, RGB and RGBA, odd
// widths, and the shipped pictures; what it does not take is left to libspng.
#include "platform/render/png_plain_decoder.h"

#include <gtest/gtest.h>
#include <spng.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/png_reader.h"
#include "platform/render/png_builder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct SpngDeleter {
  void operator()(spng_ctx* c) const { spng_ctx_free(c); }
};

// A noisy gradient through libspng's encoder, every row with the one filter asked for.
Bytes Encode(int width, int height, int colourType, int filterChoice) {
  // Any colour type other than RGBA is treated as RGB here, so a grey or palette type would get a
  // buffer of the wrong size.
  const int channels = colourType == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA ? 4 : 3;
  Bytes pixels(static_cast<size_t>(width) * height * channels);
  std::uint32_t seed = 12345;
  for (size_t i = 0; i < pixels.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    // All channels of a pixel share one base value that rises by 1 per pixel, plus noise of 0 to
    // 15 from the top four bits of the seed. Sums past 255 wrap, as 250 + 15 = 265 becomes 9,
    // which also exercises the filters' arithmetic modulo 256.
    pixels[i] = static_cast<std::uint8_t>((i / channels) % 251 + (seed >> 28));
  }
  std::unique_ptr<spng_ctx, SpngDeleter> ctx(spng_ctx_new(SPNG_CTX_ENCODER));
  spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  spng_set_option(ctx.get(), SPNG_FILTER_CHOICE, filterChoice);
  spng_ihdr ihdr{};
  ihdr.width = static_cast<std::uint32_t>(width);
  ihdr.height = static_cast<std::uint32_t>(height);
  ihdr.bit_depth = 8;
  ihdr.color_type = static_cast<std::uint8_t>(colourType);
  int e = spng_set_ihdr(ctx.get(), &ihdr);
  if (!e) e = spng_encode_image(ctx.get(), pixels.data(), pixels.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
  size_t length = 0;
  void* png = e ? nullptr : spng_get_png_buffer(ctx.get(), &length, &e);
  if (!png) return {};
  Bytes out(static_cast<std::uint8_t*>(png), static_cast<std::uint8_t*>(png) + length);
  // The encoded buffer belongs to the caller and not to the context, so it is copied out and freed
  // here.
  std::free(png);
  return out;
}

engine::Texture Libspng(const Bytes& png) {
  std::unique_ptr<spng_ctx, SpngDeleter> ctx(spng_ctx_new(0));
  spng_set_png_buffer(ctx.get(), png.data(), png.size());
  spng_ihdr ihdr{};
  spng_get_ihdr(ctx.get(), &ihdr);
  engine::Texture t(static_cast<int>(ihdr.width), static_cast<int>(ihdr.height));
  // The buffer must be exactly width x height x 4 bytes for RGBA8. A failed decode returns a
  // default Texture instead of half-filled pixels.
  if (spng_decode_image(ctx.get(), t.rgba.data(), t.rgba.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0) return {};
  return t;
}

TEST(PlainPng, EveryFilterDecodesToLibspngsPixels) {
  // The first five each force a single filter; the last lets the encoder choose among them row by
  // row, so that filters can change within one picture.
  const int filters[] = {SPNG_FILTER_CHOICE_NONE, SPNG_FILTER_CHOICE_SUB, SPNG_FILTER_CHOICE_UP,
                         SPNG_FILTER_CHOICE_AVG, SPNG_FILTER_CHOICE_PAETH, SPNG_FILTER_CHOICE_ALL};
  for (int colour : {SPNG_COLOR_TYPE_TRUECOLOR, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA}) {
    for (int filter : filters) {
      // At 1x1 there is no neighbour to the left or above, so the filters must count those as
      // zero. A width of 37 gives rows of 111 or 148 bytes, neither a multiple of 16.
      for (auto [w, h] : {std::pair{1, 1}, std::pair{37, 5}, std::pair{300, 64}}) {
        const Bytes png = Encode(w, h, colour, filter);
        ASSERT_FALSE(png.empty());
        const std::optional<engine::Texture> plain = engine::DecodePlainPng(png);
        ASSERT_TRUE(plain) << "colour " << colour << " filter " << filter << " " << w << "x" << h;
        EXPECT_EQ(plain->rgba, Libspng(png).rgba) << "colour " << colour << " filter " << filter << " " << w << "x" << h;
      }
    }
  }
}

TEST(PlainPng, ShippedPicturesDecodeAsLibspngDecodesThem) {
  int pictures = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(VELKIN_TEST_CONTENT)) {
    if (entry.path().extension() != ".png") continue;
    std::ifstream file(entry.path(), std::ios::binary);
    const Bytes png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::optional<engine::Texture> plain = engine::DecodePlainPng(png);
    // Refusal is a failure here, not a skip: a shipped picture of a kind the short way leaves to
    // libspng, such as a grey one or one with a tEXt chunk, would stop this test.
    ASSERT_TRUE(plain) << entry.path();
    EXPECT_EQ(plain->rgba, Libspng(png).rgba) << entry.path();
    ++pictures;
  }
  // With no pictures found the loop would check nothing and pass, so at least one is required.
  EXPECT_GT(pictures, 0);
}

TEST(PlainPng, LeavesOtherKindsAndFaultsToLibspng) {
  const Bytes rows(4 * 4 * 4, 7);
  // The other RGBA files here are this one with a single change, so each refusal can be put down
  // to that change.
  const Bytes plain = test::PngBuilder(4, 4, 8, 6).Build(rows);
  Bytes badCrc = plain;
  badCrc[40] ^= 0x01;  // inside IDAT's data
  Bytes trailing = plain;
  trailing.push_back(0);
  const Bytes withText = test::PngBuilder(4, 4, 8, 6).Chunk("tEXt", {'a', 0, 'b'}).Build(rows);
  const Bytes grey = test::PngBuilder(4, 4, 8, 0).Build(Bytes(16, 9));
  // Without this check a decoder that refused everything would pass the loop below.
  ASSERT_TRUE(engine::DecodePlainPng(plain));
  for (const Bytes& other : {badCrc, trailing, withText, grey}) EXPECT_FALSE(engine::DecodePlainPng(other));
  // libspng still decodes what it takes, with the same pixels as before.
  EXPECT_EQ(engine::DecodePng(withText)->rgba, engine::DecodePng(plain)->rgba);
  EXPECT_TRUE(engine::DecodePng(grey));
}

}  // namespace
