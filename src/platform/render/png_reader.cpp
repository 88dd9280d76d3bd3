/*
 * Turns PNG bytes into an RGBA8 texture, trying the plain decoder first and falling back to
 * libspng. In the fallback rc carries the first failure through the setup calls, and Fail turns it
 * into an empty result with a message for the caller.
 */
#include "platform/render/png_reader.h"

#include <fmt/format.h>
#include <spng.h>

#include <memory>

#include "platform/render/png_plain_decoder.h"

namespace engine {
namespace {

constexpr std::uint32_t kMaxSide = 16384;  // refuses absurd headers before allocating

struct ContextDeleter {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

std::string Reason(int rc) {
  // On a memory buffer these mean the data ended early.
  if (rc == SPNG_IO_EOF || rc == SPNG_IO_ERROR || rc == SPNG_EIO || rc == SPNG_EOF)
    return "unexpected end of data (truncated file?)";
  return spng_strerror(rc);
}

// Lets each failing path report and return in one statement; a null error just drops the message.
std::optional<Texture> Fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return std::nullopt;
}

}  // namespace

std::optional<Texture> DecodePng(std::span<const std::uint8_t> png, std::string* error) {
  if (png.empty()) return Fail(error, "PNG decoding failed: no data");
  // Most pictures take the short way; the rest, and every fault, go through libspng and its reasons.
  if (std::optional<Texture> plain = DecodePlainPng(png)) return plain;
  std::unique_ptr<spng_ctx, ContextDeleter> ctx(spng_ctx_new(0));
  if (!ctx) return Fail(error, "PNG decoding failed: out of memory");

  int rc = spng_set_png_buffer(ctx.get(), png.data(), png.size());
  // The limits must be set before the header is read, so an oversized picture fails here and never
  // reaches the texture's allocation.
  if (rc == 0) rc = spng_set_image_limits(ctx.get(), kMaxSide, kMaxSide);
  spng_ihdr ihdr{};
  if (rc == 0) rc = spng_get_ihdr(ctx.get(), &ihdr);
  if (rc != 0) return Fail(error, fmt::format("PNG decoding failed: {}", Reason(rc)));

  size_t size = 0;
  rc = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size);
  if (rc != 0) return Fail(error, fmt::format("PNG decoding failed: {}", Reason(rc)));

  Texture texture(static_cast<int>(ihdr.width), static_cast<int>(ihdr.height));
  // The decoder is told it may write size bytes, so the texture's buffer must match exactly.
  if (texture.rgba.size() != size) return Fail(error, "PNG decoding failed: unexpected decoded size");
  rc = spng_decode_image(ctx.get(), texture.rgba.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
  if (rc != 0) return Fail(error, fmt::format("PNG decoding failed: {}", Reason(rc)));
  return texture;
}

}  // namespace engine
