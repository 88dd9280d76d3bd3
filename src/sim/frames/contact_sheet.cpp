/*
 * Chooses the frames to show, measures them from their PNG headers, then draws and writes the
 * sheet one row of cells at a time. Measuring and shrinking must use the same arithmetic, because
 * the cell size and the sheet's dimensions are fixed before the first picture is decoded. A
 * failure part way returns without finishing the writer, whose destructor then removes the
 * temporary file.
 */
#include "sim/frames/contact_sheet.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/render/frame_description.h"
#include "platform/render/frame_renderer.h"
#include "platform/render/png_reader.h"
#include "sim/frames/png_stream_writer.h"

namespace sim {
namespace {

constexpr int kPadding = 8;
constexpr int kCaptionHeight = 34;
constexpr float kCaptionPixels = 13;

// Thumbnail's size for a frame of w x h, without making it.
std::pair<int, int> ThumbnailSize(int w, int h, int width) {
  // Dividing with rounding up keeps the result within the width: for 180, a frame 1000 across
  // gives step 6 and 166 pixels, where step 5 would give 200.
  const int step = std::max(1, (w + width - 1) / std::max(width, 1));
  return {std::max(1, w / step), std::max(1, h / step)};
}

// The size a PNG file declares (its header), without decoding it.
bool PngSize(const std::filesystem::path& file, int& w, int& h) {
  std::ifstream in(file, std::ios::binary);
  // Covers the 8-byte signature, the first chunk's length and type, and then the big-endian width
  // at byte 16 and height at byte 20.
  unsigned char head[24] = {};
  if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
  auto u32 = [&](int at) { return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3]; };
  w = u32(16);
  h = u32(20);
  return w > 0 && h > 0 && head[1] == 'P' && head[2] == 'N' && head[3] == 'G';
}

std::shared_ptr<engine::Texture> LoadThumbnail(const std::filesystem::path& file, int width, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string why;
  auto picture = engine::DecodePng(bytes, &why);
  if (!picture) {
    if (error) *error = fmt::format("{}: cannot be read: {}", file.string(), why);
    return nullptr;
  }
  return std::make_shared<engine::Texture>(Thumbnail(*picture, width));
}

}  // namespace

engine::Texture Thumbnail(const engine::Texture& frame, int width) {
  // A frame whose byte count does not match its dimensions gives an empty texture.
  if (frame.width <= 0 || frame.height <= 0 ||
      frame.rgba.size() != static_cast<size_t>(frame.width) * frame.height * 4)
    return {};
  const int step = std::max(1, (frame.width + width - 1) / std::max(width, 1));
  const auto [w, h] = ThumbnailSize(frame.width, frame.height, width);
  engine::Texture t(w, h);
  t.name = "thumbnail";
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned sum[4] = {0, 0, 0, 0};
      for (int dy = 0; dy < step; ++dy)
        for (int dx = 0; dx < step; ++dx) {
          // Pixels beyond the last whole block are left out: at step 6, a width of 1000 uses
          // columns 0 to 995.
          const std::uint8_t* p = frame.Pixel(x * step + dx, y * step + dy);
          for (int c = 0; c < 4; ++c) sum[c] += p[c];
        }
      std::uint8_t* out = t.Pixel(x, y);
      const unsigned n = static_cast<unsigned>(step * step);
      // Adding half of n rounds to nearest: a sum of 90 over 36 pixels gives 3, not 2.
      for (int c = 0; c < 4; ++c) out[c] = static_cast<std::uint8_t>((sum[c] + n / 2) / n);
    }
  return t;
}

std::vector<size_t> SheetSelection(size_t count, size_t cells) {
  std::vector<size_t> chosen;
  if (count == 0 || cells == 0) return chosen;
  // A single cell is handled here, showing the first frame, because the spread below divides by
  // cells - 1.
  if (count <= cells || cells == 1) {
    for (size_t i = 0; i < std::min(count, cells); ++i) chosen.push_back(i);
    return chosen;
  }
  // Rounded even spacing: 12 frames in 4 cells give 0, 4, 7 and 11. With more frames than cells
  // the spacing exceeds one, so no frame repeats.
  for (size_t i = 0; i < cells; ++i) chosen.push_back((i * (count - 1) + (cells - 1) / 2) / (cells - 1));
  return chosen;
}

