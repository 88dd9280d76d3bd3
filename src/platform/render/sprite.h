#pragma once
// A picture for the UI: a rectangle of a texture. A picture loaded from a file covers its whole
// texture; the texture is shared, so several sprites may cut one atlas.
#include <memory>
#include <string>

#include "platform/render/texture.h"

namespace engine {

// In texture pixels, rows counted from the top like Texture's.
struct SpriteRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct Sprite {
  std::shared_ptr<Texture> texture;
  SpriteRect rect;
  std::string name;

  // The sprite's own size in pixels (UI code sizes images from it).
  int Width() const { return rect.width; }
  int Height() const { return rect.height; }
};

}  // namespace engine
