#pragma once
// A headless OpenGL ES 3 context through EGL: Mesa's surfaceless platform first, then each EGL
// device. No window surface: everything renders into framebuffer objects. Used from the thread
// that created it.
#include <memory>
#include <string>

namespace engine {

class EglContext {
 public:
  // Null and an error listing what was tried when no context can be had.
  static std::unique_ptr<EglContext> Create(std::string* error);
  ~EglContext();
  EglContext(const EglContext&) = delete;
  EglContext& operator=(const EglContext&) = delete;

  bool MakeCurrent();
  const std::string& Description() const { return description_; }  // e.g. "OpenGL ES 3.2 Mesa ... (llvmpipe)"
  // At process exit only: destroys the context, leaving this object empty (see egl_context.cpp).
  void EndForExit();

 private:
  EglContext() = default;
  void* display_ = nullptr;  // EGLDisplay
  void* context_ = nullptr;  // EGLContext
  std::string description_;
};

}  // namespace engine
