#pragma once
// A frame description drawn at another size than the screen's: the 3D view keeps its projection,
// the UI's pixel measures (positions, sizes, font sizes, point sizes) scale with the picture.
namespace engine {
struct FrameDescription;
}

namespace sim {

// Sets `frame` to width x height, scaling what is measured in screen pixels from its old size.
void ScaleFrame(engine::FrameDescription& frame, int width, int height);

}  // namespace sim
