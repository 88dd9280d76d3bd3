/*
 * Resizes a frame description in place: positions and sizes stretch per axis, while font and point
 * sizes, which have one measure, take the smaller of the two ratios.
 */
#include "sim/video/frame_scale.h"

#include <algorithm>

#include "platform/render/frame_description.h"

namespace sim {

void ScaleFrame(engine::FrameDescription& frame, int width, int height) {
  if (frame.width <= 0 || frame.height <= 0 || (frame.width == width && frame.height == height)) {
    frame.width = width;
    frame.height = height;
    return;
  }
  const glm::vec2 s(static_cast<float>(width) / static_cast<float>(frame.width),
                    static_cast<float>(height) / static_cast<float>(frame.height));
  // From 1000x2000 to 500x500, s is (0.5, 0.25) and uniform 0.25.
  const float uniform = std::min(s.x, s.y);
  for (engine::UiDraw& d : frame.ui) {
    d.center *= s;
    d.size *= s;
    d.fontSize *= uniform;
  }
  for (engine::PointsDraw& p : frame.points) p.sizePixels *= uniform;
  frame.width = width;
  frame.height = height;
}

}  // namespace sim
