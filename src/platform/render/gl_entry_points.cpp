// The GLES 3 and EGL functions the renderer calls, defined here to open the system's libraries
// on the first call and forward to them (late_library.h). Only the functions in use are here: a
// new one gets a line below, its return type and parameters as <GLES3/gl3.h> or <EGL/egl.h>
// declare them, then its arguments.
#include <EGL/egl.h>
#include <GLES3/gl3.h>

#include "platform/system/late_library.h"

namespace {

// The GLES library's handle, opened by whichever wrapper below runs first, so a program that never
// draws never loads it. Two callers depend on it: GlFunction looks up each gl function in it, and
// Egl takes a null handle as the sign that EGL must not be opened either. It must not call Egl in
// turn: that would re-enter a local static while it is still being initialised, which is
// undefined.
void* Gles() {
  // A local static is initialised once, and C++ makes other threads wait while the first one does
  // it, so no lock is needed here. The result is kept whatever it is: a null from a failed opening
  // stays null until the process ends, and later calls do not try again. The name carries the ABI
  // number because the bare .so name is usually installed only with development packages.
  static void* const library = engine::OpenLateLibrary("libGLESv2.so.2");
  // Nothing in this file closes the handle, and the wrappers count on that: each keeps the address
  // it looked up in a static of its own, and that address would point into unmapped code once the
  // library was unloaded.
  return library;
}

// EGL is opened only with the GLES library: without either, EGL fails as it does without a
// driver (no display), so no GL function is ever reached.
void* Egl() {
  // The order matters: Gles runs first, so the first EGL call of the process also opens the GLES
  // library. Take a machine that has libEGL.so.1 but no libGLESv2.so.2: Gles returns null, the
  // right-hand side gives nullptr without touching libEGL, and the EGL wrappers then report
  // failure. If EGL were opened on its own, a context could be made there and the first gl call
  // after it would have no library to go to.
  static void* const library = Gles() ? engine::OpenLateLibrary("libEGL.so.1") : nullptr;
  // Null is an ordinary result here, not an error to stop at. It goes on to LateSymbol as the
  // handle, and the wrappers test what comes back, so a missing library reaches the caller as a
  // failed EGL call that it has to handle anyway.
  return library;
}

// Used by the gl wrappers alone, once for each function, from the initialiser of its static. They
// call the returned address without testing it, so this has to go through RequiredLateSymbol,
// where the EGL wrappers use LateSymbol and check for null. Most gl functions return void and
// could not tell their caller that the function was not found.
void* GlFunction(const char* name) { return engine::RequiredLateSymbol(Gles(), "the GL library", name); }

}  // namespace

