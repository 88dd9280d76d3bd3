/*
 * Turns a pair of GLSL sources into a linked program. Build compiles the vertex shader, then the
 * fragment shader, links them and keeps the program's id only if that worked; each failure frees
 * the GL objects made so far and passes on the driver's log. A GL context must be current for
 * building and for destruction.
 */
#include "platform/render/gl_program.h"

#include <fmt/format.h>

namespace engine {
namespace {

std::string InfoLog(GLuint object, bool program) {
  GLint length = 0;
  program ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length)
          : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  // GL's length counts the closing null, which the loop below strips. With a length of 0 the
  // single null goes too, leaving an empty string.
  std::string log(static_cast<size_t>(length > 0 ? length : 1), '\0');
  program ? glGetProgramInfoLog(object, length, nullptr, log.data())
          : glGetShaderInfoLog(object, length, nullptr, log.data());
  while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
  return log;
}

GLuint Compile(GLenum type, std::string_view source, std::string_view defines, std::string* error) {
  // The sources start with their #version line; the defines must follow it.
  size_t eol = source.find('\n');
  std::string full(source.substr(0, eol + 1));
  // Nothing is put between the parts, so the defines must end with a newline, or the source's
  // second line would join the last define.
  full += defines;
  full += source.substr(eol + 1);
  GLuint shader = glCreateShader(type);
  const char* text = full.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    *error = InfoLog(shader, false);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

GlProgram::~GlProgram() {
  if (id_) glDeleteProgram(id_);
}

bool GlProgram::Build(std::string_view name, std::string_view vertex, std::string_view fragment,
                      std::string* error, std::string_view defines) {
  std::string why;
  GLuint vs = Compile(GL_VERTEX_SHADER, vertex, defines, &why);
  GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, fragment, defines, &why) : 0;
  if (!vs || !fs) {
    // Only the vertex shader can be left over: Compile deletes a shader that fails.
    if (vs) glDeleteShader(vs);
    if (error) *error = fmt::format("shader {} does not compile: {}", name, why);
    return false;
  }
  id_ = glCreateProgram();
  glAttachShader(id_, vs);
  glAttachShader(id_, fs);
  glLinkProgram(id_);
  // Detached, the shader objects and their compiled forms are freed now; the program keeps what it
  // linked. Left attached they would live as long as the program.
  glDetachShader(id_, vs);
  glDetachShader(id_, fs);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (!ok) {
    if (error) *error = fmt::format("shader {} does not link: {}", name, InfoLog(id_, true));
    glDeleteProgram(id_);
    // Zero keeps the destructor from deleting the program again.
    id_ = 0;
    return false;
  }
  return true;
}

}  // namespace engine
