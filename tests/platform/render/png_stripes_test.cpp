// The striped encoder against two independent decoders: every picture of a table (flat, noise,
// gradients, odd widths, one row, huge, translucent) decodes with libspng and with libpng to exactly
// its pixels, whether it was cut into one stripe or many; and flat and smooth pictures stay within
// 1.3 x the size of libpng's own at its defaults.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/render/png_reader.h"
#include "platform/render/png_writer.h"
#include "platform/render/texture.h"
#include "support/libpng_reference.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t Hash(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  x ^= x >> 16;
  return x;
}

engine::Texture Make(int w, int h, const std::function<void(int, int, std::uint8_t*)>& pixel) {
  engine::Texture t(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = t.Pixel(x, y);
      p[3] = 255;
      pixel(x, y, p);
    }
  return t;
}

void Flat(int, int, std::uint8_t* p) {
  p[0] = 40, p[1] = 90, p[2] = 200;
}
void Noise(int x, int y, std::uint8_t* p) {
  const std::uint32_t n = Hash(static_cast<std::uint32_t>(y * 65537 + x));
  p[0] = static_cast<std::uint8_t>(n), p[1] = static_cast<std::uint8_t>(n >> 8),
  p[2] = static_cast<std::uint8_t>(n >> 16);
}
// A lit wall over a noisy floor with a shaded ball: the look of a rendered AR photo.
void Scene(int x, int y, std::uint8_t* p) {
  const float fx = x / 1080.0f, fy = y / 2340.0f;
  float r, g, b;
  if (fy < 0.55f) {
    const float light =
        0.55f + 0.45f * std::exp(-((fx - 0.8f) * (fx - 0.8f) + (fy - 0.1f) * (fy - 0.1f)) * 6);
    r = 235 * light, g = 220 * light, b = 190 * light;
  } else {
    const std::uint32_t n = Hash(static_cast<std::uint32_t>(y * 4099 + x));
    r = 150 + static_cast<float>(n % 5) - 2, g = 100 + static_cast<float>((n >> 8) % 5) - 2, b = 65;
  }
  const float dx = (fx - 0.5f) * 2.2f, dy = (fy - 0.4f) * 4.5f;
  if (dx * dx + dy * dy < 1) {
    const float lum = std::sqrt(1 - dx * dx - dy * dy);
    r = 60 + 150 * lum, g = 70 + 120 * lum, b = 140 + 100 * lum;
  }
  p[0] = static_cast<std::uint8_t>(r), p[1] = static_cast<std::uint8_t>(g),
  p[2] = static_cast<std::uint8_t>(b);
}
void Gradient(int x, int y, std::uint8_t* p) {
  p[0] = static_cast<std::uint8_t>(x), p[1] = static_cast<std::uint8_t>(y),
  p[2] = static_cast<std::uint8_t>((x + y) / 2);
}
void Translucent(int x, int y, std::uint8_t* p) {
  Gradient(x, y, p);
  p[3] = static_cast<std::uint8_t>(x * 7 + y);
}
// Opaque but for one pixel near the end: the encoder finds it only after it began as RGB.
void LateTranslucent(int x, int y, std::uint8_t* p) {
  Scene(x, y, p);
  if (x == 5 && y == 1990) p[3] = 254;
}

struct Frame {
  const char* name;
  int width, height;
  void (*pixel)(int, int, std::uint8_t*);
};
void PrintTo(const Frame& f, std::ostream* os) {
  *os << f.name;
}

class StripedPng : public ::testing::TestWithParam<Frame> {};

TEST_P(StripedPng, DecodesWithLibspngAndLibpngToTheSamePixels) {
  const Frame& f = GetParam();
  const engine::Texture t = Make(f.width, f.height, f.pixel);
  engine::PngEncoder encoder;
  // Twice through one encoder: its kept buffers must not leak into the next picture.
  for (int pass = 0; pass < 2; ++pass) {
    const auto span = encoder.Encode(t);
    const Bytes png(span.begin(), span.end());
    ASSERT_GT(png.size(), 33u);
    std::string error;
    auto spng = engine::DecodePng(png, &error);
    ASSERT_TRUE(spng) << "libspng: " << error;
    EXPECT_TRUE(spng->width == f.width && spng->height == f.height && spng->rgba == t.rgba)
        << "libspng, pass " << pass;
    auto libpng = testing_support::DecodeWithLibpng(png, error);
    ASSERT_TRUE(libpng) << "libpng: " << error;
    EXPECT_TRUE(libpng->rgba == t.rgba) << "libpng, pass " << pass;
  }
  if (f.width * f.height >= 500 * 500) {
    EXPECT_GT(encoder.StripesUsed(), 1) << "a large picture is split";
  }
}

INSTANTIATE_TEST_SUITE_P(Frames, StripedPng,
                         ::testing::Values(Frame{"Flat", 1080, 2340, Flat}, Frame{"Noise", 1080, 2340, Noise},
                                           Frame{"Scene", 1080, 2340, Scene},
                                           Frame{"Gradient", 1000, 1000, Gradient},
                                           Frame{"OddWidth", 1081, 777, Scene},
                                           Frame{"OneColumn", 1, 5000, Noise},
                                           Frame{"OneRow", 4099, 1, Gradient}, Frame{"OnePixel", 1, 1, Noise},
                                           Frame{"Translucent", 733, 1501, Translucent},
                                           Frame{"LateTranslucent", 1080, 2340, LateTranslucent},
                                           Frame{"Huge", 4096, 4096, Scene}),
                         [](const auto& info) { return std::string(info.param.name); });

// Within 1.3 x of libpng's file at its defaults on flat and smooth pictures (a rendered photo is
// measured in tests/sim/frames/photo_size_test.cpp).
TEST(StripedPngSize, StaysWithinAThirdOfLibpngsDefaults) {
  for (const Frame& f : {Frame{"Gradient", 512, 512, Gradient}, Frame{"Flat", 540, 1170, Flat},
                         Frame{"Translucent", 400, 400, Translucent}}) {
    const engine::Texture t = Make(f.width, f.height, f.pixel);
    const size_t ours = engine::EncodePng(t).size();
    const size_t theirs = testing_support::LibpngDefaultSize(t, f.pixel != Translucent);
    ASSERT_GT(theirs, 0u);
    // Tiny files are all header: allow the chunk per stripe.
    EXPECT_LE(static_cast<double>(ours),
              std::max(1.3 * static_cast<double>(theirs), static_cast<double>(theirs) + 600))
        << f.name << ": ours " << ours << " bytes, libpng's " << theirs;
  }
}

}  // namespace
