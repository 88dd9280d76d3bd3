#pragma once
// A linked GLSL ES program. Internal to the renderer: includes the GL header.
#include <GLES3/gl3.h>

#include <string>
#include <string_view>

namespace engine {

class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  // `defines` go right after the #version line. False with the compiler's log in `error`.
  bool Build(std::string_view name, std::string_view vertex, std::string_view fragment, std::string* error,
             std::string_view defines = {});
  void Use() const { glUseProgram(id_); }
  GLint Uniform(const char* name) const { return glGetUniformLocation(id_, name); }
  GLuint id() const { return id_; }

 private:
  GLuint id_ = 0;
};

}  // namespace engine
