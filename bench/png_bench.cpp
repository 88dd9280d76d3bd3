// Encoding a captured frame: our writer (stripes on all cores, a filter per stripe, libdeflate level
// 1) against libpng at its defaults (adaptive filters, zlib level 6), on a 1080 x 2340 portrait frame
// made to look like a rendered AR capture:
//   - wall of the camera image: a smooth 2D gradient lit by a lamp (no two rows alike);
//   - floor: planks in perspective with grain and +-2 levels of per-channel sensor noise;
//   - the character: two Lambert-shaded ellipsoids with a flat toon shadow;
//   - UI: a flat top bar with glyph-like marks and four flat buttons.
// The counters report the PNG size in bytes; "translucent" frames carry one alpha value below 255,
// so our writer keeps the alpha channel (RGBA) instead of writing RGB.
//
// The "Rendered" pair encodes a real frame side by side: the sample AR scene drawn by the renderer
// at 1080 x 2340 (bench_phone.h), large flat areas and hard edges, as the app's photos are. The
// "rgb:1" libpng variant is given the same frame without its (opaque) alpha channel, as we write it.
// Targets: BM_EncodeOursRendered under 5 ms (33 ms on two cores) and at least 30 x faster than
// BM_EncodeLibpngDefaultsRendered/rgb:1; its file within 1.3 x of libpng's.
#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "bench_phone.h"
#include "platform/render/png_reader.h"
#include "platform/render/png_writer.h"
#include "platform/render/texture.h"

namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 2340;

std::uint32_t Hash(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  x ^= x >> 16;
  return x;
}

// Lambert lighting on an ellipsoid seen from the front; false outside it.
bool Ellipsoid(float x, float y, float cx, float cy, float rx, float ry, float* lum) {
  float ex = (x - cx) / rx, ey = (y - cy) / ry, d = ex * ex + ey * ey;
  if (d >= 1) return false;
  float nz = std::sqrt(1 - d);
  *lum = std::clamp(0.25f + 0.75f * (-0.4f * ex - 0.5f * ey + 0.77f * nz), 0.f, 1.f);
  return true;
}

engine::Texture MakeArFrame(bool opaque) {
  engine::Texture t(kWidth, kHeight);
  const float w = kWidth, h = kHeight;
  const float horizon = h * 0.55f, lampX = w * 0.8f, lampY = h * 0.12f;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      float r, g, b;
      if (y < horizon) {
        float dx = (x - lampX) / w, dy = (y - lampY) / h;
        float light = 0.55f + 0.45f * std::exp(-(dx * dx + dy * dy) * 6.f);
        r = 235 * light, g = 220 * light, b = 190 * light;
      } else {
        float depth = (y - horizon) / (h - horizon);
        float u = (x - w * 0.5f) / (0.3f + depth);
        int plank = static_cast<int>(std::floor(u / 140.f));
        float shade = 0.8f + 0.2f * depth + 0.05f * ((Hash(static_cast<std::uint32_t>(plank)) & 15) / 15.f);
        float grain = 6.f * std::sin(u * 0.05f + plank * 1.7f);
        std::uint32_t n = Hash(static_cast<std::uint32_t>(y * kWidth + x));
        r = 150 * shade + grain + static_cast<float>(n % 5) - 2;
        g = 100 * shade + grain * 0.7f + static_cast<float>((n >> 8) % 5) - 2;
        b = 65 * shade + grain * 0.4f + static_cast<float>((n >> 16) % 5) - 2;
      }
      float lum;
      if (Ellipsoid(x, y, w * 0.5f, h * 0.36f, 190, 210, &lum)) {
        r = 250 * lum + 5, g = 210 * lum + 5, b = 190 * lum + 5;
        if (lum < 0.35f) r = 120, g = 80, b = 90;
      } else if (Ellipsoid(x, y, w * 0.5f, h * 0.58f, 270, 430, &lum)) {
        r = 50 + 40 * lum, g = 60 + 50 * lum, b = 120 + 100 * lum;
      }
      if (y < 160) {
        r = 30, g = 30, b = 40;
        if (y > 60 && y < 110 && x > 60 && x < 700 && ((x / 14 + y / 9) % 3 == 0 || x % 14 < 3))
          r = g = b = 240;
      }
      if (y > kHeight - 260 && y < kHeight - 80) {
        for (int k = 0; k < 4; ++k) {
          int bx = 70 + k * 250;
          if (x > bx && x < bx + 190) r = 250, g = 120 + 30.f * k, b = 80;
        }
      }
      std::uint8_t* p = t.Pixel(x, y);
      p[0] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(r), 0, 255));
      p[1] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(g), 0, 255));
      p[2] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(b), 0, 255));
      p[3] = 255;
    }
  }
  if (!opaque) t.Pixel(kWidth / 2, kHeight / 2)[3] = 254;
  return t;
}

