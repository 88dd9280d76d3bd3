#pragma once
// A texture in main memory: RGBA8 pixels, rows top to bottom. The renderer uploads it when its
// revision changes; capture and the image loader produce it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct Texture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
  std::string name;
  std::uint64_t revision = 0;      // bump after changing the pixels
  // A picture loaded to be decoded when first drawn (Resources::SetDecodePicturesOnUse): its PNG
  // file, with `rgba` left empty; the renderer decodes it as it uploads it. Null otherwise.
  std::shared_ptr<const std::vector<std::uint8_t>> png;

  Texture() = default;
  Texture(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 0) {}

  std::uint8_t* Pixel(int x, int y) { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
  const std::uint8_t* Pixel(int x, int y) const {
    return rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
  }
};

}  // namespace engine
