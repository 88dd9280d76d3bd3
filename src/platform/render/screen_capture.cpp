/*
 * Turns the running scene into a picture: Render describes the scene into frame_ and has the
 * renderer draw that description, and both capture calls end there. The renderer is made at the
 * first request, and the outcome of that one attempt is kept in tried_, renderer_ and reason_. A
 * capture at native size differs only in the screen size it sets for the length of the call.
 */
#include "platform/render/screen_capture.h"

#include <algorithm>
#include <cmath>

#include "platform/log/log.h"
#include "platform/loop/engine.h"
#include "platform/render/frame_renderer.h"

namespace engine {

ScreenCapture::ScreenCapture(Engine& engine) : engine_(engine) {}
// Defined here because the header only declares FrameRenderer, and the unique_ptr needs the full
// type to delete it.
ScreenCapture::~ScreenCapture() = default;

ScreenCapture& ScreenCapture::Of(Engine& engine) {
  return engine.Services().GetOrCreate<ScreenCapture>(
      [&engine] { return std::make_unique<ScreenCapture>(engine); });
}

FrameRenderer* ScreenCapture::Renderer() {
  if (!tried_) {
    tried_ = true;
    std::string error;
    renderer_ = FrameRenderer::Create(&error);
    if (!renderer_) {
      reason_ = error.empty() ? "no OpenGL ES 3 context" : error;
      Log::Warning("frames: no renderer, nothing will be drawn: {}", reason_);
    } else if (!renderer_->TextError().empty()) {
      Log::Warning("frames: texts will not be drawn: {}", renderer_->TextError());
    }
  }
  return renderer_.get();
}

bool ScreenCapture::Render(Texture& out) {
  FrameRenderer* renderer = Renderer();
  if (!renderer) return false;
  scene_.Describe(engine_, frame_);
  return renderer->Render(frame_, out);
}

std::shared_ptr<Texture> ScreenCapture::CaptureAtNativeSize() {
  ScreenInfo& screen = engine_.Screen();
  // The destructor puts the old size back after Capture has made its result, and also when an
  // exception leaves the function.
  struct Restore {
    ScreenInfo& screen;
    int width, height;
    ~Restore() {
      screen.width = width;
      screen.height = height;
    }
  } restore{screen, screen.width, screen.height};
  if (screen.nativeWidth > 0 && screen.nativeHeight > 0) {
    // A side of 1080 at scale 0.25 becomes 270.
    auto scaled = [this](int side) { return std::max(1, static_cast<int>(std::lround(side * photoScale_))); };
    screen.width = scaled(screen.nativeWidth);
    screen.height = scaled(screen.nativeHeight);
  }
  return Capture();
}

std::shared_ptr<Texture> ScreenCapture::Capture() {
  auto picture = std::make_shared<Texture>();
  if (!Render(*picture)) {
    const ScreenInfo& s = engine_.Screen();
    *picture = Texture(std::max(s.width, 0), std::max(s.height, 0));
    // Alpha is byte 3 of each RGBA pixel, so the fallback picture is opaque.
    for (size_t i = 3; i < picture->rgba.size(); i += 4) picture->rgba[i] = 255;
  }
  picture->name = "capture";
  return picture;
}

}  // namespace engine
