#pragma once
// The preview's window: an SDL2 window with an OpenGL ES 3 context, the phone's screen fitted into
// its left part and the side panel (Dear ImGui) beside it, never over it. The phone's picture
// comes from the front end's renderer (its own context) as pixels, so the panel can never be part
// of a photo or a frame.
#include <glm/vec2.hpp>
#include <memory>
#include <string>

#include "platform/render/frame_sink.h"
#include "sim/preview/input_mapper.h"
#include "sim/preview/window_layout.h"

union SDL_Event;

namespace sim {

struct PreviewWindowOptions {
  int phoneWidth = 1080, phoneHeight = 1920;  // the phone's native screen, for its shape
  int width = 0, height = 0;                  // 0: fitted to the desktop
  std::string title = "velkin-sim play";
};

class PreviewWindow : public engine::FrameSink {
 public:
  // Null with the reason when no display or no GL ES 3 context can be had.
  static std::unique_ptr<PreviewWindow> Open(const PreviewWindowOptions& options, std::string* error);
  ~PreviewWindow() override;

  // The window wants every frame the simulation makes.
  bool WantsFrame(long long, double) override { return true; }
  void TakeFrame(const engine::Texture& screen, long long frame, double seconds) override;

  // An SDL event as the mapper reads it; false for events that are not input (and for input the
  // panel takes). `screenWidth/Height`: the app's screen size now.
  bool Translate(const SDL_Event& event, int screenWidth, int screenHeight, PreviewEvent& out);
  // Starts the panel's frame (ImGui), after the events were given to it.
  void BeginPanel();
  // Draws the phone's screen and the panel, and shows them.
  void Present();

  const WindowLayout& Layout() const { return layout_; }
  // How long the last Present() took to swap the buffers (the display's share of it).
  double LastSwapSeconds() const { return swapSeconds_; }
  const std::string& Description() const { return description_; }

 private:
  PreviewWindow() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  WindowLayout layout_;
  double swapSeconds_ = 0;
  std::string description_;
  PreviewWindowOptions options_;
};

}  // namespace sim
