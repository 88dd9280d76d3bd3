#pragma once
// Frames of the running scene on request: the photo capture of the app, the simulator's frame
// recorder and tests. One per engine (Of), owning the engine's only renderer, which it makes on
// first use. When no OpenGL ES 3 context can be had it says so once in the log, with the reason,
// and the engine goes on without frames.
#include <memory>
#include <string>

#include "platform/render/frame_description.h"
#include "platform/render/scene_renderer.h"
#include "platform/render/texture.h"

namespace engine {

class Engine;
class FrameRenderer;

class ScreenCapture {
 public:
  explicit ScreenCapture(Engine& engine);
  ~ScreenCapture();
  ScreenCapture(const ScreenCapture&) = delete;
  ScreenCapture& operator=(const ScreenCapture&) = delete;

  static ScreenCapture& Of(Engine& engine);

  // Renders the current scene now, at the screen's current size: whatever is switched off at this
  // moment is really absent. Without a renderer the picture is black, of the same size, so a photo
  // flow still runs its course.
  std::shared_ptr<Texture> Capture();
  // The same at the panel's native size, whatever size the live view is rendered at: a photo gets
  // every pixel of the screen. The scene is laid out for that size for this one frame (the rendering
  // size reads as the native size while it is described) and the rendering size is kept.
  std::shared_ptr<Texture> CaptureAtNativeSize();
  // Photos are drawn at this fraction of the native size (1: every pixel; each side at least one
  // pixel). For runs that play the photo flow many times and need its steps, not its pixels (the
  // simulator's monkey): the same passes, encoding and saving, a small part of the drawing.
  void SetPhotoScale(float scale) { photoScale_ = scale > 0 && scale < 1 ? scale : 1.0f; }
  float PhotoScale() const { return photoScale_; }
  // The same into `out`, reusing its buffer; false without a renderer (then `out` is untouched).
  bool Render(Texture& out);

  // The renderer, made on the first call; null without GL.
  FrameRenderer* Renderer();
  bool Available() { return Renderer() != nullptr; }
  // Why there is no renderer (empty while there is one or none was tried).
  const std::string& UnavailableReason() const { return reason_; }

 private:
  Engine& engine_;
  SceneRenderer scene_;
  FrameDescription frame_;
  std::unique_ptr<FrameRenderer> renderer_;
  bool tried_ = false;
  float photoScale_ = 1.0f;
  std::string reason_;
};

}  // namespace engine