const engine::Texture& Frame(bool opaque) {
  static const engine::Texture opaqueFrame = MakeArFrame(true);
  static const engine::Texture translucentFrame = MakeArFrame(false);
  return opaque ? opaqueFrame : translucentFrame;
}

// A rendered photo; empty without GL.
const engine::Texture& RenderedFrame() {
  static const engine::Texture frame = [] {
    bench::Phone phone(kWidth, kHeight);
    engine::Texture t;
    if (phone.host) {
      engine::ScreenCapture& capture = engine::ScreenCapture::Of(phone.host->Engine());
      if (capture.Available()) capture.Render(t);
    }
    return t;
  }();
  return frame;
}

std::vector<std::uint8_t> EncodeWithLibpngDefaults(const engine::Texture& t, bool rgb = false) {
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t n) {
        auto* v = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
        v->insert(v->end(), data, data + n);
      },
      nullptr);
  png_set_IHDR(png, info, t.width, t.height, 8, rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_bytep> rows(t.height);
  for (int y = 0; y < t.height; ++y) rows[y] = const_cast<png_bytep>(t.Pixel(0, y));
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, rgb ? PNG_TRANSFORM_STRIP_FILLER_AFTER : PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

void EncodeOurs(benchmark::State& state, const engine::Texture& frame) {
  engine::PngEncoder encoder;
  std::span<const std::uint8_t> png;
  for (auto _ : state) {
    png = encoder.Encode(frame);
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["stripes"] = encoder.StripesUsed();
  auto decoded = engine::DecodePng(png);
  if (!decoded || decoded->rgba != frame.rgba) state.SkipWithError("our PNG does not decode to the frame");
  state.counters["png_bytes"] = static_cast<double>(png.size());
}

void EncodeLibpng(benchmark::State& state, const engine::Texture& frame, bool rgb) {
  std::vector<std::uint8_t> png;
  for (auto _ : state) {
    png = EncodeWithLibpngDefaults(frame, rgb);
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["png_bytes"] = static_cast<double>(png.size());
}

void BM_EncodeOurs(benchmark::State& state) {
  EncodeOurs(state, Frame(state.range(0) != 0));
}
void BM_EncodeLibpngDefaults(benchmark::State& state) {
  EncodeLibpng(state, Frame(state.range(0) != 0), false);
}

// Encode and replace the file (temporary file, fsync, rename), as a saved photo does.
void BM_EncodeAndWriteOurs(benchmark::State& state) {
  const engine::Texture& frame = Frame(state.range(0) != 0);
  const auto folder = std::filesystem::temp_directory_path() / "png_bench";
  std::filesystem::create_directories(folder);
  const auto file = folder / "capture.png";
  std::string error;
  for (auto _ : state) {
    if (!engine::WritePngFile(frame, file, &error)) {
      state.SkipWithError(error.c_str());
      break;
    }
  }
  std::error_code ec;
  state.counters["png_bytes"] = static_cast<double>(std::filesystem::file_size(file, ec));
  std::filesystem::remove_all(folder, ec);
}

void BM_EncodeOursRendered(benchmark::State& state) {
  const engine::Texture& frame = RenderedFrame();
  if (frame.rgba.empty()) return state.SkipWithError("no OpenGL ES 3 renderer here");
  EncodeOurs(state, frame);
}

void BM_EncodeLibpngDefaultsRendered(benchmark::State& state) {
  const engine::Texture& frame = RenderedFrame();
  if (frame.rgba.empty()) return state.SkipWithError("no OpenGL ES 3 renderer here");
  EncodeLibpng(state, frame, state.range(0) != 0);
}

}  // namespace

BENCHMARK(BM_EncodeOursRendered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeLibpngDefaultsRendered)->ArgName("rgb")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeOurs)->ArgName("opaque")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeLibpngDefaults)->ArgName("opaque")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeAndWriteOurs)
    ->ArgName("opaque")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
