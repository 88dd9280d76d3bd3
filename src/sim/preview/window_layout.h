#pragma once
// Where the phone's screen and the side panel go in the preview's window, and how a window pixel
// maps to a phone pixel. Plain arithmetic, apart from the window itself (which is in the preview
// module, with SDL).
#include <glm/vec2.hpp>

namespace sim {

struct WindowRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool Contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

// Where the phone's screen and the panel go in a window of that size: the panel keeps its width
// on the right, the phone's screen is as large as fits in the rest, keeping its shape, centred.
struct WindowLayout {
  static constexpr int kPanelWidth = 440;
  WindowRect phone, panel;
  static WindowLayout For(int windowWidth, int windowHeight, int phoneWidth, int phoneHeight);
  // A window position in phone pixels (origin at the bottom left) of a screen of that size;
  // clamped to the screen.
  glm::vec2 ToPhone(int x, int y, int screenWidth, int screenHeight) const;
};

}  // namespace sim
