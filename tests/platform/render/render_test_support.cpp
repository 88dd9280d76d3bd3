/*
 * Gives the renderer tests one lazily created FrameRenderer for the whole run, PNG input and
 * output through libspng, ready-made frames and draws, and pixel queries. The queries build on
 * each other: IsColor wraps Near as a predicate, and Count and BoundsOf run such a predicate over
 * the whole image.
 */
#include "render_test_support.h"

#include <spng.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>
#include <iterator>
#include <memory>
#include <vector>

namespace engine::test {
namespace {

std::unique_ptr<FrameRenderer> gRenderer;
std::string gWhy;
// Separates "not tried yet" from "tried and failed", since the renderer is null in both cases. A
// failed creation is thus not repeated, and later callers get the first reason again.
bool gTried = false;

// Destroys the renderer before static destruction, while the GL driver is still intact.
class RendererEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { gRenderer.reset(); }
};
// The variable exists only so that registration happens during static initialization, before the
// tests run. GoogleTest takes ownership of the environment and deletes it.
[[maybe_unused]] auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new RendererEnvironment);

struct SpngDeleter {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

}  // namespace

FrameRenderer* SharedRenderer(std::string* why) {
  if (!gTried) {
    gTried = true;
    gRenderer = FrameRenderer::Create(&gWhy);
  }
  if (why) *why = gWhy;
  return gRenderer.get();
}

bool ReadPng(const std::string& path, Texture& out, std::string* error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    *error = path + ": cannot be opened";
    return false;
  }
  std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::unique_ptr<spng_ctx, SpngDeleter> ctx(spng_ctx_new(0));
  size_t size = 0;
  struct spng_ihdr ihdr {};
  // libspng returns 0 for success, so each step runs only if the ones before it succeeded and e
  // keeps the first error.
  int e = spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size());
  if (!e) e = spng_get_ihdr(ctx.get(), &ihdr);
  if (!e) e = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size);
  if (e) {
    *error = path + ": " + spng_strerror(e);
    return false;
  }
  // From here on out has been replaced, so a later failure leaves it changed.
  out = Texture(static_cast<int>(ihdr.width), static_cast<int>(ihdr.height));
  // Decoding writes straight into the texture's buffer, so the sizes must agree. RGBA8 takes 4
  // bytes a pixel: a 2 by 3 image needs 24.
  if (size != out.rgba.size()) {
    *error = path + ": unexpected decoded size";
    return false;
  }
  if ((e = spng_decode_image(ctx.get(), out.rgba.data(), size, SPNG_FMT_RGBA8, 0))) {
    *error = path + ": " + spng_strerror(e);
    return false;
  }
  return true;
}

bool WritePng(const std::string& path, const Texture& image, std::string* error) {
  std::unique_ptr<spng_ctx, SpngDeleter> ctx(spng_ctx_new(SPNG_CTX_ENCODER));
  spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  struct spng_ihdr ihdr {};
  ihdr.width = static_cast<uint32_t>(image.width);
  ihdr.height = static_cast<uint32_t>(image.height);
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  int e = spng_set_ihdr(ctx.get(), &ihdr);
  if (!e)
    e = spng_encode_image(ctx.get(), image.rgba.data(), image.rgba.size(), SPNG_FMT_PNG,
                          SPNG_ENCODE_FINALIZE);
  size_t length = 0;
  // The finished buffer now belongs to the caller, which is why it is released with free below.
  void* png = e ? nullptr : spng_get_png_buffer(ctx.get(), &length, &e);
  if (!png) {
    *error = path + ": " + spng_strerror(e);
    return false;
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(static_cast<const char*>(png), static_cast<std::streamsize>(length));
  std::free(png);
  // Checked once after the write, this catches a file that could not be opened as well as a failed
  // write.
  if (!file) {
    *error = path + ": cannot be written";
    return false;
  }
  return true;
}

FrameDescription OrthoFrame(int width, int height) {
  FrameDescription f;
  f.width = width;
  f.height = height;
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  // Half extents of the view, with the shorter side kept at 1: 400 by 200 gives sx 2 and sy 1, and
  // 200 by 400 gives sx 1 and sy 2. Both sizes must be above zero.
  const float sx = aspect >= 1 ? aspect : 1, sy = aspect >= 1 ? 1 : 1 / aspect;
  f.camera.view = glm::lookAt(glm::vec3(0, 0, 10), glm::vec3(0), glm::vec3(0, 1, 0));
  f.camera.projection = glm::ortho(-sx, sx, -sy, sy, 0.1f, 100.0f);
  f.camera.clearColor = {0, 0, 0, 1};
  return f;
}

MeshDraw Unlit(MeshKind mesh, glm::mat4 model, glm::vec4 color) {
  MeshDraw d;
  d.mesh = mesh;
  d.model = model;
  d.material.color = color;
  d.material.unlit = true;
  return d;
}

Rgba At(const Texture& t, int x, int y) {
  const std::uint8_t* p = t.Pixel(x, y);
  return {p[0], p[1], p[2], p[3]};
}

bool Near(const Texture& t, int x, int y, glm::vec4 color, int tolerance) {
  Rgba p = At(t, x, y);
  // The expected channel is rounded to the nearest byte: 0.5 becomes 128, and a tolerance of 2
  // accepts 126 to 130. Alpha is not compared.
  auto close = [&](int v, float c) { return std::abs(v - static_cast<int>(c * 255.0f + 0.5f)) <= tolerance; };
  return close(p.r, color.x) && close(p.g, color.y) && close(p.b, color.z);
}

PixelTest IsColor(glm::vec4 color, int tolerance) {
  return [color, tolerance](const Texture& t, int x, int y) { return Near(t, x, y, color, tolerance); };
}

int Count(const Texture& t, const PixelTest& test) {
  int n = 0;
  for (int y = 0; y < t.height; ++y) {
    for (int x = 0; x < t.width; ++x) n += test(t, x, y) ? 1 : 0;
  }
  return n;
}

Box BoundsOf(const Texture& t, const PixelTest& test) {
  // Starts inside out, so the first matching pixel sets all four edges.
  Box b{t.width, t.height, -1, -1};
  for (int y = 0; y < t.height; ++y) {
    for (int x = 0; x < t.width; ++x) {
      if (!test(t, x, y)) continue;
      b.left = std::min(b.left, x);
      b.top = std::min(b.top, y);
      b.right = std::max(b.right, x);
      b.bottom = std::max(b.bottom, y);
    }
  }
  // No pixel matched, so the default box is returned, which counts as empty.
  if (b.right < 0) return Box{};
  return b;
}

bool SamePixels(const Texture& a, const Texture& b) {
  return a.width == b.width && a.height == b.height && a.rgba == b.rgba;
}

}  // namespace engine::test
