/*
 * Builds and frees a GL framebuffer with its colour texture and optional depth-stencil
 * renderbuffer. Resize creates these objects as well as replacing them, and records the size only
 * once the framebuffer is complete. Every method here, the destructor included, makes GL calls and
 * so needs the owning context current.
 */
#include "platform/render/render_target.h"

#include <fmt/format.h>

namespace engine {

RenderTarget::~RenderTarget() {
  Release();
}

void RenderTarget::Release() {
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (color_) glDeleteTextures(1, &color_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  framebuffer_ = color_ = depth_ = 0;
  width_ = height_ = 0;
}

bool RenderTarget::Resize(int width, int height, std::string* error) {
  // An unchanged size returns before any GL call and binds nothing; a rebuild leaves the new
  // framebuffer bound with the viewport untouched, so drawing still goes through Bind.
  if (framebuffer_ && width == width_ && height == height_) return true;
  Release();
  glGenTextures(1, &color_);
  glBindTexture(GL_TEXTURE_2D, color_);
  // Storage from glTexStorage2D is immutable, so a new size needs a new texture.
  glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, width, height);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
  if (depthStencil_) {
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
  }
  GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    if (error)
      *error = fmt::format("a {} x {} framebuffer is incomplete (status 0x{:04X})", width, height, status);
    Release();
    return false;
  }
  width_ = width;
  height_ = height;
  return true;
}

void RenderTarget::Bind() const {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glViewport(0, 0, width_, height_);
}

}  // namespace engine
