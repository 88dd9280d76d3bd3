#pragma once
// libpng as a second, independent PNG reader for our files, and the size of libpng's own file at its
// defaults (adaptive filters, zlib level 6) as the yardstick for ours.
#include <png.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/texture.h"

namespace testing_support {

inline std::optional<engine::Texture> DecodeWithLibpng(const std::vector<std::uint8_t>& png,
                                                       std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
    error = image.message;
    return std::nullopt;
  }
  image.format = PNG_FORMAT_RGBA;
  engine::Texture t(static_cast<int>(image.width), static_cast<int>(image.height));
  if (!png_image_finish_read(&image, nullptr, t.rgba.data(), 0, nullptr)) {
    error = image.message;
    png_image_free(&image);
    return std::nullopt;
  }
  return t;
}

// libpng at its defaults (adaptive filters, zlib level 6), given RGB when the picture is opaque as
// ours writes it.
inline size_t LibpngDefaultSize(const engine::Texture& t, bool rgb) {
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return 0;
  }
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t n) {
        auto* v = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
        v->insert(v->end(), data, data + n);
      },
      nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(t.width), static_cast<png_uint_32>(t.height), 8,
               rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_bytep> rows(static_cast<size_t>(t.height));
  for (int y = 0; y < t.height; ++y) rows[static_cast<size_t>(y)] = const_cast<png_bytep>(t.Pixel(0, y));
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, rgb ? PNG_TRANSFORM_STRIP_FILLER_AFTER : PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return out.size();
}

}  // namespace testing_support
