#pragma once
// One picture of a run's frames in order, each with its number, time and reason underneath.
#include <string>
#include <vector>

#include "platform/render/texture.h"

namespace engine {
class FrameRenderer;
}

namespace sim {

struct SheetEntry {
  engine::Texture thumbnail;  // already small (see Thumbnail)
  std::string caption;
};

// The frame shrunk by whole-pixel box averaging to at most `width` pixels across (deterministic,
// unlike sampling a texture on the GPU).
engine::Texture Thumbnail(const engine::Texture& frame, int width);

// Lays the entries out in rows of up to `columns` cells and draws them with their captions. Empty
// when there is nothing to lay out or the renderer fails.
engine::Texture ComposeContactSheet(engine::FrameRenderer& renderer, const std::vector<SheetEntry>& entries,
                                    int columns = 8);

}  // namespace sim
