/*
 * Works out the window's split and converts pointer positions to phone pixels, with no state
 * beyond the two rectangles. For() makes the layout from the window's and phone's sizes; ToPhone()
 * then reads the phone rectangle to map a window pixel onto the app's screen. A layout holds for
 * one window size only and has to be made again after a resize.
 */
#include "sim/preview/window_layout.h"

#include <algorithm>
#include <cmath>

namespace sim {

// A 1920 x 1080 window with a 1080 x 1920 phone: the panel takes 440 at x 1480, leaving 1480 x
// 1080. The scales are 1.37 and 0.5625, the smaller wins, and the phone becomes 607 x 1080 at x
// 436, y 0.
WindowLayout WindowLayout::For(int windowWidth, int windowHeight, int phoneWidth, int phoneHeight) {
  WindowLayout l;
  // In a window narrower than 880 the panel gets half, so 600 gives 300 each. The inner max keeps
  // a negative width from giving a negative panel.
  const int panel = std::min(kPanelWidth, std::max(0, windowWidth / 2));
  l.panel = {windowWidth - panel, 0, panel, windowHeight};
  // At least one pixel each way, so that a window of size zero still gives a usable scale.
  const int areaW = std::max(1, windowWidth - panel), areaH = std::max(1, windowHeight);
  const double scale = std::min(areaW / static_cast<double>(std::max(1, phoneWidth)),
                                areaH / static_cast<double>(std::max(1, phoneHeight)));
  // Rounding down keeps the picture inside its area. The minimum of 1 matters to ToPhone(), which
  // divides by these sizes.
  l.phone.width = std::max(1, static_cast<int>(std::floor(phoneWidth * scale)));
  l.phone.height = std::max(1, static_cast<int>(std::floor(phoneHeight * scale)));
  l.phone.x = (areaW - l.phone.width) / 2;
  l.phone.y = (areaH - l.phone.height) / 2;
  return l;
}

// Positions outside the phone's rectangle land on its nearest edge, so a drag that leaves the
// picture stays on the screen. Both ends are included: the result can equal screenWidth or
// screenHeight itself.
glm::vec2 WindowLayout::ToPhone(int x, int y, int screenWidth, int screenHeight) const {
  // The centre of the window pixel, so a click maps the same at any size.
  const double u = std::clamp((x + 0.5 - phone.x) / phone.width, 0.0, 1.0);
  // Measured downwards from the top, as window positions are. The flip to the phone's bottom-left
  // origin comes in the return below.
  const double v = std::clamp((y + 0.5 - phone.y) / phone.height, 0.0, 1.0);
  // Rounded to quarter pixels. With the phone at x 436 and 607 wide on a 1080 screen, window x 436
  // gives 0.5 / 607 * 1080 = 0.89, which becomes 1.0. With 1080 rows on a 1920 screen, the top row
  // gives 1919.0.
  return {static_cast<float>(std::round(u * screenWidth * 4) / 4),
          static_cast<float>(std::round((1.0 - v) * screenHeight * 4) / 4)};
}

}  // namespace sim