bool WriteContactSheet(engine::FrameRenderer& renderer, const std::vector<SheetCell>& all,
                       const std::filesystem::path& file, std::string* error, const SheetLayout& layout) {
  auto fail = [&](std::string message) {
    if (error) *error = std::move(message);
    return false;
  };
  const std::vector<size_t> chosen =
      SheetSelection(all.size(), static_cast<size_t>(std::max(1, layout.columns) * std::max(1, layout.maxRows)));
  if (chosen.empty()) return fail("no frames for the contact sheet");
  int cellW = 0, cellH = 0;
  // Every cell gets the size of the largest thumbnail, so frames of different sizes can share a
  // sheet. An unreadable header fails here, before any output file is opened.
  for (size_t i : chosen) {
    int w = 0, h = 0;
    if (!PngSize(all[i].picture, w, h)) return fail(fmt::format("{}: not a PNG picture", all[i].picture.string()));
    const auto [tw, th] = ThumbnailSize(w, h, layout.thumbnailWidth);
    cellW = std::max(cellW, tw);
    cellH = std::max(cellH, th);
  }
  // Fewer frames than columns narrow the sheet: 3 frames make it 3 cells wide, not 8.
  const int columns = std::clamp(layout.columns, 1, static_cast<int>(chosen.size()));
  const int rows = (static_cast<int>(chosen.size()) + columns - 1) / columns;
  const int strideX = cellW + kPadding;
  const int strideY = cellH + kCaptionHeight + kPadding;
  const int width = kPadding + columns * strideX;
  // The strip heights below must add up to this, one strideY for each row plus the last strip's
  // extra padding, or the writer's Finish fails.
  const int height = kPadding + rows * strideY;
  auto png = PngStreamWriter::Open(file, width, height, error);
  if (!png) return false;

  engine::FrameDescription strip;
  strip.width = width;
  strip.camera.clearColor = {0.12f, 0.12f, 0.14f, 1};
  engine::Texture pixels;
  for (int row = 0; row < rows; ++row) {
    // Each strip holds one row of cells and the padding above it; the last one the padding below too.
    strip.height = strideY + (row == rows - 1 ? kPadding : 0);
    strip.ui.clear();
    for (int col = 0; col < columns; ++col) {
      const size_t n = static_cast<size_t>(row * columns + col);
      // The last row may be partly filled; its remaining cells stay in the clear colour.
      if (n >= chosen.size()) break;
      const SheetCell& cell = all[chosen[n]];
      auto thumb = LoadThumbnail(cell.picture, layout.thumbnailWidth, error);
      if (!thumb) return false;
      const float x = static_cast<float>(kPadding + col * strideX);
      const float y = static_cast<float>(kPadding);
      engine::UiDraw picture;
      picture.size = glm::vec2(thumb->width, thumb->height);
      // Centres a thumbnail smaller than the cell; the caption below is placed from the cell's
      // height, so captions in a row line up.
      picture.center = glm::vec2(x + cellW * 0.5f, y + cellH * 0.5f);
      picture.texture = std::move(thumb);
      strip.ui.push_back(std::move(picture));
      engine::UiDraw caption;
      caption.text = cell.caption;
      caption.fontSize = kCaptionPixels;
      caption.color = {0.92f, 0.92f, 0.92f, 1};
      caption.size = glm::vec2(cellW, kCaptionHeight);
      caption.center = glm::vec2(x + cellW * 0.5f, y + cellH + kCaptionHeight * 0.5f);
      caption.align = engine::TextAlign::Center;
      caption.verticalAlign = engine::TextVerticalAlign::Middle;
      strip.ui.push_back(std::move(caption));
    }
    // The strip starts with the padding above the row: row r covers sheet rows from r * strideY.
    if (!renderer.Render(strip, pixels)) return fail("the contact sheet could not be drawn");
    if (!png->AddRows(pixels, strip.height)) return fail(fmt::format("{}: cannot be written", file.string()));
  }
  // Lets go of the last row's thumbnails before the file is completed.
  strip.ui.clear();
  return png->Finish(error);
}

}  // namespace sim
