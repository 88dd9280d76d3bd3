#pragma once
// A picture on a canvas: a sprite (or a plain rectangle without one) drawn in its colour.
#include <memory>

#include "platform/render/sprite.h"
#include "platform/ui/graphic.h"

namespace engine {

class Image final : public Graphic {
 public:
  std::shared_ptr<Sprite> sprite;

  static void DescribeFields(Fields<Image>& f) {
    DescribeGraphicFields(f);
    f.Add("sprite", &Image::sprite);
  }
};

}  // namespace engine
