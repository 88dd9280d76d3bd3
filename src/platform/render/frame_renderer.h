#pragma once
// The renderer: draws a FrameDescription off-screen with OpenGL ES 3 (headless EGL, Mesa's
// llvmpipe when there is no GPU) and reads the pixels back. Same inputs, same pixels on the same
// machine. One thread: create, render and destroy a renderer on the same thread.
//
// Order within a frame: clear, background (the camera picture), depth/stencil clear, world (stencil
// masks, opaque, transparent), points, UI, read-back. Without a blur the colour grade is applied by
// the world's shaders as they draw and the image is drawn upside down, so the frame takes no
// full-screen pass beyond the world; with a blur the world is blurred at a reduced size, then graded
// and turned in one pass.
#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "platform/render/frame_description.h"
#include "platform/render/texture.h"

namespace engine {

struct FrameRendererOptions {
  // Font files (a TrueType/OpenType collection's Japanese face, or a single font). Empty:
  // Noto Sans CJK from the usual font folders.
  std::string regularFont;
  std::string boldFont;  // empty with regularFont set: the regular face is emboldened
};

class FrameRenderer {
 public:
  // Null with a clear error when no OpenGL ES 3 context can be had (no display, no driver).
  // A missing font does not fail creation: texts then draw nothing and TextError says why.
  static std::unique_ptr<FrameRenderer> Create(std::string* error);
  static std::unique_ptr<FrameRenderer> Create(const FrameRendererOptions& options, std::string* error);
  ~FrameRenderer();
  FrameRenderer(const FrameRenderer&) = delete;
  FrameRenderer& operator=(const FrameRenderer&) = delete;

  // RGBA8, rows top to bottom, alpha 255. A frame of no pixels, or one the GL cannot hold,
  // gives an empty texture and an error in the log.
  Texture Render(const FrameDescription& frame);
  // The same into `out`, reusing its buffer; its revision is bumped.
  bool Render(const FrameDescription& frame, Texture& out);
  // Draws frames at this fraction of their size (0 < scale <= 1; default 1): a window that shows
  // the screen smaller draws only the pixels it shows. The UI keeps its layout in screen pixels.
  void SetScale(float scale);
  float Scale() const;

  // The last rendered frame read back again, drawing nothing; false before the first frame and
  // after ReleaseTargets.
  bool ReadBack(Texture& out);
  // Frees the framebuffers (at full screen size some 17 MB) until the next frame makes them again:
  // for a frame drawn now and then at another size than the frames around it.
  void ReleaseTargets();

  // The size the element's text takes when laid out in its rect (width of the widest line,
  // height of all lines); zero without fonts.
  glm::vec2 MeasureText(const UiDraw& element);

  const std::string& TextError() const;    // empty when the fonts loaded
  const std::string& Description() const;  // GL version and renderer, for the log

 private:
  struct Impl;
  explicit FrameRenderer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
