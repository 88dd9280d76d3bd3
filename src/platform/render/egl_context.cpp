#include "platform/render/egl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
#include <fmt/format.h>

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string_view>
#include <vector>

namespace engine {
namespace {

// EGL displays are shared per platform and device, and eglTerminate ends every context on one,
// so a display is only terminated when its last renderer goes.
std::mutex gDisplayMutex;
std::map<EGLDisplay, int> gDisplayUsers;
std::vector<EglContext*> gLiveContexts;  // under gDisplayMutex

bool HasExtension(const char* list, const char* name) {
  if (!list) return false;
  size_t n = std::strlen(name);
  for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  }
  return false;
}

std::string EglErrorName(EGLint e) {
  switch (e) {
    case EGL_NOT_INITIALIZED:
      return "EGL_NOT_INITIALIZED";
    case EGL_BAD_ACCESS:
      return "EGL_BAD_ACCESS";
    case EGL_BAD_ALLOC:
      return "EGL_BAD_ALLOC";
    case EGL_BAD_ATTRIBUTE:
      return "EGL_BAD_ATTRIBUTE";
    case EGL_BAD_CONFIG:
      return "EGL_BAD_CONFIG";
    case EGL_BAD_CONTEXT:
      return "EGL_BAD_CONTEXT";
    case EGL_BAD_DISPLAY:
      return "EGL_BAD_DISPLAY";
    case EGL_BAD_MATCH:
      return "EGL_BAD_MATCH";
    case EGL_BAD_PARAMETER:
      return "EGL_BAD_PARAMETER";
    default:
      return fmt::format("EGL error 0x{:04X}", e);
  }
}

// Keeps the GL driver that EGL loaded (Mesa's *_dri.so, libgallium) loaded until the process ends.
// EGL unloads it when its last display is terminated and loads it again for the next renderer:
// slow (the software driver carries LLVM), and what the unloaded driver still held in its own
// globals is then reported as leaked by the leak checker, from a module it can no longer name.
void PinGlDriver() {
  static std::once_flag pinned;
  std::call_once(pinned, [] {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
          const char* name = info->dlpi_name;
          if (!name || !*name) return 0;
          const std::string_view path(name);
          if (path.ends_with("_dri.so") || path.find("/libgallium") != std::string_view::npos)
            dlopen(name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);  // a reference that is never dropped
          return 0;
        },
        nullptr);
  });
}

// A process may end (std::exit, a death test's child) while a renderer is still alive. The driver's
// worker threads (llvmpipe keeps one per core) would then still run while the leak checker stops
// and scans every thread at exit, which it does not survive reliably ("LeakSanitizer has
// encountered a fatal error"). So at exit every live context and display is ended here, which joins
// those threads; handlers run in reverse order, so this comes before the leak check.
void EndAllAtExit() {
  std::lock_guard lock(gDisplayMutex);
  if (gLiveContexts.empty() && gDisplayUsers.empty()) return;
  eglMakeCurrent(eglGetCurrentDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  for (EglContext* c : gLiveContexts) c->EndForExit();
  gLiveContexts.clear();
  for (auto& [display, users] : gDisplayUsers) eglTerminate(display);
  gDisplayUsers.clear();
  eglReleaseThread();
}

void Release(EGLDisplay display) {
  std::lock_guard lock(gDisplayMutex);
  if (--gDisplayUsers[display] <= 0) {
    gDisplayUsers.erase(display);
    eglTerminate(display);
    if (gDisplayUsers.empty()) eglReleaseThread();  // the thread's EGL state, or it outlives us
  }
}

// One attempt on one display; on failure says why.
EGLContext ContextOn(EGLDisplay display, std::string* why) {
  if (display == EGL_NO_DISPLAY) {
    *why = "no display";
    return EGL_NO_CONTEXT;
  }
  {
    std::lock_guard lock(gDisplayMutex);
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
      *why = "eglInitialize failed: " + EglErrorName(eglGetError());
      return EGL_NO_CONTEXT;
    }
    ++gDisplayUsers[display];
  }
  auto fail = [&](std::string reason) {
    *why = std::move(reason);
    Release(display);
    return EGL_NO_CONTEXT;
  };
  const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
  if (!HasExtension(extensions, "EGL_KHR_surfaceless_context")) return fail("no EGL_KHR_surfaceless_context");
  if (!eglBindAPI(EGL_OPENGL_ES_API))
    return fail("eglBindAPI(OpenGL ES) failed: " + EglErrorName(eglGetError()));

  EGLConfig config = nullptr;
  const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
  EGLint count = 0;
  if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count == 0) {
    if (!HasExtension(extensions, "EGL_KHR_no_config_context")) return fail("no OpenGL ES 3 config");
    config = nullptr;  // EGL_NO_CONFIG_KHR
  }
  PinGlDriver();  // eglInitialize has loaded it
  const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
  if (context == EGL_NO_CONTEXT)
    return fail("eglCreateContext(ES 3.0) failed: " + EglErrorName(eglGetError()));
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    std::string reason = "eglMakeCurrent failed: " + EglErrorName(eglGetError());
    eglDestroyContext(display, context);
    return fail(reason);
  }
  return context;
}

