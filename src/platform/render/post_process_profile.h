#pragma once
// A post-processing look: colour grading and vignette over the 3D image. The defaults change nothing.
#include <string>

#include "platform/content/field_codecs.h"

namespace engine {

struct PostProcessProfile {
  std::string name;
  float exposure = 0;  // stops: the colour is multiplied by 2^exposure
  Color tint{1, 1, 1, 1};
  float contrast = 1;    // around mid-grey
  float saturation = 1;  // 0 grey, 1 unchanged
  float vignette = 0;    // 0 none .. 1 corners fully vignetteColor
  Color vignetteColor{0, 0, 0, 1};
};

}  // namespace engine
