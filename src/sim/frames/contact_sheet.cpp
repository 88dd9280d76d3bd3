#include "sim/frames/contact_sheet.h"

#include <algorithm>
#include <memory>

#include "platform/render/frame_description.h"
#include "platform/render/frame_renderer.h"

namespace sim {
namespace {

constexpr int kPadding = 8;
constexpr int kCaptionHeight = 34;
constexpr float kCaptionPixels = 13;
constexpr int kMaxSide = 8192;

}  // namespace

engine::Texture Thumbnail(const engine::Texture& frame, int width) {
  if (frame.width <= 0 || frame.height <= 0 ||
      frame.rgba.size() != static_cast<size_t>(frame.width) * frame.height * 4)
    return {};
  const int step = std::max(1, (frame.width + width - 1) / std::max(width, 1));
  const int w = std::max(1, frame.width / step);
  const int h = std::max(1, frame.height / step);
  engine::Texture t(w, h);
  t.name = "thumbnail";
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned sum[4] = {0, 0, 0, 0};
      for (int dy = 0; dy < step; ++dy)
        for (int dx = 0; dx < step; ++dx) {
          const std::uint8_t* p = frame.Pixel(x * step + dx, y * step + dy);
          for (int c = 0; c < 4; ++c) sum[c] += p[c];
        }
      std::uint8_t* out = t.Pixel(x, y);
      const unsigned n = static_cast<unsigned>(step * step);
      for (int c = 0; c < 4; ++c) out[c] = static_cast<std::uint8_t>((sum[c] + n / 2) / n);
    }
  return t;
}

engine::Texture ComposeContactSheet(engine::FrameRenderer& renderer, const std::vector<SheetEntry>& entries,
                                    int columns) {
  if (entries.empty()) return {};
  int cellW = 0, cellH = 0;
  for (const SheetEntry& e : entries) {
    cellW = std::max(cellW, e.thumbnail.width);
    cellH = std::max(cellH, e.thumbnail.height);
  }
  columns = std::clamp(columns, 1, static_cast<int>(entries.size()));
  const int rows = (static_cast<int>(entries.size()) + columns - 1) / columns;
  const int strideX = cellW + kPadding;
  const int strideY = cellH + kCaptionHeight + kPadding;
  engine::FrameDescription sheet;
  sheet.width = kPadding + columns * strideX;
  sheet.height = kPadding + rows * strideY;
  // A sheet too large for one picture keeps its frames at a smaller scale.
  const float shrink =
      std::min(1.0f, static_cast<float>(kMaxSide) / static_cast<float>(std::max(sheet.width, sheet.height)));
  sheet.width = static_cast<int>(sheet.width * shrink);
  sheet.height = static_cast<int>(sheet.height * shrink);
  sheet.camera.clearColor = {0.12f, 0.12f, 0.14f, 1};

  for (size_t i = 0; i < entries.size(); ++i) {
    const SheetEntry& e = entries[i];
    const float x = static_cast<float>(kPadding + static_cast<int>(i) % columns * strideX) * shrink;
    const float y = static_cast<float>(kPadding + static_cast<int>(i) / columns * strideY) * shrink;
    engine::UiDraw picture;
    picture.size = glm::vec2(e.thumbnail.width, e.thumbnail.height) * shrink;
    picture.center = glm::vec2(x + cellW * shrink * 0.5f, y + cellH * shrink * 0.5f);
    picture.texture = std::make_shared<engine::Texture>(e.thumbnail);
    sheet.ui.push_back(std::move(picture));
    engine::UiDraw caption;
    caption.text = e.caption;
    caption.fontSize = kCaptionPixels * shrink;
    caption.color = {0.92f, 0.92f, 0.92f, 1};
    caption.size = glm::vec2(cellW, kCaptionHeight) * shrink;
    caption.center = glm::vec2(x + cellW * shrink * 0.5f, y + (cellH + kCaptionHeight * 0.5f) * shrink);
    caption.align = engine::TextAlign::Center;
    caption.verticalAlign = engine::TextVerticalAlign::Middle;
    sheet.ui.push_back(std::move(caption));
  }
  return renderer.Render(sheet);
}

}  // namespace sim
