#pragma once
// The UI part of a frame from the scene: every enabled root canvas in draw order with its images,
// raw images and texts at their screen rectangles, then the particles that live on that canvas
// (the tap bursts) as small squares.
#include <cstddef>
#include <vector>

#include "platform/render/frame_description.h"

namespace engine {

class Canvas;
class Engine;

// The UI walk's lists, kept from frame to frame: their entries (texts included) are refilled in
// place, so a steady frame allocates nothing for them.
struct UiLists {
  struct OfCanvas {
    const Canvas* canvas = nullptr;
    std::vector<UiDraw> graphics, particles;
    size_t graphicsUsed = 0, particlesUsed = 0;
  };
  std::vector<Canvas*> roots;
  std::vector<OfCanvas> canvases;  // the first `canvasesUsed` are this frame's
  size_t canvasesUsed = 0;
};

// Refills `out.ui` (its entries reused in place, the rest dropped).
void DescribeUi(Engine& engine, FrameDescription& out, UiLists& lists);

}  // namespace engine
