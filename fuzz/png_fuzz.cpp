// The PNG decoder.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/render/png_reader.h"

// Decodes each input straight from memory and drops the result, keeping nothing between inputs.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)engine::DecodePng(std::span<const std::uint8_t>(data, size));
  return 0;
}
