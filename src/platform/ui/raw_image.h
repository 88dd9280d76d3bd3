#pragma once
// A whole texture on a canvas (the photo preview), drawn in its colour.
#include <memory>

#include "platform/render/texture.h"
#include "platform/ui/graphic.h"

namespace engine {

class RawImage final : public Graphic {
 public:
  std::shared_ptr<Texture> texture;

  static void DescribeFields(Fields<RawImage>& f) {
    DescribeGraphicFields(f);
    f.Add("texture", &RawImage::texture);
  }
};

}  // namespace engine
