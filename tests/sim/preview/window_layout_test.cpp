// Where the phone's screen sits in the window, and how a window pixel maps to a phone pixel: the
// panel keeps its width on the right, the screen keeps its shape, a click maps to the phone's
// pixels as they are now (AR scenes draw smaller), origin at the bottom left.
#include <gtest/gtest.h>

#include "sim/preview/preview_window.h"

namespace {

TEST(WindowLayout, TheScreenFitsBesideThePanelAndPointsMapFromTheBottomLeft) {
  const sim::WindowLayout l = sim::WindowLayout::For(900, 900, 1080, 1920);
  EXPECT_EQ(l.panel.x, 460);
  EXPECT_EQ(l.panel.width, 440);
  EXPECT_EQ(l.phone.x, 0);
  EXPECT_EQ(l.phone.y, 41);
  EXPECT_EQ(l.phone.width, 460);
  EXPECT_EQ(l.phone.height, 817);
  EXPECT_FALSE(l.phone.Contains(l.panel.x, 450));
  struct Row {
    int x, y, screenW, screenH;
    float px, py;
  };
  for (const Row& r : {Row{229, 449, 1080, 1920, 538.75f, 960.0f},   // the middle
                       Row{229, 449, 864, 1536, 431.0f, 768.0f},     // the same point in an AR scene
                       Row{0, 857, 1080, 1920, 1.25f, 1.25f},        // bottom left pixel
                       Row{-30, 2000, 1080, 1920, 0.0f, 0.0f},       // outside: clamped to the screen
                       Row{459, 41, 1080, 1920, 1078.75f, 1918.75f}}) {
    const glm::vec2 p = l.ToPhone(r.x, r.y, r.screenW, r.screenH);
    EXPECT_FLOAT_EQ(p.x, r.px) << r.x << "," << r.y;
    EXPECT_FLOAT_EQ(p.y, r.py) << r.x << "," << r.y;
  }
}

}  // namespace
