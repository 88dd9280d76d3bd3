/*
 * Opens the preview window with its own OpenGL ES 3 context and draws the phone's screen and the
 * ImGui side panel in it. Screen images come in through TakeFrame and wait in one texture;
 * BeginPanel starts a panel frame, and Present draws texture and panel and swaps. SDL events go
 * through Translate, which feeds ImGui, follows resizes and turns input into PreviewEvents.
 * Translate and Present share the layout, so a click is mapped through the same rectangle the
 * screen is drawn in. TakeFrame, BeginPanel and Present first make the window's context current,
 * as the renderer has one of its own.
 */
#include "sim/preview/preview_window.h"

#include <EGL/egl.h>
#include <GLES3/gl3.h>
#include <SDL.h>
#include <fmt/format.h>
#include <imgui.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/render/font_library.h"
#include "platform/render/gl_program.h"
#include "sim/preview/imgui_gles3.h"

namespace sim {
namespace {

// Draws the quad without vertex buffers: gl_VertexID 0 to 3 gives the corners (0,0), (1,0), (0,1),
// (1,1), in the order a triangle strip needs. rect.xy is the lower left corner, since clip space
// has y pointing up.
const char* kQuadVertex = R"(#version 300 es
uniform vec4 rect;  // x, y, width, height in clip space
out vec2 vUv;
void main() {
  vec2 corner = vec2(gl_VertexID & 1, gl_VertexID >> 1);
  vUv = vec2(corner.x, 1.0 - corner.y);  // the screen's rows run top to bottom
  gl_Position = vec4(rect.xy + corner * rect.zw, 0.0, 1.0);
})";

const char* kQuadFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D screen;
in vec2 vUv;
out vec4 colour;
void main() { colour = vec4(texture(screen, vUv).rgb, 1.0); })";

PreviewKey KeyOf(SDL_Keycode k) {
  switch (k) {
    case SDLK_w: return PreviewKey::W;
    case SDLK_a: return PreviewKey::A;
    case SDLK_s: return PreviewKey::S;
    case SDLK_d: return PreviewKey::D;
    case SDLK_q: return PreviewKey::Q;
    case SDLK_e: return PreviewKey::E;
    case SDLK_UP: return PreviewKey::Up;
    case SDLK_DOWN: return PreviewKey::Down;
    case SDLK_LEFT: return PreviewKey::Left;
    case SDLK_RIGHT: return PreviewKey::Right;
    case SDLK_ESCAPE: return PreviewKey::Escape;
    case SDLK_BACKSPACE: return PreviewKey::Backspace;
    case SDLK_p: return PreviewKey::P;
    case SDLK_t: return PreviewKey::T;
    case SDLK_f: return PreviewKey::F;
    case SDLK_SPACE: return PreviewKey::Space;
    case SDLK_PERIOD: return PreviewKey::Period;
    case SDLK_F1: return PreviewKey::F1;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return PreviewKey::Ctrl;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return PreviewKey::Shift;
    default:
      // SDL's digit keycodes follow each other, so SDLK_4 gives Digit1 + 3. This needs Digit1 to
      // Digit9 to stay in one run in PreviewKey.
      if (k >= SDLK_1 && k <= SDLK_9) return static_cast<PreviewKey>(static_cast<int>(PreviewKey::Digit1) + (k - SDLK_1));
      return PreviewKey::Other;
  }
}

}  // namespace

// Owns the window, its context and what is drawn with them. Open fills it step by step and can
// stop at a failure, so the destructor tests the handles before releasing them.
struct PreviewWindow::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool imgui = false;
  std::unique_ptr<ImGuiGles3> panel = std::make_unique<ImGuiGles3>();
  std::unique_ptr<engine::GlProgram> program = std::make_unique<engine::GlProgram>();
  GLuint vao = 0, texture = 0;
  GLint rect = -1;
  int textureW = 0, textureH = 0;
  bool hasScreen = false;

  // GL objects need their context to be deleted, and the context goes before its window, so the
  // order is GL objects, ImGui, context, window, video subsystem.
  ~Impl() {
    if (context) {
      SDL_GL_MakeCurrent(window, context);
      if (texture) glDeleteTextures(1, &texture);
      if (vao) glDeleteVertexArrays(1, &vao);
      program.reset();
    }
    panel.reset();  // its GL objects, while the context is current
    if (imgui) {
      ImGui_ImplSDL2_Shutdown();
      ImGui::DestroyContext();
    }
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  // SDL skips the switch when it believes its context is still current, but the renderer's own
  // context may have been made current since: then SDL is told to let go first.
  void MakeCurrent() {
    // SDL's context can be compared as an EGL one because Open asks SDL for EGL under X11 as well.
    if (eglGetCurrentContext() == static_cast<EGLContext>(context)) return;
    SDL_GL_MakeCurrent(window, nullptr);
    SDL_GL_MakeCurrent(window, context);
  }
};