// Defines one exported gl function. For glClear it gives a C function that looks up "glClear" on
// its first call, keeps the address in `real` and ends in `return real (mask);`, which C++ allows
// for void too. params and args bring their own parentheses, so the commas inside them do not
// split the macro's arguments. decltype(&name) takes the pointer type from the definition, and a
// parameter list that differs from the header's does not compile, as C functions cannot be
// overloaded. The macro is used outside the unnamed namespace: the linker must find these names
// for the renderer's calls.
#define VELKIN_GL(ret, name, params, args)                                            \
  extern "C" ret GL_APIENTRY name params {                                            \
    static const auto real = reinterpret_cast<decltype(&name)>(GlFunction(#name));    \
    return real args;                                                                 \
  }

// Like VELKIN_GL, but a function that was not found is a normal case. `return {}` then gives the
// zero of the return type: EGL_FALSE from eglInitialize, a null context from eglCreateContext, a
// null string from eglQueryString. From eglGetError it gives 0, which is neither EGL_SUCCESS
// (0x3000) nor an error code. The address is looked up once, so a null stays null and each later
// call fails the same way. A function returning void cannot use this macro, since `return {}` does
// not compile there.
#define VELKIN_EGL(ret, name, params, args)                                                   \
  extern "C" ret EGLAPIENTRY name params {                                                    \
    static const auto real = reinterpret_cast<decltype(&name)>(engine::LateSymbol(Egl(), #name)); \
    if (!real) return {};                                                                     \
    return real args;                                                                         \
  }

// clang-format off
VELKIN_EGL(EGLBoolean, eglBindAPI, (EGLenum api), (api))
VELKIN_EGL(EGLBoolean, eglChooseConfig, (EGLDisplay dpy, const EGLint *attrib_list, EGLConfig *configs, EGLint config_size, EGLint *num_config), (dpy, attrib_list, configs, config_size, num_config))
VELKIN_EGL(EGLContext, eglCreateContext, (EGLDisplay dpy, EGLConfig config, EGLContext share_context, const EGLint *attrib_list), (dpy, config, share_context, attrib_list))
VELKIN_EGL(EGLBoolean, eglDestroyContext, (EGLDisplay dpy, EGLContext ctx), (dpy, ctx))
VELKIN_EGL(EGLContext, eglGetCurrentContext, (void), ())
VELKIN_EGL(EGLDisplay, eglGetCurrentDisplay, (void), ())
VELKIN_EGL(EGLint, eglGetError, (void), ())
VELKIN_EGL(__eglMustCastToProperFunctionPointerType, eglGetProcAddress, (const char *procname), (procname))
VELKIN_EGL(EGLBoolean, eglInitialize, (EGLDisplay dpy, EGLint *major, EGLint *minor), (dpy, major, minor))
VELKIN_EGL(EGLBoolean, eglMakeCurrent, (EGLDisplay dpy, EGLSurface draw, EGLSurface read, EGLContext ctx), (dpy, draw, read, ctx))
VELKIN_EGL(const char *, eglQueryString, (EGLDisplay dpy, EGLint name), (dpy, name))
VELKIN_EGL(EGLBoolean, eglReleaseThread, (void), ())
VELKIN_EGL(EGLBoolean, eglTerminate, (EGLDisplay dpy), (dpy))

VELKIN_GL(void, glActiveTexture, (GLenum texture), (texture))
VELKIN_GL(void, glAttachShader, (GLuint program, GLuint shader), (program, shader))
VELKIN_GL(void, glBindBuffer, (GLenum target, GLuint buffer), (target, buffer))
VELKIN_GL(void, glBindFramebuffer, (GLenum target, GLuint framebuffer), (target, framebuffer))
VELKIN_GL(void, glBindRenderbuffer, (GLenum target, GLuint renderbuffer), (target, renderbuffer))
VELKIN_GL(void, glBindSampler, (GLuint unit, GLuint sampler), (unit, sampler))
VELKIN_GL(void, glBindTexture, (GLenum target, GLuint texture), (target, texture))
VELKIN_GL(void, glBindVertexArray, (GLuint array), (array))
VELKIN_GL(void, glBlendFuncSeparate, (GLenum sfactorRGB, GLenum dfactorRGB, GLenum sfactorAlpha, GLenum dfactorAlpha), (sfactorRGB, dfactorRGB, sfactorAlpha, dfactorAlpha))
VELKIN_GL(void, glBufferData, (GLenum target, GLsizeiptr size, const void *data, GLenum usage), (target, size, data, usage))
VELKIN_GL(void, glBufferSubData, (GLenum target, GLintptr offset, GLsizeiptr size, const void *data), (target, offset, size, data))
VELKIN_GL(GLenum, glCheckFramebufferStatus, (GLenum target), (target))
VELKIN_GL(void, glClear, (GLbitfield mask), (mask))
VELKIN_GL(void, glClearColor, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha), (red, green, blue, alpha))
VELKIN_GL(void, glClearDepthf, (GLfloat d), (d))
VELKIN_GL(void, glClearStencil, (GLint s), (s))
VELKIN_GL(void, glColorMask, (GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha), (red, green, blue, alpha))
VELKIN_GL(void, glCompileShader, (GLuint shader), (shader))
VELKIN_GL(GLuint, glCreateProgram, (void), ())
VELKIN_GL(GLuint, glCreateShader, (GLenum type), (type))
VELKIN_GL(void, glCullFace, (GLenum mode), (mode))
VELKIN_GL(void, glDeleteBuffers, (GLsizei n, const GLuint *buffers), (n, buffers))
VELKIN_GL(void, glDeleteFramebuffers, (GLsizei n, const GLuint *framebuffers), (n, framebuffers))
VELKIN_GL(void, glDeleteProgram, (GLuint program), (program))
VELKIN_GL(void, glDeleteRenderbuffers, (GLsizei n, const GLuint *renderbuffers), (n, renderbuffers))
VELKIN_GL(void, glDeleteSamplers, (GLsizei count, const GLuint *samplers), (count, samplers))
VELKIN_GL(void, glDeleteShader, (GLuint shader), (shader))
VELKIN_GL(void, glDeleteTextures, (GLsizei n, const GLuint *textures), (n, textures))
VELKIN_GL(void, glDeleteVertexArrays, (GLsizei n, const GLuint *arrays), (n, arrays))
VELKIN_GL(void, glDepthFunc, (GLenum func), (func))
VELKIN_GL(void, glDepthMask, (GLboolean flag), (flag))
VELKIN_GL(void, glDepthRangef, (GLfloat n, GLfloat f), (n, f))
VELKIN_GL(void, glDetachShader, (GLuint program, GLuint shader), (program, shader))
VELKIN_GL(void, glDisable, (GLenum cap), (cap))
VELKIN_GL(void, glDrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count))
VELKIN_GL(void, glDrawElements, (GLenum mode, GLsizei count, GLenum type, const void *indices), (mode, count, type, indices))
VELKIN_GL(void, glEnable, (GLenum cap), (cap))
VELKIN_GL(void, glEnableVertexAttribArray, (GLuint index), (index))
VELKIN_GL(void, glFinish, (void), ())
VELKIN_GL(void, glFramebufferRenderbuffer, (GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer), (target, attachment, renderbuffertarget, renderbuffer))
VELKIN_GL(void, glFramebufferTexture2D, (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level), (target, attachment, textarget, texture, level))
VELKIN_GL(void, glFrontFace, (GLenum mode), (mode))
VELKIN_GL(void, glGenBuffers, (GLsizei n, GLuint *buffers), (n, buffers))
VELKIN_GL(void, glGenFramebuffers, (GLsizei n, GLuint *framebuffers), (n, framebuffers))
VELKIN_GL(void, glGenRenderbuffers, (GLsizei n, GLuint *renderbuffers), (n, renderbuffers))
VELKIN_GL(void, glGenSamplers, (GLsizei count, GLuint *samplers), (count, samplers))
VELKIN_GL(void, glGenTextures, (GLsizei n, GLuint *textures), (n, textures))
VELKIN_GL(void, glGenVertexArrays, (GLsizei n, GLuint *arrays), (n, arrays))
VELKIN_GL(void, glGenerateMipmap, (GLenum target), (target))
VELKIN_GL(GLenum, glGetError, (void), ())
VELKIN_GL(void, glGetFloatv, (GLenum pname, GLfloat *data), (pname, data))
VELKIN_GL(void, glGetIntegerv, (GLenum pname, GLint *data), (pname, data))
VELKIN_GL(void, glGetProgramInfoLog, (GLuint program, GLsizei bufSize, GLsizei *length, GLchar *infoLog), (program, bufSize, length, infoLog))
VELKIN_GL(void, glGetProgramiv, (GLuint program, GLenum pname, GLint *params), (program, pname, params))
VELKIN_GL(void, glGetShaderInfoLog, (GLuint shader, GLsizei bufSize, GLsizei *length, GLchar *infoLog), (shader, bufSize, length, infoLog))
VELKIN_GL(void, glGetShaderiv, (GLuint shader, GLenum pname, GLint *params), (shader, pname, params))
VELKIN_GL(const GLubyte *, glGetString, (GLenum name), (name))
VELKIN_GL(GLint, glGetUniformLocation, (GLuint program, const GLchar *name), (program, name))
VELKIN_GL(void, glLinkProgram, (GLuint program), (program))
VELKIN_GL(void, glPixelStorei, (GLenum pname, GLint param), (pname, param))
VELKIN_GL(void, glReadPixels, (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void *pixels), (x, y, width, height, format, type, pixels))
VELKIN_GL(void, glRenderbufferStorage, (GLenum target, GLenum internalformat, GLsizei width, GLsizei height), (target, internalformat, width, height))
VELKIN_GL(void, glSamplerParameteri, (GLuint sampler, GLenum pname, GLint param), (sampler, pname, param))
VELKIN_GL(void, glShaderSource, (GLuint shader, GLsizei count, const GLchar *const*string, const GLint *length), (shader, count, string, length))
VELKIN_GL(void, glStencilFunc, (GLenum func, GLint ref, GLuint mask), (func, ref, mask))
VELKIN_GL(void, glStencilMask, (GLuint mask), (mask))
VELKIN_GL(void, glStencilOp, (GLenum fail, GLenum zfail, GLenum zpass), (fail, zfail, zpass))
VELKIN_GL(void, glTexImage2D, (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border, GLenum format, GLenum type, const void *pixels), (target, level, internalformat, width, height, border, format, type, pixels))
VELKIN_GL(void, glTexParameteri, (GLenum target, GLenum pname, GLint param), (target, pname, param))
VELKIN_GL(void, glTexStorage2D, (GLenum target, GLsizei levels, GLenum internalformat, GLsizei width, GLsizei height), (target, levels, internalformat, width, height))
VELKIN_GL(void, glTexSubImage2D, (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height, GLenum format, GLenum type, const void *pixels), (target, level, xoffset, yoffset, width, height, format, type, pixels))
VELKIN_GL(void, glUniform1f, (GLint location, GLfloat v0), (location, v0))
VELKIN_GL(void, glUniform1i, (GLint location, GLint v0), (location, v0))
VELKIN_GL(void, glUniform2f, (GLint location, GLfloat v0, GLfloat v1), (location, v0, v1))
VELKIN_GL(void, glUniform3f, (GLint location, GLfloat v0, GLfloat v1, GLfloat v2), (location, v0, v1, v2))
VELKIN_GL(void, glUniform3fv, (GLint location, GLsizei count, const GLfloat *value), (location, count, value))
VELKIN_GL(void, glUniform4f, (GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3), (location, v0, v1, v2, v3))
VELKIN_GL(void, glUniform4fv, (GLint location, GLsizei count, const GLfloat *value), (location, count, value))
VELKIN_GL(void, glUniformMatrix3fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat *value), (location, count, transpose, value))
VELKIN_GL(void, glUniformMatrix4fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat *value), (location, count, transpose, value))
VELKIN_GL(void, glUseProgram, (GLuint program), (program))
VELKIN_GL(void, glVertexAttrib3f, (GLuint index, GLfloat x, GLfloat y, GLfloat z), (index, x, y, z))
VELKIN_GL(void, glVertexAttribPointer, (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void *pointer), (index, size, type, normalized, stride, pointer))
VELKIN_GL(void, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))
// clang-format on
