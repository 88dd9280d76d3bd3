#pragma once
// Off-screen framebuffers: a colour texture (RGBA8, linear filtering, clamped) with an optional
// depth24/stencil8 renderbuffer, rebuilt when the size changes.
#include <GLES3/gl3.h>

#include <string>

namespace engine {

class RenderTarget {
 public:
  explicit RenderTarget(bool depthStencil) : depthStencil_(depthStencil) {}
  ~RenderTarget();
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  // False with a reason when the framebuffer is incomplete.
  bool Resize(int width, int height, std::string* error);
  void Bind() const;  // also sets the viewport
  // Frees the framebuffer and its storage; the next Resize makes them again.
  void Release();
  GLuint color() const { return color_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  bool depthStencil_;
  GLuint framebuffer_ = 0, color_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0;
};

}  // namespace engine