// Gives null with the reason in *error, which must not be a null pointer, when a step fails; the
// partly built window is then released by its destructors.
std::unique_ptr<PreviewWindow> PreviewWindow::Open(const PreviewWindowOptions& options, std::string* error) {
  std::unique_ptr<PreviewWindow> w(new PreviewWindow());
  w->options_ = options;
  // EGL under X11 too, as on Wayland: the same GL ES driver the renderer uses.
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
  SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    *error = fmt::format("no display for the window: {}", SDL_GetError());
    return nullptr;
  }
  // Made after SDL_InitSubSystem succeeded, so the SDL_QuitSubSystem in ~Impl is matched by one
  // start.
  w->impl_ = std::make_unique<Impl>();
  Impl& p = *w->impl_;
  // Without a desktop SDL falls back to drivers that show nothing; those only when asked for.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
    *error = "no display for the window: SDL found none (only its \"" + driver + "\" driver, which shows nothing)";
    return nullptr;
  }
  int width = options.width, height = options.height;
  if (width <= 0 || height <= 0) {
    SDL_Rect usable{0, 0, 1280, 800};
    SDL_GetDisplayUsableBounds(0, &usable);
    // A fitted window takes nine tenths of the usable height: 800 gives 720, and a 1080 x 1920
    // phone is then 405 wide, with the panel's width added. If that is over 95 percent of the
    // usable width, the width is cut to that and the height shrinks to keep the phone's shape.
    height = std::max(400, usable.h * 9 / 10);
    width = height * options.phoneWidth / std::max(1, options.phoneHeight) + WindowLayout::kPanelWidth;
    if (width > usable.w * 95 / 100) {
      width = usable.w * 95 / 100;
      height = std::min(height, (width - WindowLayout::kPanelWidth) * options.phoneHeight / std::max(1, options.phoneWidth));
    }
  }
  // SDL reads these when the window and context are created, so they must be set before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  p.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
  if (!p.window) {
    *error = fmt::format("the window cannot be opened: {}", SDL_GetError());
    return nullptr;
  }
  p.context = SDL_GL_CreateContext(p.window);
  if (!p.context) {
    *error = fmt::format("no OpenGL ES 3 context for the window: {}", SDL_GetError());
    return nullptr;
  }
  p.MakeCurrent();
  // Frames are paced by the simulation's clock, not by the display.
  SDL_GL_SetSwapInterval(0);

  std::string why;
  if (!p.program->Build("window screen", kQuadVertex, kQuadFragment, &why)) {
    *error = "the window cannot draw: " + why;
    return nullptr;
  }
  p.rect = p.program->Uniform("rect");
  glGenVertexArrays(1, &p.vao);
  glGenTextures(1, &p.texture);
  glBindTexture(GL_TEXTURE_2D, p.texture);
  // The texture has no mipmaps; with GL's default minifying filter it would be incomplete and
  // sample as black.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  p.imgui = true;
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // the panel's place is fixed; nothing to keep between runs
  // Popup titles and hints are Japanese: the panel uses the renderer's CJK face where there is one.
  std::string fontError;
  engine::FontPaths fonts = engine::LocateCjkFonts(&fontError);
  if (!fonts.regular.empty()) {
    ImFontConfig config;
    config.OversampleH = 1;
    config.PixelSnapH = true;
    io.Fonts->AddFontFromFileTTF(fonts.regular.c_str(), 16.0f, &config, io.Fonts->GetGlyphRangesJapanese());
  }
  // Covers the case that no CJK face went into the atlas: Latin text still shows.
  if (io.Fonts->Fonts.empty()) io.Fonts->AddFontDefault();
  ImGui::StyleColorsDark();
  ImGui_ImplSDL2_InitForOpenGL(p.window, p.context);
  if (!p.panel->Init(&why)) {
    *error = why;
    return nullptr;
  }
  int fbW = 0, fbH = 0;
  SDL_GL_GetDrawableSize(p.window, &fbW, &fbH);
  w->layout_ = WindowLayout::For(fbW, fbH, options.phoneWidth, options.phoneHeight);
  auto text = [](GLenum e) {
    // glGetString may return null, which std::string must not be built from.
    auto s = reinterpret_cast<const char*>(glGetString(e));
    return std::string(s ? s : "?");
  };
  w->description_ = fmt::format("{} x {} window, {} ({}), video driver {}", fbW, fbH, text(GL_VERSION), text(GL_RENDERER),
                                SDL_GetCurrentVideoDriver());
  return w;
}

// Defined here because Impl has to be complete where its unique_ptr deletes it.
PreviewWindow::~PreviewWindow() = default;

