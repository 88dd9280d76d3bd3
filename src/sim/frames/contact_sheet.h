#pragma once
// One picture of a run's frames in order, each with its caption underneath, made from the frame
// files at the end of the run: a row of cells is decoded, drawn and written at a time, so the
// sheet costs the memory of one row whatever the number of frames. A run with more frames than
// the sheet has cells shows an even spread of them, the first and the last included.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/render/texture.h"

namespace engine {
class FrameRenderer;
}

namespace sim {

struct SheetCell {
  std::filesystem::path picture;  // a PNG
  std::string caption;
};

struct SheetLayout {
  int columns = 8;
  int maxRows = 12;
  int thumbnailWidth = 180;
};

// The frame shrunk by whole-pixel box averaging to at most `width` pixels across (deterministic,
// unlike sampling a texture on the GPU).
engine::Texture Thumbnail(const engine::Texture& frame, int width);

// Which of `count` frames a sheet of `cells` cells shows: all, or an even spread keeping the first
// and the last.
std::vector<size_t> SheetSelection(size_t count, size_t cells);

// Writes the sheet to `file`. False with `error` when there is nothing to show, a picture cannot
// be read or the renderer fails.
bool WriteContactSheet(engine::FrameRenderer& renderer, const std::vector<SheetCell>& cells,
                       const std::filesystem::path& file, std::string* error, const SheetLayout& layout = {});

}  // namespace sim