std::vector<std::pair<std::string, EGLDisplay>> CandidateDisplays(std::string* notes) {
  std::vector<std::pair<std::string, EGLDisplay>> out;
  const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay || !HasExtension(client, "EGL_EXT_platform_base")) {
    *notes += "EGL has no platform displays (EGL_EXT_platform_base); ";
    return out;
  }
  if (HasExtension(client, "EGL_MESA_platform_surfaceless")) {
    out.emplace_back("surfaceless platform",
                     getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr));
  } else {
    *notes += "no EGL_MESA_platform_surfaceless; ";
  }
  auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
  if (queryDevices && HasExtension(client, "EGL_EXT_platform_device")) {
    EGLDeviceEXT devices[8];
    EGLint count = 0;
    if (queryDevices(8, devices, &count)) {
      for (EGLint i = 0; i < count; ++i) {
        out.emplace_back(fmt::format("EGL device {}", i),
                         getPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[i], nullptr));
      }
    }
  }
  return out;
}

}  // namespace

std::unique_ptr<EglContext> EglContext::Create(std::string* error) {
  std::string notes;
  for (auto& [name, display] : CandidateDisplays(&notes)) {
    std::string why;
    EGLContext context = ContextOn(display, &why);
    if (context == EGL_NO_CONTEXT) {
      notes += fmt::format("{}: {}; ", name, why);
      continue;
    }
    auto text = [](GLenum e) {
      auto s = reinterpret_cast<const char*>(glGetString(e));
      return std::string(s ? s : "?");
    };
    std::unique_ptr<EglContext> out(new EglContext());
    out->display_ = display;
    out->context_ = context;
    {
      static std::once_flag atExit;
      std::call_once(atExit, [] { std::atexit(EndAllAtExit); });
      std::lock_guard lock(gDisplayMutex);
      gLiveContexts.push_back(out.get());
    }
    out->description_ = fmt::format("{} ({}, {})", text(GL_VERSION), text(GL_RENDERER), name);
    return out;
  }
  if (error) {
    if (!notes.empty()) notes.resize(notes.size() - 2);
    *error = fmt::format(
        "no headless OpenGL ES 3 context: {}. Mesa's EGL (libegl-mesa0) and its software driver "
        "(libgl1-mesa-dri, llvmpipe) are needed; LIBGL_ALWAYS_SOFTWARE=1 forces the software driver",
        notes.empty() ? "EGL offers no display" : notes);
  }
  return nullptr;
}

void EglContext::EndForExit() {
  if (display_) eglDestroyContext(static_cast<EGLDisplay>(display_), static_cast<EGLContext>(context_));
  display_ = nullptr;  // its display is terminated with the others
  context_ = nullptr;
}

EglContext::~EglContext() {
  {
    std::lock_guard lock(gDisplayMutex);
    std::erase(gLiveContexts, this);
  }
  if (!display_) return;
  auto display = static_cast<EGLDisplay>(display_);
  if (eglGetCurrentContext() == static_cast<EGLContext>(context_)) {
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }
  eglDestroyContext(display, static_cast<EGLContext>(context_));
  Release(display);
}

bool EglContext::MakeCurrent() {
  auto display = static_cast<EGLDisplay>(display_);
  auto context = static_cast<EGLContext>(context_);
  if (eglGetCurrentContext() == context) return true;
  return eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) == EGL_TRUE;
}

}  // namespace engine