// Called by the front end with a drawn frame. The pixels are copied into the texture, so the image
// need not outlive the call, and an empty image leaves the last one showing.
void PreviewWindow::TakeFrame(const engine::Texture& screen, long long, double) {
  Impl& p = *impl_;
  if (screen.width <= 0 || screen.height <= 0) return;
  p.MakeCurrent();
  glBindTexture(GL_TEXTURE_2D, p.texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // Storage is allocated again when the size changes, as it can with the render scale; otherwise
  // the pixels are replaced in place.
  if (screen.width != p.textureW || screen.height != p.textureH) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, screen.width, screen.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, screen.rgba.data());
    p.textureW = screen.width;
    p.textureH = screen.height;
  } else {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, screen.width, screen.height, GL_RGBA, GL_UNSIGNED_BYTE, screen.rgba.data());
  }
  p.hasScreen = true;
}

// Returns whether the event is for the caller to handle; a false result may still have changed the
// layout or ImGui's state. out is reset first, so nothing stays from an earlier event.
bool PreviewWindow::Translate(const SDL_Event& e, int screenWidth, int screenHeight, PreviewEvent& out) {
  ImGui_ImplSDL2_ProcessEvent(&e);
  const SDL_Keymod mods = SDL_GetModState();
  out = PreviewEvent{};
  out.ctrl = (mods & KMOD_CTRL) != 0;
  out.shift = (mods & KMOD_SHIFT) != 0;
  auto at = [&](int x, int y) {
    out.onScreen = layout_.phone.Contains(x, y);
    out.point = layout_.ToPhone(x, y, screenWidth, screenHeight);
  };
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      out.kind = e.type == SDL_MOUSEBUTTONDOWN ? PreviewEvent::MouseDown : PreviewEvent::MouseUp;
      out.button = e.button.button == SDL_BUTTON_LEFT ? 1 : (e.button.button == SDL_BUTTON_RIGHT ? 3 : 2);
      at(e.button.x, e.button.y);
      // A press on the panel is the panel's.
      if (out.kind == PreviewEvent::MouseDown && layout_.panel.Contains(e.button.x, e.button.y)) return false;
      // A release is passed on even over the panel, so a drag that began on the phone can end
      // there.
      return true;
    case SDL_MOUSEMOTION:
      out.kind = PreviewEvent::MouseMove;
      at(e.motion.x, e.motion.y);
      out.motion = {static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel)};
      return true;
    case SDL_MOUSEWHEEL: {
      out.kind = PreviewEvent::Wheel;
      int x = 0, y = 0;
      // The position is asked from SDL, and a wheel turn off the phone's screen is not passed on.
      SDL_GetMouseState(&x, &y);
      at(x, y);
      out.wheel = static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
      return layout_.phone.Contains(x, y);
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Repeats of a held key are dropped: holding it gives one KeyDown until its KeyUp.
      if (e.type == SDL_KEYDOWN && e.key.repeat) return false;
      out.kind = e.type == SDL_KEYDOWN ? PreviewEvent::KeyDown : PreviewEvent::KeyUp;
      out.key = KeyOf(e.key.keysym.sym);
      return out.key != PreviewKey::Other;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        out.kind = PreviewEvent::FocusLost;
        return true;
      }
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        int fbW = 0, fbH = 0;
        SDL_GL_GetDrawableSize(impl_->window, &fbW, &fbH);
        layout_ = WindowLayout::For(fbW, fbH, options_.phoneWidth, options_.phoneHeight);
      }
      return false;
    default:
      return false;
  }
}

void PreviewWindow::BeginPanel() {
  impl_->MakeCurrent();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
}

void PreviewWindow::Present() {
  Impl& p = *impl_;
  p.MakeCurrent();
  ImGui::Render();
  int fbW = 0, fbH = 0;
  SDL_GL_GetDrawableSize(p.window, &fbW, &fbH);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, fbW, fbH);
  // glClear obeys the scissor box, so one left on would leave part of the window uncleared.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0.08f, 0.08f, 0.09f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  if (p.hasScreen) {
    const WindowRect& r = layout_.phone;
    // From pixels with y down to clip space with y up. In a window 800 high, a rectangle at y 100
    // and 600 high gets h = 1.5 and y = 1 - 2 * 700 / 800 = -0.75, so it spans -0.75 to 0.75.
    const float x = 2.0f * r.x / fbW - 1.0f, w = 2.0f * r.width / fbW;
    const float h = 2.0f * r.height / fbH, y = 1.0f - 2.0f * (r.y + r.height) / fbH;
    p.program->Use();
    glUniform4f(p.rect, x, y, w, h);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, p.texture);
    glBindVertexArray(p.vao);
    glDisable(GL_BLEND);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
  }
  p.panel->Draw(ImGui::GetDrawData(), fbW, fbH);
  // The swap is timed apart from the drawing, so time spent waiting in it can be told from the
  // panel's cost.
  const auto swapStart = std::chrono::steady_clock::now();
  SDL_GL_SwapWindow(p.window);
  swapSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - swapStart).count();
}

}  // namespace sim
