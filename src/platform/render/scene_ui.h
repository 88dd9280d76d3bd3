#pragma once
// The UI part of a frame from the scene: every enabled root canvas in draw order with its images,
// raw images and texts at their screen rectangles, then the particles that live on that canvas
// (the tap bursts) as small squares.
namespace engine {

class Engine;
struct FrameDescription;

void DescribeUi(Engine& engine, FrameDescription& out);

}  // namespace engine
